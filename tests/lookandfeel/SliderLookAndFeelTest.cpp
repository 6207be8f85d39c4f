/*
 * Checks CustomLookAndFeel's colour table and the way it draws sliders. RecordingContext stands in
 * for a real renderer and logs each image drawn, with its position and opacity, so knob placement
 * and shadow fading are compared exactly rather than through pixels. It also counts every other
 * fill, line or glyph, which catches a track being painted. EditorSlider sets up a slider as the
 * editor uses it. Sliders of other styles are expected to draw no pictures and fall back to JUCE's
 * own thumb.
 */
#include "lookandfeel/CustomLookAndFeel.h"
#include "lookandfeel/Pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// A graphics context that draws nothing and notes every image it is asked to
// draw, where and at what opacity, so placement can be checked exactly.
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    // One recorded drawImage call, with the position it lands at in the component's coordinates.
    struct DrawnImage
    {
        juce::Image image;
        float x, y;
        float opacity;
    };

    bool isVectorDevice() const override { return false; }
    // Offsets accumulate, so a recorded position includes every origin shift made while painting,
    // plus the draw's own translation.
    void setOrigin (juce::Point<int> o) override { origin += o; }
    void addTransform (const juce::AffineTransform&) override {}
    float getPhysicalPixelScaleFactor() const override { return 1.0f; }
    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    // Clipping is ignored and the clip is reported as very large, so no drawing is skipped for
    // lying outside it.
    juce::Rectangle<int> getClipBounds() const override { return { -10000, -10000, 20000, 20000 }; }
    bool isClipEmpty() const override { return false; }
    void saveState() override {}
    void restoreState() override {}
    void beginTransparencyLayer (float) override {}
    void endTransparencyLayer() override {}
    void setFill (const juce::FillType&) override {}
    // The opacity in force is captured at each drawImage call, so each picture records its own
    // opacity.
    void setOpacity (float newOpacity) override { opacity = newOpacity; }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality quality) override { resamplingQuality = quality; }
    // Every non-image drawing only bumps otherDrawing; a look-and-feel that draws pictures alone
    // leaves it at zero.
    void fillRect (const juce::Rectangle<int>&, bool) override { ++otherDrawing; }
    void fillRect (const juce::Rectangle<float>&) override { ++otherDrawing; }
    void fillRectList (const juce::RectangleList<float>&) override { ++otherDrawing; }
    void fillPath (const juce::Path&, const juce::AffineTransform&) override { ++otherDrawing; }
    void drawLine (const juce::Line<float>&) override { ++otherDrawing; }
    void setFont (const juce::Font& newFont) override { font = newFont; }
    const juce::Font& getFont() override { return font; }
    void drawGlyphs (juce::Span<const uint16_t>, juce::Span<const juce::Point<float>>, const juce::AffineTransform&) override { ++otherDrawing; }
    uint64_t getFrameId() const override { return 0; }

    // Only the translation part of the transform is kept. A scaled or rotated image would be
    // recorded at its translation alone.
    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override
    {
        drawn.push_back ({ image,
                           transform.getTranslationX() + static_cast<float> (origin.x),
                           transform.getTranslationY() + static_cast<float> (origin.y),
                           opacity });
    }

    std::vector<DrawnImage> drawn;
    int otherDrawing = 0;
    float opacity = 1.0f;
    // Starts at high quality, so a test can see whether the look-and-feel switched it to low.
    juce::Graphics::ResamplingQuality resamplingQuality = juce::Graphics::highResamplingQuality;

private:
    juce::Point<int> origin;
    juce::Font font{ juce::FontOptions{} };
};

// The editor's sliders: 78 wide, 290 high, vertical, range 0 to 1, no text box.
struct EditorSlider
{
    // The slider uses a 0.001 step over 0 to 1 and a 78x290 size. The look-and-feel is a member
    // declared before the slider, so it is destroyed after the slider, which is detached from it
    // in the destructor.
    EditorSlider()
    {
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0, 0.001);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSize (78, 290);
    }

    ~EditorSlider() { slider.setLookAndFeel (nullptr); }

    CustomLookAndFeel lookAndFeel;
    juce::Slider slider;
};
} // namespace

TEST (CustomLookAndFeel, SetsItsColours)
{
    CustomLookAndFeel lookAndFeel;

    // The textBoxOutline colour has a zero alpha byte, so it is fully transparent despite its
    // white colour bytes.
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xffff0000u);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::thumbColourId).getARGB(), 0xfff2f2f2u);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00ffffffu);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::trackColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOffId).getARGB(), 0xffff0000u);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xffff0000u);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOnId).getARGB(), 0xffffffffu);
}

