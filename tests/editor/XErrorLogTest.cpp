/*
 * Tests the error log with two connections to one X server. Each connection destroys a window of
 * its own, then the first asks about both vanished ids. The recorded errors must tell the other
 * client's tree query apart from a query on its own window and from an attributes query.
 */
#include "XErrorLog.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

using namespace kesmo::test;

namespace
{
::Window vanishedWindow (Display* owner)
{
    const auto window = XCreateSimpleWindow (owner, DefaultRootWindow (owner), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow (owner, window);
    // Syncing makes the destroy reach the server before any connection asks about the id.
    XSync (owner, False);
    return window;
}

int queryTree (Display* display, ::Window window)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    const auto result = XQueryTree (display, window, &root, &parent, &children, &count);

    if (children != nullptr)
        XFree (children);

    return result;
}
} // namespace

// Two connections stand for this test process and another client of the same X server.
TEST (XErrorLog, KeepsTheProcessAliveAndAcceptsOnlyTheTreeOfAnotherClientsVanishedWindow)
{
    auto* mine = XOpenDisplay (nullptr);
    auto* other = XOpenDisplay (nullptr);
    ASSERT_NE (mine, nullptr);
    ASSERT_NE (other, nullptr);

    const auto othersWindow = vanishedWindow (other);
    const auto myWindow = vanishedWindow (mine);
    // Drops errors from earlier steps so only the three queries below are counted.
    forgetXErrors();

    EXPECT_EQ (queryTree (mine, othersWindow), 0);
    EXPECT_EQ (queryTree (mine, myWindow), 0);
    XWindowAttributes attributes {};
    EXPECT_EQ (XGetWindowAttributes (mine, othersWindow, &attributes), 0);

    const auto errors = recordedXErrors();
    forgetXErrors();
    XCloseDisplay (other);
    XCloseDisplay (mine);

    // XQueryTree and XGetWindowAttributes wait for a reply, so each error has been handled before
    // its call returns.
    ASSERT_EQ (errors.size(), 3u);

    EXPECT_EQ (errors[0].errorCode, BadWindow);
    EXPECT_EQ (errors[0].requestCode, X_QueryTree);
    EXPECT_EQ (errors[0].resource, othersWindow);
    EXPECT_TRUE (isForeignWindowGone (errors[0]));

    EXPECT_EQ (errors[1].resource, myWindow);
    EXPECT_FALSE (isForeignWindowGone (errors[1])) << "asking for one's own window after closing it is a fault of its own";

    EXPECT_EQ (errors[2].requestCode, X_GetWindowAttributes);
    EXPECT_FALSE (isForeignWindowGone (errors[2])) << "JUCE's focus check asks only for the tree";
}
