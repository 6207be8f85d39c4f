/*
 * Tests the editor's logo click. With no newer version it opens a modal About box whose texts
 * depend on the display language. With the processor's newVersionAvailable flag set, the logo or
 * the update badge opens a two-button prompt instead. Each step calls buttonClicked or
 * triggerClick and then dispatches pending messages, so the dialogs' result handling has run
 * before anything is checked. Later tests cover the replacement of hidden windows by later clicks,
 * and an editor deleted while a dialog is open.
 */
#include "EditorTestSupport.h"

using namespace kesmo::test;

namespace
{
// Expected texts, written here as UTF-8 independently of the editor's own literals.
const std::string englishTitle = "About Kesmo";
// Lines are joined with '\n' and the blank lines are kept, because messageOf returns the window's
// message and the comparison is exact.
const std::string englishMessage = "Version:1.1.8\n"
                                   "\n"
                                   "Sound design : Kenta Morisawa\n"
                                   "UI Design : Yui Takahara\n"
                                   "Development : BRASK-AUDIO\n"
                                   "Distribute : BRASK-AUDIO\n"
                                   "\n"
                                   "Copyright (C) 2026 BRASK-AUDIO. All rights reserved.";

const std::string japaneseTitle = "Kesmo\xe3\x81\xab\xe3\x81\xa4\xe3\x81\x84\xe3\x81\xa6"; // について
const std::string japaneseMessage = "Version:1.1.8\n"
                                    "\n"
                                    "\xe3\x82\xb5\xe3\x82\xa6\xe3\x83\xb3\xe3\x83\x89\xe3\x83\x87\xe3\x82\xb6\xe3\x82\xa4\xe3\x83\xb3 : "            // サウンドデザイン
                                    "\xe6\xa3\xae\xe6\xb2\xa2 \xe5\x81\xa5\xe5\xa4\xaa\n"                                                            // 森沢 健太
                                    "UI\xe3\x83\x87\xe3\x82\xb6\xe3\x82\xa4\xe3\x83\xb3 : "                                                          // UIデザイン
                                    "\xe9\xab\x98\xe5\x8e\x9f \xe7\xb5\x90\xe8\xa1\xa3\n"                                                            // 高原 結衣
                                    "\xe9\x96\x8b\xe7\x99\xba : "                                                                                    // 開発
                                    "\xe3\x83\x96\xe3\x83\xa9\xe3\x82\xb9\xe3\x82\xaf\xe3\x82\xaa\xe3\x83\xbc\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xaa\n" // ブラスクオーディオ
                                    "\xe8\xb2\xa9\xe5\xa3\xb2 : "                                                                                    // 販売
                                    "\xe3\x83\x96\xe3\x83\xa9\xe3\x82\xb9\xe3\x82\xaf\xe3\x82\xaa\xe3\x83\xbc\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xaa\n"
                                    "\n"
                                    "Copyright (C) 2026 BRASK-AUDIO. All rights reserved.";

// Groups the four strings the update prompt shows, so each language's expectations are picked as
// one unit.
struct PromptTexts
{
    // yes and no are the labels of buttons 0 and 1, compared in that order by buttonTextsOf.
    std::string title, message, yes, no;
};

// The trailing space in the message is part of the expected text, so trimming it in the editor
// would fail the comparison.
const PromptTexts englishPrompt{ "New Kesmo is released", "Do you want to get the new version ? ", "Yes, open the webpage", "No, check later" };

const PromptTexts japanesePrompt{
    "\xe6\x96\xb0\xe3\x81\x97\xe3\x81\x84\xe3\x83\x90\xe3\x83\xbc\xe3\x82\xb8\xe3\x83\xa7\xe3\x83\xb3\xe3\x81\xae" // 新しいバージョンの
    "Kesmo"
    "\xe3\x81\x8c\xe3\x83\xaa\xe3\x83\xaa\xe3\x83\xbc\xe3\x82\xb9\xe3\x81\x95\xe3\x82\x8c\xe3\x81\xa6\xe3\x81\x84\xe3\x81\xbe\xe3\x81\x99",                                                                                                                             // がリリースされています
    "Web\xe3\x82\xb5\xe3\x82\xa4\xe3\x83\x88\xe3\x81\x8b\xe3\x82\x89\xe6\x96\xb0\xe3\x81\x97\xe3\x81\x84\xe3\x83\x90\xe3\x83\xbc\xe3\x82\xb8\xe3\x83\xa7\xe3\x83\xb3\xe3\x82\x92\xe5\x85\xa5\xe6\x89\x8b\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99\xe3\x81\x8b\xef\xbc\x9f ", // Webサイトから新しいバージョンを入手しますか？
    "\xe3\x81\xaf\xe3\x81\x84",                                                                                                                                                                                                                                         // はい
    "\xe3\x81\x84\xe3\x81\x84\xe3\x81\x88",                                                                                                                                                                                                                             // いいえ
};

/** A window's message, read back through the description JUCE builds from its title and message. */
std::string messageOf (juce::AlertWindow& window)
{
    // The message is read from the description by skipping the title and the two characters after
    // it. For the title "About Kesmo", which has 11 characters, the message starts at index 13.
    return window.getDescription().substring (window.getName().length() + 2).toStdString();
}

// Returns the labels in button-index order, so comparing them checks both the texts and their
// order.
std::vector<std::string> buttonTextsOf (juce::AlertWindow& window)
{
    std::vector<std::string> texts;
    for (int i = 0; i < window.getNumButtons(); ++i)
        texts.push_back (window.getButton (i)->getButtonText().toStdString());
    return texts;
}

// Hidden alert windows stay on the desktop after they are dismissed, so only the visible ones are
// counted to tell an open dialog from a closed one.
int visibleAlertWindows()
{
    auto count = 0;
    for (auto* window : alertWindowsOnDesktop())
        count += window->isVisible() ? 1 : 0;
    return count;
}

struct AboutBoxFixture : public EditorFixture
{
    // Calls the editor's handler directly rather than clicking the logo, then dispatches so that
    // any posted work runs before the checks.
    void clickLogo()
    {
        editor->buttonClicked (&access().aboutButton());
        dispatchPendingMessages();
    }

