/*
 * Checks the picture-based button look-and-feels by painting real buttons into images and
 * comparing pixels. Each canvas is first filled with a marker colour, so both "drew nothing" and
 * "drew only here" can be tested. A canvas from makeCanvas goes through paintButton or a direct
 * draw call, then expectShowsFrame compares it with an expected image built the same way. Strip
 * look-and-feels must show the upper half of their strip when off and the lower half when on.
 * Hit-area look-and-feels must draw nothing, and the notice badge look-and-feel must draw a fixed
 * red disc with a white mark. Every test that attaches a look-and-feel detaches it again before
 * leaving.
 */
#include "lookandfeel/PictureButtonLookAndFeels.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// Marker colour with a fully opaque alpha byte. A pixel that still holds exactly this value was
// not touched by the drawing under test.
constexpr juce::uint32 untouched = 0xff3a5f7c;

// An ARGB canvas pre-filled with a marker, so that "drew nothing" and
// "left this area alone" are both visible as the marker surviving.
juce::Image makeCanvas (int width, int height)
{
    // The final false skips clearing at creation, because the next line overwrites every pixel
    // with the marker anyway.
    juce::Image canvas (juce::Image::ARGB, width, height, false);
    canvas.clear (canvas.getBounds(), juce::Colour (untouched));
    return canvas;
}

// Paints the whole button at the canvas origin on top of the marker. The canvas size comes from
// the caller and may differ from the button's bounds, which lets a test see what lands outside the
// frame.
juce::Image paintButton (juce::Button& button, int width, int height)
{
    auto canvas = makeCanvas (width, height);
    juce::Graphics g (canvas);
    button.paintEntireComponent (g, false);
    return canvas;
}

// What filling with an opaque colour over the marker leaves there.
juce::Colour expectedOver (juce::Colour frame, juce::Colour background)
{
    // Fills a 1x1 ARGB image and reads it back, rather than comparing against the colour directly.
    // The expected value then goes through the same pixel store and read-back as the painted
    // canvas.
    juce::Image reference (juce::Image::ARGB, 1, 1, false);
    reference.setPixelAt (0, 0, background);
    juce::Graphics g (reference);
    g.setColour (frame);
    g.fillRect (0, 0, 1, 1);
    return reference.getPixelAt (0, 0);
}

// The canvas must hold the chosen frame, unscaled, in its top-left corner and
// the marker everywhere else.
void expectShowsFrame (const juce::Image& canvas, const juce::Image& strip, bool onFrame, const juce::String& context)
{
    // The expected image starts as a marker canvas of the same size. The chosen half of the strip
    // is drawn unscaled at (0, 0), and a canvas smaller than the frame simply crops it. For
    // example, a 44x88 strip has frameHeight 44, so "on" clips rows 44 to 87. An invalid strip, as
    // passed for hit areas and the empty badge, leaves the marker everywhere.
    auto expected = makeCanvas (canvas.getWidth(), canvas.getHeight());
    if (strip.isValid())
    {
        const auto frameHeight = strip.getHeight() / 2;
        juce::Graphics g (expected);
        g.drawImageAt (strip.getClippedImage ({ 0, onFrame ? frameHeight : 0, strip.getWidth(), frameHeight }), 0, 0);
    }

    // Counting mismatches instead of asserting on each pixel gives at most one failure per call,
    // tagged with the context string.
    int mismatches = 0;
    for (int y = 0; y < canvas.getHeight(); ++y)
        for (int x = 0; x < canvas.getWidth(); ++x)
            mismatches += canvas.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (mismatches, 0) << context;
}

// One row per strip look-and-feel: a label for failure messages, a factory for a fresh
// look-and-feel, the function returning its strip, and the button size, which must equal one
// frame.
struct StripCase
{
    const char* name;
    std::function<std::unique_ptr<juce::LookAndFeel>()> make;
    juce::Image (*strip)();
    int buttonWidth, buttonHeight;
};

// Each call of the returned function builds a new instance, so no look-and-feel is shared between
// cases or tests.
template <typename LookAndFeelClass>
std::function<std::unique_ptr<juce::LookAndFeel>()> factory()
{
    return []
    { return std::make_unique<LookAndFeelClass>(); };
}

