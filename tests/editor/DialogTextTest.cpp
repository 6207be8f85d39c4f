#include "EditorTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

using namespace kesmo::test;

namespace
{
// The default scheme writes white text on dark panels and buttons.
bool isInk (juce::Colour pixel)
{
    return pixel.getBrightness() >= 0.7f;
}

/** The rows of an area, top to bottom, as runs of rows that hold ink: one run per line of text. */
int inkBands (const juce::Image& image, juce::Rectangle<int> area)
{
    auto bands = 0;
    auto inBand = false;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto rowHasInk = false;
        for (int x = area.getX(); x < area.getRight() && ! rowHasInk; ++x)
            rowHasInk = isInk (image.getPixelAt (x, y));

        bands += (rowHasInk && ! inBand) ? 1 : 0;
        inBand = rowHasInk;
    }

    return bands;
}

/** Which pixels of an area are ink, row by row. */
std::vector<bool> inkMask (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<bool> mask;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            mask.push_back (isInk (image.getPixelAt (x, y)));
    return mask;
}

bool isAscii (const juce::String& text)
{
    for (auto character : text)
        if (character > 127)
            return false;
    return true;
}

/** Expects the font, or the one JUCE borrows for a glyph it lacks, to have a real glyph for every visible character of a text. */
void expectRealGlyphs (const juce::String& text, const juce::Font& font)
{
    ASSERT_NE (font.getTypefacePtr(), nullptr) << "the font names no installed typeface, so nothing of \"" << text << "\" is drawn";

    for (auto character : text)
    {
        if (juce::CharacterFunctions::isWhitespace (character))
            continue;

        const auto typeface = font.findSuitableFontForText (juce::String::charToString (character)).getTypefacePtr();
        EXPECT_TRUE (typeface != nullptr && typeface->getNominalGlyphForCodepoint (character).has_value())
            << "a missing-glyph box for U+" << juce::String::toHexString ((int) character) << " in \"" << text << "\"";
    }
}

/** True when an installed font, found the way JUCE finds one for a glyph that its typeface lacks, has every character. */
bool someFontHas (const juce::String& text, const juce::String& language)
{
    const auto typeface = juce::Font (juce::FontOptions()).findSuitableFontForText (text, language).getTypefacePtr();

    if (typeface == nullptr)
        return false;

    for (auto character : text)
        if (! typeface->getNominalGlyphForCodepoint (character).has_value())
            return false;

    return true;
}

// Kana and kanji of the Japanese texts: はい森沢. The Chinese display language gets the English texts.
const juce::String japaneseSample = juce::String (juce::CharPointer_UTF8 ("\xe3\x81\xaf\xe3\x81\x84\xe6\xa3\xae\xe6\xb2\xa2"));

enum class Dialog
{
    about,
    prompt
};

struct DialogTextFixture : public EditorFixture
{
    /** Opens a dialog with an editor made under the given display language, the way a user would. */
    juce::AlertWindow& open (const juce::String& language, Dialog dialog)
    {
        environment.setLanguage (language);
        processor->newVersionAvailable.store (dialog == Dialog::prompt);
        recreateEditor();
        editor->buttonClicked (&access().aboutButton());
        dispatchPendingMessages();

        auto* window = dialog == Dialog::prompt ? access().updatePromptWindow() : access().aboutWindow();

        if (window == nullptr)
            throw std::runtime_error ("no dialog opened");

        return *window;
    }

    /**
        Expects the title, every line of the message and every button label to be
        drawn: one band of ink per line above the buttons, ink on every button,
        different ink on different buttons. Texts of Latin letters must be drawn
        with real glyphs; the others too when a font for them is installed.
    */
    static void expectEveryTextDrawn (juce::AlertWindow& window, bool cjkFontInstalled)
    {
        auto& lookAndFeel = window.getLookAndFeel();
        ASSERT_GE (window.findColour (juce::AlertWindow::textColourId).getBrightness(), 0.9f);
        ASSERT_LE (window.findColour (juce::AlertWindow::backgroundColourId).getBrightness(), 0.4f);

        const auto snapshot = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        ASSERT_GT (window.getNumButtons(), 0);

        auto buttonsTop = window.getHeight();
        for (int i = 0; i < window.getNumButtons(); ++i)
            buttonsTop = std::min (buttonsTop, window.getButton (i)->getY());

        const auto message = window.getDescription().substring (window.getName().length() + 2);
        auto lines = juce::StringArray::fromLines (message);
        lines.removeEmptyStrings();
        EXPECT_GE (inkBands (snapshot, window.getLocalBounds().withBottom (buttonsTop)), 1 + lines.size()) << "the title and each line of the message";

        auto checkGlyphs = [cjkFontInstalled] (const juce::String& text, const juce::Font& font)
        {
            if (cjkFontInstalled || isAscii (text))
                expectRealGlyphs (text, font);
        };

        checkGlyphs (window.getName(), lookAndFeel.getAlertWindowTitleFont());
        for (const auto& line : lines)
            checkGlyphs (line, lookAndFeel.getAlertWindowMessageFont());

        std::vector<std::vector<bool>> labels;
        for (int i = 0; i < window.getNumButtons(); ++i)
        {
            auto& button = *window.getButton (i);
            SCOPED_TRACE (button.getButtonText());
            // Inside the outline, only the label can be ink.
            const auto mask = inkMask (snapshot, button.getBounds().reduced (3));
            EXPECT_GE (std::count (mask.begin(), mask.end(), true), 10) << "an unlabelled button";
            if (auto* textButton = dynamic_cast<juce::TextButton*> (&button))
                checkGlyphs (button.getButtonText(), lookAndFeel.getTextButtonFont (*textButton, button.getHeight()));

            for (const auto& other : labels)
                EXPECT_TRUE (mask != other) << "two buttons that cannot be told apart";
            labels.push_back (mask);
        }
    }
};

const std::pair<const char*, Dialog> dialogs[] = {
    { "ja-JP", Dialog::about },
    { "ja-JP", Dialog::prompt },
    { "zh-CN", Dialog::about },
    { "zh-CN", Dialog::prompt },
};

using DialogText = DialogTextFixture;
using DialogTextWithoutCjkFont = DialogTextFixture;
} // namespace

TEST_F (DialogText, TheAboutBoxAndThePromptShowEveryTextUnderJapaneseAndChinese)
{
    ASSERT_TRUE (someFontHas (japaneseSample, "ja")) << "needs a Japanese font, e.g. Debian's fonts-wqy-microhei (scripts/setup.sh)";

    for (const auto& [language, dialog] : dialogs)
    {
        SCOPED_TRACE (juce::String (language) + (dialog == Dialog::about ? " About box" : " update prompt"));
        expectEveryTextDrawn (open (language, dialog), true);
    }
}

// ctest runs these under a font configuration that hides every Chinese, Japanese and Korean font.
TEST_F (DialogTextWithoutCjkFont, TheLatinTextsAndEveryButtonLabelStillShow)
{
    if (std::getenv ("FONTCONFIG_FILE") == nullptr)
        GTEST_SKIP() << "needs the font configuration that ctest gives it";

    ASSERT_FALSE (someFontHas (japaneseSample, "ja")) << "a Japanese font is still visible";

    for (const auto& [language, dialog] : dialogs)
    {
        SCOPED_TRACE (juce::String (language) + (dialog == Dialog::about ? " About box" : " update prompt"));
        expectEveryTextDrawn (open (language, dialog), false);
    }
}