    // triggerClick only posts the click. The dispatch is what runs the button and the dialog's
    // result handling before the caller's assertions.
    void pressButton (juce::AlertWindow& window, int index)
    {
        window.getButton (index)->triggerClick();
        dispatchPendingMessages();
    }
};
} // namespace

// Only lowercase "ja" and "ja-" prefixes give Japanese. "JA-JP" and the empty language both give
// English, so the match is case-sensitive.
TEST_F (AboutBoxFixture, OnlyAJapaneseDisplayLanguageGivesJapaneseTexts)
{
    const std::pair<const char*, bool> cases[] = {
        { "ja", true },
        { "ja-JP", true },
        { "en-US", false },
        { "zh-CN", false },
        { "JA-JP", false },
        { "", false },
    };

    for (const auto& [language, japanese] : cases)
    {
        // The trace labels each failure with the case's language. For the empty case the label is
        // blank.
        SCOPED_TRACE (language);
        environment.setLanguage (language);
        clickLogo();

        auto* about = access().aboutWindow();
        ASSERT_NE (about, nullptr);
        EXPECT_TRUE (about->isCurrentlyModal());
        EXPECT_EQ (about->getName().toStdString(), japanese ? japaneseTitle : englishTitle);
        EXPECT_EQ (messageOf (*about), japanese ? japaneseMessage : englishMessage);
        // The single button's label has two spaces on each side, and these are compared exactly.
        EXPECT_EQ (buttonTextsOf (*about), std::vector<std::string>{ "  OK  " });

        pressButton (*about, 0);
        EXPECT_FALSE (about->isVisible());
        EXPECT_FALSE (about->isCurrentlyModal());
        // The editor still points at the hidden box, and the next iteration's click replaces it.
        EXPECT_EQ (access().aboutWindow(), about) << "a dismissed box is kept until replaced";
    }
}

TEST_F (AboutBoxFixture, ANewerVersionMakesTheLogoAndTheBadgeShowThePromptInEitherLanguage)
{
    // Set once before the loops, so all four clicks (two buttons in two languages) take the prompt
    // path.
    processor->newVersionAvailable.store (true);

    for (const auto* language : { "en-US", "ja-JP" })
    {
        SCOPED_TRACE (language);
        environment.setLanguage (language);
        // Picks the expected texts by the "ja" prefix, which agrees with the first test for the
        // two languages used here.
        const auto& expected = juce::String (language).startsWith ("ja") ? japanesePrompt : englishPrompt;

        // Both pointers are cast to juce::Button* so the braced list has a single element type.
        for (auto* clicked : { static_cast<juce::Button*> (&access().aboutButton()), static_cast<juce::Button*> (&access().updateNoticeButton()) })
        {
            editor->buttonClicked (clicked);
            dispatchPendingMessages();

            auto* prompt = access().updatePromptWindow();
            ASSERT_NE (prompt, nullptr);
            EXPECT_TRUE (prompt->isCurrentlyModal());
            EXPECT_EQ (prompt->getName().toStdString(), expected.title);
            EXPECT_EQ (messageOf (*prompt), expected.message);
            EXPECT_EQ (buttonTextsOf (*prompt), (std::vector<std::string>{ expected.yes, expected.no }));
            // Exactly one window is visible: the prompt, with no About box opened alongside it.
            EXPECT_EQ (visibleAlertWindows(), 1) << "the prompt comes instead of the About box";

            // Result 2 leads on to the About box, as the next assertion requires. Closing that box
            // with result 1 leaves nothing visible for the next click.
            prompt->exitModalState (2);
            dispatchPendingMessages();
            ASSERT_NE (access().aboutWindow(), nullptr);
            access().aboutWindow()->exitModalState (1);
            dispatchPendingMessages();
        }
    }
}

