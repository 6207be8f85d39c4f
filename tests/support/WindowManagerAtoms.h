#pragma once

/**
    A bare X server, as in CI, runs no window manager, so nobody has created
    the window-manager atoms yet and JUCE's first window would fail to set or
    read them. This connection creates them and stays open while it lives,
    which also keeps the server from resetting and forgetting them.
*/
class WindowManagerAtoms
{
public:
    /** Connects to the display, if there is one, and creates the atoms. */
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

    /** True when a display was reached. */
    bool connected() const noexcept { return display != nullptr; }

private:
    // Xlib's Display, kept opaque so that Xlib's macros stay out of the tests.
    struct _XDisplay* display;
};