// The knob top runs from 10 at value 1 to 220 at value 0, with 115 at 0.5. The 55-pixel knob
// therefore always stays within the 290-pixel height. The top shadow is invisible at the top and
// shows at 0.25 opacity at 0.95. The bottom shadow mirrors this: invisible at the bottom, 0.25 at
// 0.05, and full in the middle.
TEST (CustomLookAndFeel, PlacesTheKnobAndFadesItsShadowsAlongTheTravel)
{
    struct Case
    {
        double value;
        float knobTop, topShadowOpacity, bottomShadowOpacity;
    };
    const Case cases[] = {
        { 1.0, 10.0f, 0.0f, 1.0f },
        { 0.95, 20.0f, 0.25f, 1.0f },
        { 0.5, 115.0f, 1.0f, 1.0f },
        { 0.05, 209.0f, 1.0f, 0.25f },
        { 0.0, 220.0f, 1.0f, 0.0f },
    };

    const auto knob = kesmo::pictures::knobImage();
    const auto shadowTop = kesmo::pictures::knobShadowTopImage();
    const auto shadowBottom = kesmo::pictures::knobShadowBottomImage();

    for (const auto& c : cases)
    {
        EditorSlider editorSlider;
        editorSlider.slider.setValue (c.value, juce::dontSendNotification);

        // The Graphics object is scoped so that it is gone before the recording is read.
        RecordingContext context;
        {
            juce::Graphics g (context);
            editorSlider.slider.paintEntireComponent (g, false);
        }
        const auto& drawn = context.drawn;

        // Only the three pictures, knob first, all at the left edge: no track.
        ASSERT_EQ (drawn.size(), 3u) << c.value;
        EXPECT_EQ (context.otherDrawing, 0) << c.value;
        // The look-and-feel must draw its pictures with low resampling quality.
        EXPECT_EQ (context.resamplingQuality, juce::Graphics::lowResamplingQuality) << c.value;
        EXPECT_TRUE (drawn[0].image == knob) << c.value;
        EXPECT_TRUE (drawn[1].image == shadowTop) << c.value;
        EXPECT_TRUE (drawn[2].image == shadowBottom) << c.value;

        for (const auto& d : drawn)
        {
            // All three pictures share the knob's position, so each shadow lines up with the knob.
            EXPECT_EQ (d.x, 0.0f) << c.value;
            EXPECT_EQ (d.y, c.knobTop) << c.value;
        }

        EXPECT_EQ (drawn[0].opacity, 1.0f) << c.value;
        EXPECT_NEAR (drawn[1].opacity, c.topShadowOpacity, 1.0e-5f) << c.value;
        EXPECT_NEAR (drawn[2].opacity, c.bottomShadowOpacity, 1.0e-5f) << c.value;
    }
}

// The same look-and-feel is used with a horizontal 200x40 slider at 0.5. It must draw no pictures
// at all, as the recorder shows.
TEST (CustomLookAndFeel, OtherSliderStylesGetJucesThumbAndNoPictures)
{
    EditorSlider editorSlider;
    editorSlider.slider.setSliderStyle (juce::Slider::LinearHorizontal);
    editorSlider.slider.setSize (200, 40);
    editorSlider.slider.setValue (0.5, juce::dontSendNotification);

    RecordingContext context;
    {
        juce::Graphics g (context);
        editorSlider.slider.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (context.drawn.empty());

    // JUCE's glass thumb sits in the middle of the travel and no track is drawn.
    juce::Image canvas (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (canvas);
        editorSlider.slider.paintEntireComponent (g, false);
    }

    int paintedNearCentre = 0, paintedElsewhere = 0;
    for (int y = 0; y < canvas.getHeight(); ++y)
        for (int x = 0; x < canvas.getWidth(); ++x)
            if (canvas.getPixelAt (x, y).getAlpha() != 0)
                ++(std::abs (x - 100) <= 14 ? paintedNearCentre : paintedElsewhere);

    // More than 100 painted pixels within 14 columns of x = 100 means a thumb was drawn at the
    // middle of the travel. None elsewhere means no track.
    EXPECT_GT (paintedNearCentre, 100);
    EXPECT_EQ (paintedElsewhere, 0);
}
