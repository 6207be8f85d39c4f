/*
 * Gives the plug-in's vertical sliders their picture knob. The constructor fills in the colours
 * that inherited JUCE drawing reads. The slider drawing hands all its work to the thumb routine.
 * For a vertical slider, that routine maps the slider position to a knob top in pixels and draws
 * the knob unscaled at the left edge. It then lays the top and bottom shadows over the knob, each
 * faded near its own end of the travel.
 */
#include "lookandfeel/CustomLookAndFeel.h"

#include "lookandfeel/Pictures.h"

CustomLookAndFeel::CustomLookAndFeel()
{
    initialiseColours();
}

void CustomLookAndFeel::initialiseColours()
{
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    setColour (juce::Slider::thumbColourId, juce::Colour (0xfff2f2f2));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00ffffff));
    setColour (juce::Slider::trackColourId, juce::Colour (0xff000000));
    setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffff0000));
    // These two lines read back the values set just above them, so the on state swaps them into a
    // red fill with white text. Moved above those lines, they would read colours not yet set here.
    setColour (juce::TextButton::buttonOnColourId, findColour (juce::TextButton::textColourOffId));
    setColour (juce::TextButton::textColourOnId, findColour (juce::TextButton::buttonColourId));
}

void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g,
                                          int x,
                                          int y,
                                          int width,
                                          int height,
                                          float sliderPos,
                                          float minSliderPos,
                                          float maxSliderPos,
                                          juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // No track is drawn; the whole slider is the thumb picture.
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void CustomLookAndFeel::drawLinearSliderThumb (juce::Graphics& g,
                                               int x,
                                               int y,
                                               int width,
                                               int height,
                                               float sliderPos,
                                               float minSliderPos,
                                               float maxSliderPos,
                                               juce::Slider::SliderStyle style,
                                               juce::Slider& slider)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto radius = static_cast<float> (getSliderThumbRadius (slider));

    // Only vertical sliders get the pictures; every other style uses LookAndFeel_V2's thumb, not
    // V4's.
    if (style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto knob = kesmo::pictures::knobImage();
    const auto shadowTop = kesmo::pictures::knobShadowTopImage();
    const auto shadowBottom = kesmo::pictures::knobShadowBottomImage();

    // The travel is measured on the whole component, not on the thumb-inset
    // region JUCE passes in, so the knob keeps a 10-pixel margin at both ends.
    const auto componentHeight = slider.getHeight();
    // Travel is 0 when sliderPos equals radius and 1 when it equals componentHeight minus radius.
    // For a 300-pixel slider, travel 0 gives knobTop 10, and travel 1 gives knobTop 230 (220 * 1 +
    // 10).
    const float travel = (sliderPos - radius) / (static_cast<float> (componentHeight) - (radius + radius));
    const auto knobTop = static_cast<int> (static_cast<float> (componentHeight - 80) * travel + 10.0f);

    g.drawImage (knob, 0, knobTop, knob.getWidth(), knob.getHeight(), 0, 0, knob.getWidth(), knob.getHeight());

    // Each shadow fades out quadratically over the last tenth of the travel at
    // its own end, where the slot's end cap would otherwise show it floating.
    g.setOpacity (1.0f);
    // Opacity is set back to 1 before each shadow, so one shadow's fade never carries over to the
    // other. For example, travel 0.05 gives 0.5 squared, an opacity of 0.25.
    if (static_cast<double> (travel) <= 0.1)
    {
        const float towardsTop = 10.0f * travel;
        g.setOpacity (static_cast<float> (static_cast<double> (towardsTop) * static_cast<double> (towardsTop)));
    }
    g.drawImage (shadowTop, 0, knobTop, shadowTop.getWidth(), shadowTop.getHeight(), 0, 0, shadowTop.getWidth(), shadowTop.getHeight());

    g.setOpacity (1.0f);
    if (static_cast<double> (travel) >= 0.9)
    {
        // Mirrors the top fade: travel 0.95 gives 0.5 and an opacity of 0.25, and travel 1 gives
        // 0.
        const auto towardsBottom = static_cast<float> (1.0 - (static_cast<double> (travel) - 0.9) * 10.0);
        g.setOpacity (static_cast<float> (static_cast<double> (towardsBottom) * static_cast<double> (towardsBottom)));
    }
    g.drawImage (shadowBottom, 0, knobTop, shadowBottom.getWidth(), shadowBottom.getHeight(), 0, 0, shadowBottom.getWidth(), shadowBottom.getHeight());
}