TEST_F (AboutBoxFixture, YesOpensTheWebSiteAndShowsNoAboutBox)
{
    processor->newVersionAvailable.store (true);
    clickLogo();

    auto* prompt = access().updatePromptWindow();
    ASSERT_NE (prompt, nullptr);
    pressButton (*prompt, 0);

    // Exactly one address is launched, in the form juce::URL produces for the configured site.
    EXPECT_EQ (environment.launchedAddresses(), juce::StringArray (juce::URL (KESMO_WEBSITE_URL).toString (true)));
    EXPECT_TRUE (juce::String (KESMO_WEBSITE_URL).startsWith ("https://"));
    EXPECT_FALSE (prompt->isVisible());
    // After Yes, no About box is created at all, not even a hidden one.
    EXPECT_EQ (access().aboutWindow(), nullptr);
    EXPECT_EQ (visibleAlertWindows(), 0);
}

// The language switches to en-US after the click, yet the About box is Japanese, so its texts are
// fixed by the language at click time.
TEST_F (AboutBoxFixture, NoAndEscapeLeadToTheAboutBoxOfTheClickThatOpenedThePrompt)
{
    processor->newVersionAvailable.store (true);

    for (const auto byEscape : { false, true })
    {
        SCOPED_TRACE (byEscape ? "Escape" : "No");
        environment.setLanguage ("ja-JP");
        clickLogo();
        environment.setLanguage ("en-US");

        auto* prompt = access().updatePromptWindow();
        ASSERT_NE (prompt, nullptr);

        if (byEscape)
        {
            // Goes through Component's virtual keyPressed so the window's own key handling runs. A
            // true result means Escape was consumed.
            EXPECT_TRUE (static_cast<juce::Component&> (*prompt).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
            dispatchPendingMessages();
        }
        else
        {
            pressButton (*prompt, 1);
        }

        EXPECT_FALSE (prompt->isVisible());
        auto* about = access().aboutWindow();
        ASSERT_NE (about, nullptr);
        EXPECT_TRUE (about->isCurrentlyModal());
        EXPECT_EQ (about->getName().toStdString(), japaneseTitle);
        EXPECT_EQ (messageOf (*about), japaneseMessage);
        // Neither No nor Escape launches an address.
        EXPECT_TRUE (environment.launchedAddresses().isEmpty());

        // Closing the About box leaves nothing visible before the second pass.
        pressButton (*about, 0);
        EXPECT_EQ (visibleAlertWindows(), 0);
    }
}

TEST_F (AboutBoxFixture, EachClickReplacesTheHiddenWindowOfItsKind)
{
    clickLogo();
    // SafePointer turns null once the window is deleted, so the test can observe the deletion
    // without holding a dangling pointer.
    juce::Component::SafePointer<juce::AlertWindow> firstAbout (access().aboutWindow());
    pressButton (*firstAbout, 0);

    clickLogo();
    EXPECT_EQ (firstAbout.getComponent(), nullptr) << "the hidden box is deleted when its successor is shown";
    pressButton (*access().aboutWindow(), 0);

    processor->newVersionAvailable.store (true);
    clickLogo();
    juce::Component::SafePointer<juce::AlertWindow> firstPrompt (access().updatePromptWindow());
    // No (index 1) leads to an About box, which the next line dismisses. Both kinds of window now
    // exist, hidden.
    pressButton (*firstPrompt, 1);
    pressButton (*access().aboutWindow(), 0);

    clickLogo();
    EXPECT_EQ (firstPrompt.getComponent(), nullptr);
    // After this fourth click the desktop holds the new prompt and the hidden About box: two
    // windows, of which only the prompt is visible.
    EXPECT_EQ (alertWindowsOnDesktop().size(), 2u) << "one prompt and one About box at most";
    EXPECT_EQ (visibleAlertWindows(), 1);
}

// A plain test that builds its own environment, processor and editor, so the editor can be
// destroyed while a dialog is still open.
TEST (AboutBoxTeardown, DeletingTheEditorWithAWindowOpenLeavesNothingBehind)
{
    for (const auto withPrompt : { false, true })
    {
        SCOPED_TRACE (withPrompt ? "prompt open" : "About box open");
        ScopedEnvironment environment;
        auto processor = makeQuietProcessor();
        processor->newVersionAvailable.store (withPrompt);

        auto editor = std::make_unique<KesmoAudioProcessorEditor> (*processor);
        editor->setVisible (true);
        editor->addToDesktop (0);
        KesmoEditorTestAccess access{ *editor };
        editor->buttonClicked (&access.aboutButton());
        dispatchPendingMessages();
        // The one window is the prompt when withPrompt is set and the About box otherwise.
        ASSERT_EQ (alertWindowsOnDesktop().size(), 1u);

        // Destroying the editor takes its dialog off the desktop at once, before any message is
        // dispatched.
        editor.reset();
        EXPECT_TRUE (alertWindowsOnDesktop().empty());

        // The callback still runs, with result 0, and finds no editor to act for.
        dispatchPendingMessages();
        EXPECT_TRUE (alertWindowsOnDesktop().empty());
        EXPECT_TRUE (environment.launchedAddresses().isEmpty());
        // No modal component is left registered after the dialog's callback has run.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}