// Fifteen cases. Every width equals its strip's width and every height equals half its strip's
// height; the first test checks both before painting.
const StripCase stripCases[] = {
    { "EnableBtn", factory<CustomLookAndFeel_EnableBtn>(), kesmo::pictures::enableButtonStrip, 44, 44 },
    { "Btn1Btn", factory<CustomLookAndFeel_Btn1Btn>(), kesmo::pictures::sectionEnableButtonStrip, 60, 48 },
    { "Btn2Btn", factory<CustomLookAndFeel_Btn2Btn>(), kesmo::pictures::delayLinkButtonStrip, 40, 39 },
    { "RevBtn", factory<CustomLookAndFeel_RevBtn>(), kesmo::pictures::revButtonStrip, 50, 45 },
    { "HalfBtn", factory<CustomLookAndFeel_HalfBtn>(), kesmo::pictures::halfButtonStrip, 48, 40 },
    { "DoubleBtn", factory<CustomLookAndFeel_DoubleBtn>(), kesmo::pictures::doubleButtonStrip, 48, 40 },
    { "LinkBtn", factory<CustomLookAndFeel_LinkBtn>(), kesmo::pictures::linkButtonStrip, 48, 40 },
    { "L1Btn", factory<CustomLookAndFeel_L1Btn>(), kesmo::pictures::noteL1ButtonStrip, 48, 40 },
    { "L2Btn", factory<CustomLookAndFeel_L2Btn>(), kesmo::pictures::noteL2ButtonStrip, 48, 40 },
    { "L3Btn", factory<CustomLookAndFeel_L3Btn>(), kesmo::pictures::noteL3ButtonStrip, 48, 40 },
    { "L4Btn", factory<CustomLookAndFeel_L4Btn>(), kesmo::pictures::noteL4ButtonStrip, 48, 40 },
    { "R1Btn", factory<CustomLookAndFeel_R1Btn>(), kesmo::pictures::noteR1ButtonStrip, 48, 40 },
    { "R2Btn", factory<CustomLookAndFeel_R2Btn>(), kesmo::pictures::noteR2ButtonStrip, 48, 40 },
    { "R3Btn", factory<CustomLookAndFeel_R3Btn>(), kesmo::pictures::noteR3ButtonStrip, 48, 40 },
    { "R4Btn", factory<CustomLookAndFeel_R4Btn>(), kesmo::pictures::noteR4ButtonStrip, 48, 40 },
};
} // namespace

// For each case, the strip's size is checked against the button size first. Otherwise a mismatch
// would show up as a confusing pixel difference rather than a size failure.
TEST (StripLookAndFeel, ShowsTheUpperFrameWhenOffAndTheLowerFrameWhenOn)
{
    for (const auto& c : stripCases)
    {
        const auto strip = c.strip();
        ASSERT_TRUE (strip.isValid()) << c.name;
        EXPECT_EQ (strip.getWidth(), c.buttonWidth) << c.name;
        EXPECT_EQ (strip.getHeight() / 2, c.buttonHeight) << c.name;

        // The look-and-feel is declared before the button, so it outlives the button in this loop
        // body. It is still detached explicitly at the end.
        auto lookAndFeel = c.make();
        juce::ToggleButton button;
        button.setLookAndFeel (lookAndFeel.get());
        button.setSize (c.buttonWidth, c.buttonHeight);

        for (const auto on : { false, true })
        {
            // Only the toggle state changes between the two paints; bounds and look-and-feel stay
            // the same.
            button.setToggleState (on, juce::dontSendNotification);
            expectShowsFrame (paintButton (button, c.buttonWidth, c.buttonHeight), strip, on, juce::String (c.name) + (on ? " on" : " off"));
        }

        button.setLookAndFeel (nullptr);
    }
}

