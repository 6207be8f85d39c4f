/*
 * Draws the update badge from paths instead of a picture. It ignores every image, position, colour
 * and opacity argument JUCE passes, so the badge looks the same in every button state.
 */
#include "lookandfeel/PictureButtonLookAndFeels.h"

void CustomLookAndFeel_NoticationBtn::drawImageButton (juce::Graphics& g,
                                                       juce::Image*,
                                                       int,
                                                       int,
                                                       int,
                                                       int,
                                                       const juce::Colour&,
                                                       float,
                                                       juce::ImageButton&)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    juce::Path disc;
    disc.addEllipse (0.0f, 0.0f, 24.0f, 24.0f);
    g.setColour (juce::Colours::red);
    g.fillPath (disc);

    juce::Path exclamationMark;
    // The stem and dot both span x 10 to 14, centred in the 24-pixel disc, with a 3-pixel gap
    // between them.
    exclamationMark.addRectangle (10.0f, 4.0f, 4.0f, 10.0f);
    exclamationMark.addRectangle (10.0f, 17.0f, 4.0f, 4.0f);
    g.setColour (juce::Colours::white);
    g.fillPath (exclamationMark);
}
