#pragma once

#include "lookandfeel/Pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kesmo
{
/** A toggle button drawn as one frame of a two-frame strip picture: the
    upper frame while off, the lower one while on. */
template <juce::Image (*strip)()>
class PictureStripLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Draws the frame unscaled at the button's top-left corner; hover,
        press and the enabled state leave it unchanged. */
    void drawTickBox (juce::Graphics& g,
                      juce::Component&,
                      float,
                      float,
                      float,
                      float,
                      bool ticked,
                      bool,
                      bool,
                      bool) override
    {
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        const auto picture = strip();
        const auto frameWidth = picture.getWidth();
        const auto frameHeight = picture.getHeight() / 2;
        g.drawImage (picture, 0, 0, frameWidth, frameHeight, 0, ticked ? frameHeight : 0, frameWidth, frameHeight);
    }
};

/** A toggle button that draws nothing, leaving a click area over the
    pictures painted underneath it. */
template <juce::Image (*hitArea)()>
class HitAreaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Draws nothing, on or off. */
    void drawTickBox (juce::Graphics& g,
                      juce::Component&,
                      float,
                      float,
                      float,
                      float,
                      bool,
                      bool,
                      bool,
                      bool) override
    {
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // Fetched like the strips' pictures so that every button keeps
        // its picture in the cache; being fully transparent, it is not drawn.
        [[maybe_unused]] const auto picture = hitArea();
    }
};
} // namespace kesmo

/** Draws the update badge: a red 24-pixel disc with a white exclamation mark,
    whatever image, state or size the button has. */
class CustomLookAndFeel_NoticationBtn : public juce::LookAndFeel_V4
{
public:
    /** Draws the badge in the button's top-left 24 x 24 pixels. */
    void drawImageButton (juce::Graphics& g,
                          juce::Image* image,
                          int imageX,
                          int imageY,
                          int imageW,
                          int imageH,
                          const juce::Colour& overlayColour,
                          float imageOpacity,
                          juce::ImageButton& button) override;
};

using CustomLookAndFeel_EnableBtn = kesmo::PictureStripLookAndFeel<kesmo::pictures::enableButtonStrip>;
using CustomLookAndFeel_Btn1Btn = kesmo::PictureStripLookAndFeel<kesmo::pictures::sectionEnableButtonStrip>;
using CustomLookAndFeel_Btn2Btn = kesmo::PictureStripLookAndFeel<kesmo::pictures::delayLinkButtonStrip>;
using CustomLookAndFeel_RevBtn = kesmo::PictureStripLookAndFeel<kesmo::pictures::revButtonStrip>;
using CustomLookAndFeel_HalfBtn = kesmo::PictureStripLookAndFeel<kesmo::pictures::halfButtonStrip>;
using CustomLookAndFeel_DoubleBtn = kesmo::PictureStripLookAndFeel<kesmo::pictures::doubleButtonStrip>;
using CustomLookAndFeel_LinkBtn = kesmo::PictureStripLookAndFeel<kesmo::pictures::linkButtonStrip>;
using CustomLookAndFeel_L1Btn = kesmo::PictureStripLookAndFeel<kesmo::pictures::noteL1ButtonStrip>;
using CustomLookAndFeel_L2Btn = kesmo::PictureStripLookAndFeel<kesmo::pictures::noteL2ButtonStrip>;
using CustomLookAndFeel_L3Btn = kesmo::PictureStripLookAndFeel<kesmo::pictures::noteL3ButtonStrip>;
using CustomLookAndFeel_L4Btn = kesmo::PictureStripLookAndFeel<kesmo::pictures::noteL4ButtonStrip>;
using CustomLookAndFeel_R1Btn = kesmo::PictureStripLookAndFeel<kesmo::pictures::noteR1ButtonStrip>;
using CustomLookAndFeel_R2Btn = kesmo::PictureStripLookAndFeel<kesmo::pictures::noteR2ButtonStrip>;
using CustomLookAndFeel_R3Btn = kesmo::PictureStripLookAndFeel<kesmo::pictures::noteR3ButtonStrip>;
using CustomLookAndFeel_R4Btn = kesmo::PictureStripLookAndFeel<kesmo::pictures::noteR4ButtonStrip>;

using CustomLookAndFeel_Stop1_8_Btn = kesmo::HitAreaLookAndFeel<kesmo::pictures::stop1_8HitImage>;
using CustomLookAndFeel_Stop1_4_Btn = kesmo::HitAreaLookAndFeel<kesmo::pictures::stop1_4HitImage>;
using CustomLookAndFeel_Stop1_2_Btn = kesmo::HitAreaLookAndFeel<kesmo::pictures::stop1_2HitImage>;
using CustomLookAndFeel_DistortionMode_Btn = kesmo::HitAreaLookAndFeel<kesmo::pictures::distortionModeHitImage>;
