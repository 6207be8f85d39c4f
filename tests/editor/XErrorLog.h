#pragma once

#include <string>
#include <vector>

namespace kesmo::test
{
/** One error that the X server answered a request of this process with. */
struct XErrorRecord
{
    int errorCode = 0;
    int requestCode = 0;
    unsigned long resource = 0;
    /** True when the resource was made by the connection whose request failed. */
    bool ownResource = false;
};

/**
    Replaces Xlib's default error handler, which ends the process, with one that
    records each error. The tests share one X server, and JUCE asks it about the
    window that has taken the keyboard focus from ours; when that window belongs
    to another test process that has just closed it, the question fails.
*/
void recordXErrors();

/** Every error recorded since the last call of forgetXErrors(). */
std::vector<XErrorRecord> recordedXErrors();

void forgetXErrors();

/** The one error a test may cause: asking for the tree of another client's window that is already gone. */
bool isForeignWindowGone (const XErrorRecord& error);

/** The error, its request and its resource as numbers, for a failure message. */
std::string describe (const XErrorRecord& error);
} // namespace kesmo::test