TEST (StripLookAndFeel, LooksTheSameWhenHoveredPressedOrDisabled)
{
    // Calls drawToggleButton directly, so that the highlighted and down flags can be forced.
    // Painting the component would take them from real mouse state.
    CustomLookAndFeel_RevBtn lookAndFeel;
    juce::ToggleButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (50, 45);
    const auto strip = kesmo::pictures::revButtonStrip();

    for (const auto on : { false, true })
        for (const auto enabled : { true, false })
            for (const auto highlighted : { false, true })
                for (const auto down : { false, true })
                {
                    button.setToggleState (on, juce::dontSendNotification);
                    button.setEnabled (enabled);
                    // A fresh marker canvas for each of the 16 combinations, so pixels left over
                    // from an earlier combination cannot hide a difference.
                    auto canvas = makeCanvas (50, 45);
                    {
                        juce::Graphics g (canvas);
                        lookAndFeel.drawToggleButton (g, button, highlighted, down);
                    }
                    // Whatever the enabled, highlighted and down flags, the expected image depends
                    // only on the toggle state.
                    expectShowsFrame (canvas, strip, on, juce::String ("on ") + (on ? "1" : "0") + " enabled " + (enabled ? "1" : "0") + " highlighted " + (highlighted ? "1" : "0") + " down " + (down ? "1" : "0"));
                }

    button.setLookAndFeel (nullptr);
}

// The enable strip has 44x44 frames. At 70x60 the frame must sit at the top-left with the marker
// around it; at 30x20 the expected image itself crops the frame to 30x20, so any scaling fails the
// comparison.
TEST (StripLookAndFeel, KeepsItsFrameSizeWhateverTheButtonBounds)
{
    CustomLookAndFeel_EnableBtn lookAndFeel;
    juce::ToggleButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setToggleState (true, juce::dontSendNotification);
    const auto strip = kesmo::pictures::enableButtonStrip();

    // Larger: the frame sits in the top-left corner and the rest is untouched.
    button.setSize (70, 60);
    expectShowsFrame (paintButton (button, 70, 60), strip, true, "larger bounds");

    // Smaller: the frame is cropped, not scaled.
    button.setSize (30, 20);
    expectShowsFrame (paintButton (button, 30, 20), strip, true, "smaller bounds");

    button.setLookAndFeel (nullptr);
}

// Passing an invalid image to expectShowsFrame makes the expected canvas pure marker. Every pixel
// must therefore survive painting, both on and off.
TEST (HitAreaLookAndFeel, DrawsNothingOnOrOff)
{
    struct HitCase
    {
        const char* name;
        std::function<std::unique_ptr<juce::LookAndFeel>()> make;
        int width, height;
    };
    // Each button size matches its look-and-feel's hit area, so the whole area the button would
    // normally cover is checked.
    const HitCase cases[] = {
        { "Stop1_8", factory<CustomLookAndFeel_Stop1_8_Btn>(), 140, 83 },
        { "Stop1_4", factory<CustomLookAndFeel_Stop1_4_Btn>(), 142, 83 },
        { "Stop1_2", factory<CustomLookAndFeel_Stop1_2_Btn>(), 123, 83 },
        { "DistortionMode", factory<CustomLookAndFeel_DistortionMode_Btn>(), 510, 69 },
    };

    for (const auto& c : cases)
    {
        auto lookAndFeel = c.make();
        juce::ToggleButton button;
        button.setLookAndFeel (lookAndFeel.get());
        button.setSize (c.width, c.height);

        for (const auto on : { false, true })
        {
            button.setToggleState (on, juce::dontSendNotification);
            expectShowsFrame (paintButton (button, c.width, c.height), juce::Image(), on, juce::String (c.name) + (on ? " on" : " off"));
        }

        button.setLookAndFeel (nullptr);
    }
}

