#include "editor/EditorEnvironment.h"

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

bool usesJapaneseTexts (const juce::String& language)
{
    return language.startsWith ("ja");
}
} // namespace kesmo
