/*
 * Drives the editor's timer by hand through EditorFixture::tick and checks what each tick does. It
 * covers copying parameters into controls without writing them back, filling the level and bar
 * histories, drawing the waveform image in line and bar modes, stepping the roller picture, and
 * freezing all of that while the editor is hidden. The helpers in the anonymous namespace read
 * pixels back: rollerPictureName compares the roller image with the four known frames, and
 * yellowPixelsInColumns counts bar pixels by colour. Most tests store processor->stopFactor and
 * stopDisplayValue directly before ticking, and call recreateEditor when they need fresh histories
 * and counters.
 */
#include "EditorTestSupport.h"

#include "lookandfeel/Pictures.h"

using namespace kesmo::test;

namespace
{
// Pairs each of the four roller frames with the name the tests expect; rollerPictureName checks
// the image against all four, so two frames with identical pixels would show up as an ambiguous
// match.
std::array<std::pair<const char*, juce::Image>, 4> rollerPictures()
{
    return { { { "sharp1", kesmo::pictures::rollerFrame1Image() },
               { "sharp2", kesmo::pictures::rollerFrame2Image() },
               { "blur1", kesmo::pictures::rollerBlurFrame1Image() },
               { "blur2", kesmo::pictures::rollerBlurFrame2Image() } } };
}

/** Which roller picture the image holds: "sharp1", "sharp2", "blur1" or "blur2". */
juce::String rollerPictureName (const juce::Image& roller)
{
    juce::StringArray matches;
    for (const auto& [name, picture] : rollerPictures())
        if (samePixels (roller, picture))
            matches.add (name);

    // Exactly one match gives its name. No match gives "?" alone, and several give a list such as
    // "?sharp1|blur1", so a failed comparison shows which frames the image resembled.
    return matches.size() == 1 ? matches[0] : "?" + matches.joinIntoString ("|");
}

struct Rgba
{
    int r, g, b, a;
};

Rgba pixel (const juce::Image& image, int x, int y)
{
    const auto colour = image.getPixelAt (x, y);
    return { colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha() };
}

bool isYellow (const Rgba& p)
{
    // Visible, with red and green above 128 and blue below 64. The magenta signal line fails this
    // through its green (under 60), so only bar outlines count.
    return p.a > 0 && p.r > 128 && p.g > 128 && p.b < 64;
}

// Counts over every row, from column fromX up to but not including toX. toX is clamped to the
// image width, so passing the width scans up to the last column.
int yellowPixelsInColumns (const juce::Image& image, int fromX, int toX)
{
    auto count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = fromX; x < toX && x < image.getWidth(); ++x)
            count += isYellow (pixel (image, x, y)) ? 1 : 0;

    return count;
}
} // namespace