// Draws straight through drawImageButton, so arguments that painting a button would never produce
// can be passed. These are a null image, an area partly off the canvas, an overlay colour, and
// zero opacity. The same pixels are expected for all of them: the badge ignores its arguments and
// stays inside a 24-pixel square at the origin.
TEST (NoticeBadgeLookAndFeel, DrawsTheRedDiscWithAWhiteExclamationMarkWhateverItIsGiven)
{
    CustomLookAndFeel_NoticationBtn lookAndFeel;
    juce::ImageButton button;
    button.setSize (40, 40);
    auto logo = kesmo::pictures::logoImage();

    // Expected colours are computed over the marker with expectedOver, so they match what an
    // opaque fill leaves on this canvas.
    const auto red = expectedOver (juce::Colours::red, juce::Colour (untouched));
    const auto white = expectedOver (juce::Colours::white, juce::Colour (untouched));

    struct Arguments
    {
        juce::Image* image;
        juce::Rectangle<int> area;
        juce::Colour overlay;
        float opacity;
    };
    // The first set covers the logo's full 206x83 size, shifted so most of it falls off the
    // canvas. The second is a small area with a tinted overlay at low opacity, and the third has
    // no image at all and zero opacity.
    const Arguments argumentSets[] = {
        { &logo, { -91, -29, 206, 83 }, juce::Colours::transparentBlack, 1.0f },
        { &logo, { 5, 5, 10, 10 }, juce::Colours::blue, 0.2f },
        { nullptr, { 0, 0, 40, 40 }, juce::Colours::green, 0.0f },
    };

    for (const auto& a : argumentSets)
    {
        auto canvas = makeCanvas (32, 32);
        {
            juce::Graphics g (canvas);
            lookAndFeel.drawImageButton (g, a.image, a.area.getX(), a.area.getY(), a.area.getWidth(), a.area.getHeight(), a.overlay, a.opacity, button);
        }
        // The area's text form identifies which argument set failed.
        const auto context = a.area.toString();

        EXPECT_EQ (canvas.getPixelAt (3, 12), red) << context;                // disc, left of the mark
        EXPECT_EQ (canvas.getPixelAt (20, 12), red) << context;               // disc, right of the mark
        EXPECT_EQ (canvas.getPixelAt (12, 15), red) << context;               // gap between bar and dot
        EXPECT_EQ (canvas.getPixelAt (12, 3), red) << context;                // just above the bar
        EXPECT_EQ (canvas.getPixelAt (9, 8), red) << context;                 // just left of the bar
        EXPECT_EQ (canvas.getPixelAt (11, 4), white) << context;              // top of the bar
        EXPECT_EQ (canvas.getPixelAt (12, 13), white) << context;             // bottom of the bar
        EXPECT_EQ (canvas.getPixelAt (11, 18), white) << context;             // the dot
        EXPECT_EQ (canvas.getPixelAt (0, 0).getARGB(), untouched) << context; // outside the disc
        EXPECT_EQ (canvas.getPixelAt (23, 23).getARGB(), untouched) << context;
        EXPECT_EQ (canvas.getPixelAt (28, 12).getARGB(), untouched) << context; // beyond 24 pixels
    }
}

// The logo is given as the normal, over and down image, each at full opacity with no overlay, and
// without resizing the button to fit. Any difference between states can therefore only come from
// the look-and-feel.
TEST (NoticeBadgeLookAndFeel, ButtonShowsTheBadgeUnderTheMouseAndPressed)
{
    CustomLookAndFeel_NoticationBtn lookAndFeel;
    juce::ImageButton button;
    button.setLookAndFeel (&lookAndFeel);
    const auto logo = kesmo::pictures::logoImage();
    button.setImages (false, false, false, logo, 1.0f, {}, logo, 1.0f, {}, logo, 1.0f, {}, 0.0f);
    button.setSize (24, 24);

    const auto normal = paintButton (button, 24, 24);
    // The normal state must already show the badge; otherwise the comparisons below could pass
    // with nothing drawn.
    EXPECT_EQ (normal.getPixelAt (3, 12), expectedOver (juce::Colours::red, juce::Colour (untouched)));

    for (const auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
    {
        // setState forces the over and down states without simulating mouse input.
        button.setState (state);
        const auto painted = paintButton (button, 24, 24);
        int differences = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                differences += painted.getPixelAt (x, y) != normal.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differences, 0) << static_cast<int> (state);
    }

    button.setLookAndFeel (nullptr);
}

// drawImageButton draws the badge even for a null image when called directly, yet painting an
// ImageButton that has no images must leave every pixel as marker.
TEST (NoticeBadgeLookAndFeel, ButtonWithoutAnImageDrawsNothing)
{
    CustomLookAndFeel_NoticationBtn lookAndFeel;
    juce::ImageButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (24, 24);

    expectShowsFrame (paintButton (button, 24, 24), juce::Image(), false, "no image");

    button.setLookAndFeel (nullptr);
}
