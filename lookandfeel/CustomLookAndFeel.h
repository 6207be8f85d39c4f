#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the three vertical sliders as the chrome knob between its two shadows. */
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Sets up the colours that JUCE's inherited drawing uses. */
    CustomLookAndFeel();

    /** Gives the slider and text-button colours their values. */
    void initialiseColours();

    /** Draws no track, only the thumb. */
    void drawLinearSlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPos,
                           float minSliderPos,
                           float maxSliderPos,
                           juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    /** Draws the knob picture with its shadows; other slider styles get JUCE's thumb. */
    void drawLinearSliderThumb (juce::Graphics& g,
                                int x,
                                int y,
                                int width,
                                int height,
                                float sliderPos,
                                float minSliderPos,
                                float maxSliderPos,
                                juce::Slider::SliderStyle style,
                                juce::Slider& slider) override;
};
