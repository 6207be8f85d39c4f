/*
 * Supplies the default editor environment, bound to JUCE's display-language query and
 * default-browser launch. It keeps one shared instance, created on first use, that can be
 * reassigned. It also maps a display language to a typeface name, and to whether Japanese texts
 * apply, both by case-sensitive prefix.
 */
#include "editor/EditorEnvironment.h"

#include <juce_graphics/juce_graphics.h>

namespace kesmo
{
EditorEnvironment systemEditorEnvironment()
{
    return { []
             { return juce::SystemStats::getDisplayLanguage(); },
             [] (const juce::URL& address)
             { address.launchInDefaultBrowser(); } };
}

EditorEnvironment& editorEnvironment()
{
    static EditorEnvironment environment = systemEditorEnvironment();
    return environment;
}

juce::String typefaceForDisplayLanguage (const juce::String& language)
{
    // Prefix tests are case-sensitive on purpose: "JA-JP" keeps JUCE's typeface.
    if (language.startsWith ("zh"))
        return "Microsoft YaHei UI";

    if (language.startsWith ("ja"))
        return "Meiryo UI";

    return {};
}

juce::String installedTypefaceForDisplayLanguage (const juce::String& language)
{
    const auto named = typefaceForDisplayLanguage (language);

    // Installed typeface names are scanned on every call; a language with no named typeface skips
    // the scan.
    if (named.isEmpty() || ! juce::Font::findAllTypefaceNames().contains (named))
        return {};

    return named;
}

bool usesJapaneseTexts (const juce::String& language)
{
    return language.startsWith ("ja");
}
} // namespace kesmo
