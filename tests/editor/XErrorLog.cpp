/*
 * Keeps a process-wide, mutex-guarded list of X errors. recordError is installed as Xlib's handler
 * and appends one record per error. The other functions copy, clear, classify or format that list.
 */
#include "XErrorLog.h"

#include <cstdio>
#include <mutex>

// Xlib's internal header defines min and max as macros: it comes after the standard headers.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xproto.h>

namespace kesmo::test
{
namespace
{
    std::mutex logLock;
    std::vector<XErrorRecord> errors;

    int recordError (Display* display, XErrorEvent* event)
    {
        const auto* connection = reinterpret_cast<const _XDisplay*> (display);
        // Clearing the mask bits leaves the allocation base of the connection that made the id.
        // For example, with base 0x4000000 and mask 0x1fffff, id 0x4000012 counts as own.
        const auto own = (event->resourceid & ~connection->resource_mask) == connection->resource_base;

        const std::scoped_lock lock (logLock);
        errors.push_back ({ event->error_code, event->request_code, event->resourceid, own });
        // Returning lets the failed Xlib call go back to its caller.
        return 0;
    }
} // namespace

void recordXErrors()
{
    XSetErrorHandler (recordError);
}

std::vector<XErrorRecord> recordedXErrors()
{
    const std::scoped_lock lock (logLock);
    return errors;
}

void forgetXErrors()
{
    const std::scoped_lock lock (logLock);
    errors.clear();
}

bool isForeignWindowGone (const XErrorRecord& error)
{
    return error.errorCode == BadWindow && error.requestCode == X_QueryTree && ! error.ownResource;
}

std::string describe (const XErrorRecord& error)
{
    char text[160];
    std::snprintf (text, sizeof text, "X error %d on request %d, resource 0x%lx of %s", error.errorCode, error.requestCode, error.resource, error.ownResource ? "this connection" : "another client");
    return text;
}
} // namespace kesmo::test