// Each case writes raw values with setValue, which does not notify parameter listeners the way
// setParameter does. Anything the recorder sees must therefore come from the editor during the
// tick.
TEST_F (EditorFixture, MirroringFollowsEveryParameterWithThePairAndGroupRules)
{
    struct Case
    {
        const char* what;
        // Written in order before the tick; when a case turns on several switches of a pair or
        // group, the expected state keeps only the later one in the group's order.
        std::vector<std::pair<juce::AudioProcessorParameter*, float>> values;
        // Controls and the toggle state each must show after the tick; a case may name only some
        // members of a group.
        std::vector<std::pair<const char*, bool>> shown;
    };

    auto& p = *processor;
    // Filter Enable and Delay Enable are never set by any case, so the last case expects their on
    // state from construction.
    const Case cases[] = {
        { "Half and Double both on shows only Double",
          { { p.delayHalfParam, 1.0f }, { p.delayDoubleParam, 1.0f } },
          { { "Delay 1/2", false }, { "Delay x2", true } } },
        { "Half alone", { { p.delayHalfParam, 1.0f }, { p.delayDoubleParam, 0.0f } }, { { "Delay 1/2", true }, { "Delay x2", false } } },
        { "neither", { { p.delayHalfParam, 0.0f }, { p.delayDoubleParam, 0.0f } }, { { "Delay 1/2", false }, { "Delay x2", false } } },
        { "L2 and L4 on shows only L4",
          { { p.delayL1Param, 0.0f }, { p.delayL2Param, 1.0f }, { p.delayL3Param, 0.0f }, { p.delayL4Param, 1.0f } },
          { { "1/16 (L)", false }, { "1/8 (L)", false }, { "Dotted 1/8 (L)", false }, { "1/4 (L)", true } } },
        { "no left note on shows none",
          { { p.delayL1Param, 0.0f }, { p.delayL2Param, 0.0f }, { p.delayL3Param, 0.0f }, { p.delayL4Param, 0.0f } },
          { { "1/16 (L)", false }, { "1/8 (L)", false }, { "Dotted 1/8 (L)", false }, { "1/4 (L)", false } } },
        { "all right notes on shows only R4",
          { { p.delayR1Param, 1.0f }, { p.delayR2Param, 1.0f }, { p.delayR3Param, 1.0f }, { p.delayR4Param, 1.0f } },
          { { "1/16 (R)", false }, { "1/8 (R)", false }, { "Dotted 1/8 (R)", false }, { "1/4 (R)", true } } },
        { "R1 alone", { { p.delayR1Param, 1.0f }, { p.delayR2Param, 0.0f }, { p.delayR3Param, 0.0f }, { p.delayR4Param, 0.0f } }, { { "1/16 (R)", true }, { "1/4 (R)", false } } },
        { "a switch at exactly 0.5 is on, just below is off",
          { { p.delayRevParam, 0.5f }, { p.enableParam, 0.4999f } },
          { { "Delay REV", true }, { "Enable", false } } },
        { "the stops, the mode and the links follow",
          { { p.stop1_4Param, 1.0f }, { p.distortionModeParam, 1.0f }, { p.hpDelayLinkParam, 0.0f }, { p.lpDelayLinkParam, 1.0f }, { p.delayLinkParam, 1.0f }, { p.distortionEnableParam, 0.0f } },
          { { "1/8stop", false }, { "1/4stop", true }, { "1/2stop", false }, { "Distortion Mode", true }, { "HPF DelayLink", false }, { "LPF DelayLink", true }, { "Delay Link", true }, { "Distortion Enable", false }, { "Filter Enable", true }, { "Delay Enable", true } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh recorder for each case: an empty text() afterwards means the tick started no
        // gesture and changed no parameter.
        GestureRecorder recorder (*processor);

        for (const auto& [parameter, value] : c.values)
            parameter->setValue (value);

        // One tick is enough for every control to pick up the values written above.
        tick();

        for (const auto& [name, on] : c.shown)
            EXPECT_EQ (button (name).getToggleState(), on) << name;

        EXPECT_EQ (recorder.text(), "") << "mirroring wrote a parameter back";
    }

    // The levels are set after the cases, outside any recorder. They must reach their sliders
    // within 1e-7 after a single tick.
    setParameter (*p.distortionParam, 0.25f);
    setParameter (*p.filterParam, 0.123f);
    setParameter (*p.delayParam, 1.0f);
    tick();
    EXPECT_NEAR (slider ("Distortion Level").getValue(), 0.25, 1e-7);
    EXPECT_NEAR (slider ("Filter Level").getValue(), 0.123, 1e-7);
    EXPECT_DOUBLE_EQ (slider ("Delay Level").getValue(), 1.0);
}

TEST_F (EditorFixture, AHiddenEditorFreezesItsDisplayButItsControlsFollow)
{
    // With stopFactor stored, ticks take stopDisplayValue, so the three ticks put 0.8 into the
    // last three history slots before the editor is hidden.
    processor->stopFactor.store (2.0);
    processor->stopDisplayValue.store (0.8);
    ticks (3);

    auto state = access();
    const auto levels = state.levelHistory();
    const auto bars = state.barHistory();
    // createCopy because juce::Image shares its pixel data; a plain copy would change along with
    // the live image and the comparisons would pass trivially.
    const auto waveform = state.waveformImage().createCopy();
    const auto roller = state.rollerImage().createCopy();
    const auto tickCount = state.tickCount();

    editor->setVisible (false);
    // The frozen display below depends on isShowing being false; the assertion stops the test if
    // hiding had no effect.
    ASSERT_FALSE (editor->isShowing());

    processor->stopDisplayValue.store (0.2);
    processor->newVersionAvailable.store (true);
    setParameter (*processor->delayRevParam, 1.0f);
    setParameter (*processor->filterParam, 0.9f);
    setParameter (*processor->enableParam, 0.0f);
    // While hidden, seven ticks see a new stop value, the update flag and three parameter changes.
    // The controls must follow them, but the tick count, histories, images and badge must stay as
    // they were.
    ticks (7);

    EXPECT_TRUE (button ("Delay REV").getToggleState());
    EXPECT_FALSE (button ("Enable").getToggleState());
    EXPECT_NEAR (slider ("Filter Level").getValue(), 0.9, 1e-7);

    EXPECT_EQ (state.tickCount(), tickCount);
    EXPECT_EQ (state.levelHistory(), levels);
    EXPECT_EQ (state.barHistory(), bars);
    EXPECT_TRUE (samePixels (state.waveformImage(), waveform));
    EXPECT_TRUE (samePixels (state.rollerImage(), roller));
    EXPECT_FALSE (state.updateNoticeButton().isVisible());

    // Showing again, the histories carry on from where they stood.
    editor->setVisible (true);
    tick();
    EXPECT_EQ (state.tickCount(), tickCount + 1);
    // One visible tick shifts the histories by one slot: the last frozen 0.8 moves from index 199
    // to 198, and the new 0.2 lands at 199.
    EXPECT_EQ (state.levelHistory()[198], 0.8);
    EXPECT_EQ (state.levelHistory()[199], 0.2);
    EXPECT_TRUE (state.updateNoticeButton().isVisible());
}

TEST_F (EditorFixture, TheBadgeShowsWhileANewerVersionExists)
{
    // The badge follows newVersionAvailable on every tick, in both directions. makeQuietProcessor
    // leaves that flag to the test by finishing the update check first.
    auto state = access();
    tick();
    EXPECT_FALSE (state.updateNoticeButton().isVisible());

    processor->newVersionAvailable.store (true);
    tick();
    EXPECT_TRUE (state.updateNoticeButton().isVisible());

    processor->newVersionAvailable.store (false);
    tick();
    EXPECT_FALSE (state.updateNoticeButton().isVisible());
}

TEST_F (EditorFixture, HistoriesTakeTheStopValueDuringAStopAndBarsTakeEveryFifthTick)
{
    // No stop: the engine's output, silent here, whatever the stop stage shows.
    processor->stopDisplayValue.store (0.9);
    tick();
    // With no stop in progress the newest slot holds the processor's display value, 0.5 here, and
    // the stored 0.9 is ignored.
    EXPECT_EQ (access().levelHistory()[199], processor->getDisplayValue());
    EXPECT_EQ (access().levelHistory()[199], 0.5);

    // A fresh editor gives back all-0.5 histories and a bar counter of 0, so the pushes below
    // start from a known state.
    recreateEditor();
    auto state = access();
    processor->stopFactor.store (4.0);

    std::vector<double> pushed;
    for (int i = 0; i < 11; ++i)
    {
        // Eleven distinct values, from 0.05 to 0.75 in steps of 0.07, so each slot can be told
        // apart.
        const auto value = 0.05 + 0.07 * i;
        pushed.push_back (value);
        processor->stopDisplayValue.store (value);
        tick();
        // The counter wraps at five: after ticks 1 to 11 it reads 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1.
        EXPECT_EQ (state.barCounter(), (i + 1) % 5);
    }

    for (size_t i = 0; i < pushed.size(); ++i)
    {
        // The eleven pushes sit at indices 189 to 199, oldest first. The bar history moves with
        // them but holds the value only for pushes 0, 5 and 10, when the counter stood at 0, and
        // 0.5 for the rest.
        const auto index = 199 - 10 + i;
        EXPECT_EQ (state.levelHistory()[index], pushed[i]) << i;
        EXPECT_EQ (state.barHistory()[index], i % 5 == 0 ? pushed[i] : 0.5) << i;
    }

    // Slot 188 comes before the first push and keeps the starting 0.5 in both histories.
    EXPECT_EQ (state.levelHistory()[188], 0.5);
    EXPECT_EQ (state.barHistory()[188], 0.5);
}

TEST_F (EditorFixture, SilenceInLineModeDrawsTwoFlatLinesOnRow30)
{
    // One tick with default parameters draws line mode from an all-0.5 history; every pixel
    // outside rows 28 to 31 must stay fully transparent.
    tick();
    const auto& image = access().waveformImage();

    for (int x = 0; x < image.getWidth(); ++x)
    {
        SCOPED_TRACE (x);

        for (int y = 0; y < image.getHeight(); ++y)
        {
            if (y >= 28 && y <= 31)
                continue;

            ASSERT_EQ (pixel (image, x, y).a, 0) << y;
        }

        // Centred on y = 30: the wide faint strokes cover rows 28 to 31, the
        // thin full-strength ones half of rows 29 and 30.
        const Rgba rows[] = { pixel (image, x, 28), pixel (image, x, 29), pixel (image, x, 30), pixel (image, x, 31) };
        EXPECT_EQ (rows[0].a, rows[3].a);
        EXPECT_EQ (rows[1].a, rows[2].a);
        EXPECT_GT (rows[0].a, 0);
        // The middle rows, covered by both the faint and the thin strokes, are more opaque than
        // the outer rows.
        EXPECT_GT (rows[1].a, rows[0].a);

        // Magenta drawn over blue: red strong, green weak.
        for (const auto& p : rows)
        {
            EXPECT_GT (p.r, 140);
            EXPECT_LT (p.g, 60);
        }
    }

    // Away from segment joins, the two faint strokes give 1 - 0.6 x 0.6 of full alpha.
    EXPECT_EQ (pixel (image, 100, 28).a, 163);
}

TEST_F (EditorFixture, SilenceInBarModeDrawsNoBars)
{
    // Twelve silent ticks store 0.5 in the bar slots on ticks 1, 6 and 11. Those centre values
    // draw no yellow, but the line on row 30 stays.
    setParameter (*processor->distortionModeParam, 1.0f);
    ticks (12);

    const auto& image = access().waveformImage();
    EXPECT_EQ (yellowPixelsInColumns (image, 0, image.getWidth()), 0);
    EXPECT_GT (pixel (image, 100, 30).a, 0) << "the signal line is still drawn";
}

TEST_F (EditorFixture, BarsNearTheCentreLineAreSkipped)
{
    // Together the cases bound the skipped band around the centre: 0.40 and 0.51 draw a bar, while
    // 0.41 and 0.5099 do not.
    const std::pair<double, bool> cases[] = {
        { 0.40, true },
        { 0.41, false },
        { 0.5099, false },
        { 0.51, true },
        { 0.9, true },
    };

    // The step between history slots is 506 pixels over 199 gaps, about 2.543. Slot 195 starts at
    // int(495.83) = 495, so the scan covers columns 495 to 505, the image's last column.
    const auto dx = 506.0f / 199.0f;
    const auto barIndex = 195;
    const auto barLeft = static_cast<int> (static_cast<float> (barIndex) * dx);

    for (const auto& [value, drawn] : cases)
    {
        SCOPED_TRACE (value);
        // A fresh editor for each case puts the bar counter at 0, so the first tick below is a bar
        // tick.
        recreateEditor();
        setParameter (*processor->distortionModeParam, 1.0f);
        processor->stopFactor.store (2.0);

        // The value lands on a bar tick, then four centre ticks push it to index 195.
        processor->stopDisplayValue.store (value);
        tick();
        processor->stopDisplayValue.store (0.5);
        ticks (4);

        ASSERT_EQ (access().barHistory()[static_cast<size_t> (barIndex)], value);
        const auto& image = access().waveformImage();
        EXPECT_EQ (yellowPixelsInColumns (image, barLeft, barLeft + 11) > 0, drawn);
        // Every earlier bar slot holds 0.5, so there must be no yellow to the left of the bar.
        EXPECT_EQ (yellowPixelsInColumns (image, 0, barLeft), 0);
    }
}

TEST_F (EditorFixture, ABarIsAnOutlineCentredOnTheMiddleRow)
{
    setParameter (*processor->distortionModeParam, 1.0f);
    processor->stopFactor.store (2.0);
    processor->stopDisplayValue.store (1.0);
    tick();
    processor->stopDisplayValue.store (0.5);
    ticks (4);

    // Value 1.0: a 10 x 60 outline at x = 195 dx, drawn 4 pixels wide inside its rectangle.
    const auto& image = access().waveformImage();
    // ceil(495.83) = 496, the first whole column of the outline. left+5 on rows 1 and 58 hits the
    // top and bottom edges, left+1 on row 15 the left edge, and left+4 on row 15 the unfilled
    // inside.
    const auto left = static_cast<int> (std::ceil (195.0f * 506.0f / 199.0f));
    EXPECT_TRUE (isYellow (pixel (image, left + 5, 1)));
    EXPECT_TRUE (isYellow (pixel (image, left + 5, 58)));
    EXPECT_TRUE (isYellow (pixel (image, left + 1, 15)));
    EXPECT_FALSE (isYellow (pixel (image, left + 4, 15))) << "the inside is not filled";
}

TEST_F (EditorFixture, TheRollerSpinsUpAndDownByTheTickTable)
{
    // One tick: the enable and stop switches to set before it, the frame the roller must show
    // after it, and the rollerInterval it must leave behind.
    struct Step
    {
        bool enabled;
        bool stopped;
        const char* picture; // "" when no redraw is due
        float intervalAfter;
    };

    // Disabled before construction, so the new editor starts with interval 5 rather than -5.
    setParameter (*processor->enableParam, 0.0f);
    recreateEditor();
    ASSERT_EQ (access().rollerInterval(), 5.0f);

    const Step steps[] = {
        // Standing still while disabled.
        { false, false, "", 5.0f },
        // Spin-up: nothing until five ticks have passed since the last redraw.
        { true, false, "", 5.0f },
        { true, false, "", 5.0f },
        { true, false, "", 5.0f },
        { true, false, "", 5.0f },
        { true, false, "sharp2", 0.0f },
        { true, false, "sharp1", -5.0f },
        { true, false, "blur2", -5.0f },
        { true, false, "blur1", -5.0f },
        // Spin-down by a tape stop: redraws on the first, second, third and sixth ticks.
        { true, true, "blur2", -2.5f },
        { true, true, "sharp1", 0.0f },
        { true, true, "sharp2", 2.5f },
        { true, true, "", 2.5f },
        { true, true, "", 2.5f },
        { true, true, "sharp1", 5.0f },
        { true, true, "", 5.0f },
        { false, false, "", 5.0f },
        { false, false, "", 5.0f },
        { false, false, "", 5.0f },
        // Direction changes mid-sequence start from the current interval.
        { true, false, "sharp2", 0.0f },
        { false, false, "sharp1", 2.5f },
        { true, false, "", 2.5f },
        { true, false, "", 2.5f },
        { true, false, "sharp2", -2.5f },
        { true, false, "sharp1", -7.5f },
        { true, false, "blur2", -7.5f },
        { false, false, "blur1", -5.0f },
        { false, false, "blur2", -2.5f },
        { false, false, "sharp1", 0.0f },
    };

    auto state = access();
    juce::String previous = "sharp1";
    // Construction draws the first sharp frame; steps with no redraw are compared against the last
    // frame drawn.
    EXPECT_EQ (rollerPictureName (state.rollerImage()), previous);

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE ("step " + std::to_string (i));
        const auto& step = steps[i];
        // Both switches are written on every step, even when unchanged, so the step table alone
        // decides the state before each tick.
        setParameter (*processor->enableParam, step.enabled ? 1.0f : 0.0f);
        setParameter (*processor->stop1_2Param, step.stopped ? 1.0f : 0.0f);

        // Read before the tick: a redraw must record this same count as lastRollerTick, so the
        // roller is handled before tickCount rises.
        const auto tickBefore = state.tickCount();
        const auto toggleBefore = state.rollerFrameToggle();
        tick();

        // Every redraw flips the frame toggle and notes its tick.
        const juce::String expected = step.picture;
        // An empty picture means no redraw was due: the image keeps the previous frame and the
        // toggle keeps its value.
        if (expected.isEmpty())
        {
            EXPECT_EQ (rollerPictureName (state.rollerImage()), previous);
            EXPECT_EQ (state.rollerFrameToggle(), toggleBefore);
        }
        else
        {
            EXPECT_EQ (rollerPictureName (state.rollerImage()), expected);
            EXPECT_NE (state.rollerFrameToggle(), toggleBefore);
            EXPECT_EQ (state.lastRollerTick(), tickBefore);
            previous = expected;
        }

        EXPECT_EQ (state.rollerInterval(), step.intervalAfter);
    }
}

TEST_F (EditorFixture, TheFirstTickWhileRunningShowsTheSecondBlurredFrame)
{
    // Enable is on by default, so construction leaves interval -5. The very first tick redraws
    // with blur2 and sets the toggle, and tickCount then reads 1.
    tick();
    EXPECT_EQ (rollerPictureName (access().rollerImage()), juce::String ("blur2"));
    EXPECT_TRUE (access().rollerFrameToggle());
    EXPECT_EQ (access().rollerInterval(), -5.0f);
    EXPECT_EQ (access().tickCount(), 1);
}

TEST_F (EditorFixture, PaintShowsTheSignalDisplayOnlyWhileEnabled)
{
    const auto background = kesmo::pictures::backgroundImage();
    // The waveform image sits at (60, 430) in the editor. onLine is its row 30, where silence
    // draws the line; offLine is its row 10, which must show plain background.
    const auto onLine = juce::Point<int> (60 + 100, 430 + 30);
    const auto offLine = juce::Point<int> (60 + 100, 430 + 10);

    tick();
    const auto enabled = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_NE (enabled.getPixelAt (onLine.x, onLine.y).getARGB(), background.getPixelAt (onLine.x, onLine.y).getARGB());
    EXPECT_EQ (enabled.getPixelAt (offLine.x, offLine.y).getARGB(), background.getPixelAt (offLine.x, offLine.y).getARGB());

    setParameter (*processor->enableParam, 0.0f);
    tick();
    const auto disabled = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // Once disabled, the line's pixel shows the background alone.
    EXPECT_EQ (disabled.getPixelAt (onLine.x, onLine.y).getARGB(), background.getPixelAt (onLine.x, onLine.y).getARGB());

    // The stop area shows the roller image at (84, 0).
    EXPECT_EQ (disabled.getPixelAt (84 + 200, 40).getARGB(), access().rollerImage().getPixelAt (200, 40).getARGB());
}
