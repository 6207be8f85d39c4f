/*
 * Builds the English or Japanese texts for the About box and the new-version prompt, and shows
 * them as alert windows owned by the editor. A click on the logo or notice badge reaches
 * showAboutOrUpdatePrompt. It shows the About box directly or, when the processor reports a newer
 * version, the prompt first. In the prompt, yes opens the website; any other answer then shows the
 * About box with the texts prepared at the click. The modal callbacks hold a SafePointer to the
 * editor and do nothing once it is gone. Dismissed windows are hidden rather than deleted.
 */
#include "editor/EditorEnvironment.h"
#include "editor/KesmoAudioProcessorEditor.h"

#include <string_view>
#include <vector>

namespace
{
// Copies each UTF-16 unit and appends a zero, because CharPointer_UTF16 reads up to a terminator
// and takes no length; an empty view gives an empty String.
juce::String fromUtf16 (std::u16string_view text)
{
    std::vector<juce::CharPointer_UTF16::CharType> units;
    units.reserve (text.size() + 1);

    for (auto unit : text)
        units.push_back (static_cast<juce::CharPointer_UTF16::CharType> (unit));

    units.push_back (0);
    return juce::String (juce::CharPointer_UTF16 (units.data()));
}

struct AboutLabels
{
    // The plugin name goes between titleBefore and titleAfter, so a language can put its words
    // before or after the name; either part may be empty.
    std::u16string_view titleBefore, titleAfter;
    std::u16string_view soundDesign, uiDesign, development, distribution;
    std::u16string_view soundDesigner, uiDesigner, developer, distributor;
};

constexpr AboutLabels englishAbout{
    u"About ", u"", u"Sound design : ", u"UI Design : ", u"Development : ", u"Distribute : ", u"Kenta Morisawa", u"Yui Takahara", u"BRASK-AUDIO", u"BRASK-AUDIO"
};

constexpr AboutLabels japaneseAbout{
    u"", u"について", u"サウンドデザイン : ", u"UIデザイン : ", u"開発 : ", u"販売 : ", u"森沢 健太", u"高原 結衣", u"ブラスクオーディオ", u"ブラスクオーディオ"
};

constexpr std::u16string_view copyrightLine = u"Copyright (C) 2026 BRASK-AUDIO. All rights reserved.";

juce::String aboutTitle (const AboutLabels& labels)
{
    // The English labels put their words before the name; the Japanese labels leave titleBefore
    // empty and place theirs after it.
    return fromUtf16 (labels.titleBefore) + JucePlugin_Name + fromUtf16 (labels.titleAfter);
}

juce::String aboutMessage (const AboutLabels& labels)
{
    return fromUtf16 (u"Version:") + JucePlugin_VersionString + "\n"
           + "\n"
           + fromUtf16 (labels.soundDesign) + fromUtf16 (labels.soundDesigner) + "\n"
           + fromUtf16 (labels.uiDesign) + fromUtf16 (labels.uiDesigner) + "\n"
           + fromUtf16 (labels.development) + fromUtf16 (labels.developer) + "\n"
           + fromUtf16 (labels.distribution) + fromUtf16 (labels.distributor) + "\n"
           + "\n"
           + fromUtf16 (copyrightLine);
}

struct PromptTexts
{
    juce::String title, message, yes, no;
};

// The button texts follow the result codes used below: yes for 1, no for 2.
PromptTexts promptTexts (bool japanese)
{
    if (japanese)
        return { fromUtf16 (u"新しいバージョンの") + JucePlugin_Name + fromUtf16 (u"がリリースされています"),
                 fromUtf16 (u"Webサイトから新しいバージョンを入手しますか？ "),
                 fromUtf16 (u"はい"),
                 fromUtf16 (u"いいえ") };

    return { juce::String ("New ") + JucePlugin_Name + " is released",
             "Do you want to get the new version ? ",
             "Yes, open the webpage",
             "No, check later" };
}
} // namespace

void KesmoAudioProcessorEditor::showAboutOrUpdatePrompt()
{
    // One reading decides every text of this click, an About box after the prompt included.
    const auto japanese = kesmo::usesJapaneseTexts (kesmo::editorEnvironment().getDisplayLanguage());
    // Title and message are built before the version check, because the prompt's callback carries
    // them into a later About box.
    const auto& labels = japanese ? japaneseAbout : englishAbout;
    auto title = aboutTitle (labels);
    auto message = aboutMessage (labels);

    if (! audioProcessor.newVersionAvailable.load())
    {
        showAboutBox (title, message);
        return;
    }

    const auto texts = promptTexts (japanese);
    // Assigning a new window destroys any earlier prompt the editor still holds.
    updatePromptWindow = std::make_unique<juce::AlertWindow> (texts.title, texts.message, juce::MessageBoxIconType::WarningIcon, nullptr);
    updatePromptWindow->addButton (texts.yes, 1, juce::KeyPress(), juce::KeyPress());
    updatePromptWindow->addButton (texts.no, 2, juce::KeyPress(), juce::KeyPress());

    // The capture moves the texts into the callback, which outlives this call.
    UpdatePromptCapture capture{ this, std::move (title), std::move (message) };
    auto* callback = juce::ModalCallbackFunction::create ([capture = std::move (capture)] (int result)
                                                          { handleUpdatePromptResult (capture, result); });

    // The editor owns the window: JUCE's modal manager must not delete it.
    updatePromptWindow->enterModalState (true, callback, false);
    updatePromptWindow->grabKeyboardFocus();
}

void KesmoAudioProcessorEditor::showAboutBox (const juce::String& title, const juce::String& message)
{
    aboutWindow = std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon, nullptr);
    aboutWindow->addButton ("  OK  ", 1, juce::KeyPress(), juce::KeyPress());
    aboutWindow->setMessage (message);

    auto* callback = juce::ModalCallbackFunction::create ([owner = juce::Component::SafePointer<KesmoAudioProcessorEditor> (this)] (int result)
                                                          { closeAboutBox (owner, result); });

    aboutWindow->enterModalState (true, callback, false);
    aboutWindow->grabKeyboardFocus();
}

void KesmoAudioProcessorEditor::handleUpdatePromptResult (const UpdatePromptCapture& capture, int result)
{
    // The callback is not bound to an object, so it reaches the editor only through the captured
    // SafePointer, which is null once the editor is destroyed.
    auto* editor = capture.ownerEditor.getComponent();

    if (editor == nullptr)
        return;

    // A dismissed window stays on screen unless it is hidden; it is kept until replaced.
    editor->updatePromptWindow->exitModalState (result);
    editor->updatePromptWindow->setVisible (false);

    // Result 1 comes from the yes button; any other result, including 2 from the no button, falls
    // through to the About box.
    if (result == 1)
    {
        kesmo::editorEnvironment().launchInBrowser (juce::URL (KESMO_WEBSITE_URL));
        return;
    }

    editor->showAboutBox (capture.aboutTitle, capture.aboutMessage);
}

void KesmoAudioProcessorEditor::closeAboutBox (const juce::Component::SafePointer<KesmoAudioProcessorEditor>& ownerEditor, int result)
{
    // A null editor means it was destroyed while the box was open, and there is nothing left to
    // hide.
    auto* editor = ownerEditor.getComponent();

    if (editor == nullptr)
        return;

    editor->aboutWindow->exitModalState (result);
    editor->aboutWindow->setVisible (false);
}
