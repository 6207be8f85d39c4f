#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kesmo
{
/** The editor's two ways out to the operating system, held as replaceable
    functions so that tests can stand in for the system and see what it was asked. */
struct EditorEnvironment
{
    /** The display language, e.g. "ja-JP"; the system's own by default. */
    std::function<juce::String()> getDisplayLanguage;

    /** Opens a web page in the default browser; the system's own by default. */
    std::function<void (const juce::URL&)> launchInBrowser;
};

/** The environment every editor uses, shared by the whole process. */
EditorEnvironment& editorEnvironment();

/** The system's own environment, for restoring after a replacement. */
EditorEnvironment systemEditorEnvironment();

/** The default sans-serif typeface named for a display language, or an empty string to keep JUCE's. */
juce::String typefaceForDisplayLanguage (const juce::String& language);

/**
    The typeface named for a display language where it is installed, else an
    empty string to keep JUCE's. A default typeface that does not exist would
    leave every dialog without text; JUCE's own one shows the Latin texts and
    borrows the glyphs of other scripts from any installed font that has them.
*/
juce::String installedTypefaceForDisplayLanguage (const juce::String& language);

/** True when the editor's texts are Japanese for this display language. */
bool usesJapaneseTexts (const juce::String& language);
} // namespace kesmo
