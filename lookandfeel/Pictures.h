#pragma once

#include <KesmoPictures.h>
#include <juce_graphics/juce_graphics.h>

// Each call goes through JUCE's image cache, which keys on the data address:
// asking again is cheap, so no caller needs to hold on to an image.
namespace kesmo::pictures
{
/** The whole 960 x 512 face with the panels, their captions and the display frame. */
inline juce::Image backgroundImage() { return juce::ImageCache::getFromMemory (KesmoPictures::backgroundImage_png, KesmoPictures::backgroundImage_pngSize); }

/** The chrome product logo shown on the About button. */
inline juce::Image logoImage() { return juce::ImageCache::getFromMemory (KesmoPictures::logoImage_png, KesmoPictures::logoImage_pngSize); }

/** The stop-area roller, sharp, first rotation phase. */
inline juce::Image rollerFrame1Image() { return juce::ImageCache::getFromMemory (KesmoPictures::rollerFrame1Image_png, KesmoPictures::rollerFrame1Image_pngSize); }

/** The stop-area roller, sharp, second rotation phase. */
inline juce::Image rollerFrame2Image() { return juce::ImageCache::getFromMemory (KesmoPictures::rollerFrame2Image_png, KesmoPictures::rollerFrame2Image_pngSize); }

/** The stop-area roller at full speed, first phase. */
inline juce::Image rollerBlurFrame1Image() { return juce::ImageCache::getFromMemory (KesmoPictures::rollerBlurFrame1Image_png, KesmoPictures::rollerBlurFrame1Image_pngSize); }

/** The stop-area roller at full speed, second phase. */
inline juce::Image rollerBlurFrame2Image() { return juce::ImageCache::getFromMemory (KesmoPictures::rollerBlurFrame2Image_png, KesmoPictures::rollerBlurFrame2Image_pngSize); }

/** The chrome slider knob. */
inline juce::Image knobImage() { return juce::ImageCache::getFromMemory (KesmoPictures::knobImage_png, KesmoPictures::knobImage_pngSize); }

/** The shadow above the knob, faded out near the top of the travel. */
inline juce::Image knobShadowTopImage() { return juce::ImageCache::getFromMemory (KesmoPictures::knobShadowTopImage_png, KesmoPictures::knobShadowTopImage_pngSize); }

/** The shadow below the knob, faded out near the bottom of the travel. */
inline juce::Image knobShadowBottomImage() { return juce::ImageCache::getFromMemory (KesmoPictures::knobShadowBottomImage_png, KesmoPictures::knobShadowBottomImage_pngSize); }

/** Power key: off frame above, on frame below. */
inline juce::Image enableButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::enableButtonStrip_png, KesmoPictures::enableButtonStrip_pngSize); }

/** Section ON plate: off frame above, on frame below. */
inline juce::Image sectionEnableButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::sectionEnableButtonStrip_png, KesmoPictures::sectionEnableButtonStrip_pngSize); }

/** Filter-to-delay link key: off frame above, on frame below. */
inline juce::Image delayLinkButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::delayLinkButtonStrip_png, KesmoPictures::delayLinkButtonStrip_pngSize); }

/** Delay reverse key: off frame above, on frame below. */
inline juce::Image revButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::revButtonStrip_png, KesmoPictures::revButtonStrip_pngSize); }

/** Delay half-time key: off frame above, on frame below. */
inline juce::Image halfButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::halfButtonStrip_png, KesmoPictures::halfButtonStrip_pngSize); }

/** Delay double-time key: off frame above, on frame below. */
inline juce::Image doubleButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::doubleButtonStrip_png, KesmoPictures::doubleButtonStrip_pngSize); }

/** Left/right note link key: off frame above, on frame below. */
inline juce::Image linkButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::linkButtonStrip_png, KesmoPictures::linkButtonStrip_pngSize); }

/** Left sixteenth-note key: off frame above, on frame below. */
inline juce::Image noteL1ButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::noteL1ButtonStrip_png, KesmoPictures::noteL1ButtonStrip_pngSize); }

/** Left eighth-note key: off frame above, on frame below. */
inline juce::Image noteL2ButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::noteL2ButtonStrip_png, KesmoPictures::noteL2ButtonStrip_pngSize); }

/** Left dotted-eighth key: off frame above, on frame below. */
inline juce::Image noteL3ButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::noteL3ButtonStrip_png, KesmoPictures::noteL3ButtonStrip_pngSize); }

/** Left quarter-note key: off frame above, on frame below. */
inline juce::Image noteL4ButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::noteL4ButtonStrip_png, KesmoPictures::noteL4ButtonStrip_pngSize); }

/** Right sixteenth-note key: off frame above, on frame below. */
inline juce::Image noteR1ButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::noteR1ButtonStrip_png, KesmoPictures::noteR1ButtonStrip_pngSize); }

/** Right eighth-note key: off frame above, on frame below. */
inline juce::Image noteR2ButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::noteR2ButtonStrip_png, KesmoPictures::noteR2ButtonStrip_pngSize); }

/** Right dotted-eighth key: off frame above, on frame below. */
inline juce::Image noteR3ButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::noteR3ButtonStrip_png, KesmoPictures::noteR3ButtonStrip_pngSize); }

/** Right quarter-note key: off frame above, on frame below. */
inline juce::Image noteR4ButtonStrip() { return juce::ImageCache::getFromMemory (KesmoPictures::noteR4ButtonStrip_png, KesmoPictures::noteR4ButtonStrip_pngSize); }

/** Transparent click area of the 1/8 stop. */
inline juce::Image stop1_8HitImage() { return juce::ImageCache::getFromMemory (KesmoPictures::stop1_8HitImage_png, KesmoPictures::stop1_8HitImage_pngSize); }

/** Transparent click area of the 1/4 stop. */
inline juce::Image stop1_4HitImage() { return juce::ImageCache::getFromMemory (KesmoPictures::stop1_4HitImage_png, KesmoPictures::stop1_4HitImage_pngSize); }

/** Transparent click area of the 1/2 stop. */
inline juce::Image stop1_2HitImage() { return juce::ImageCache::getFromMemory (KesmoPictures::stop1_2HitImage_png, KesmoPictures::stop1_2HitImage_pngSize); }

/** Transparent click area over the signal display. */
inline juce::Image distortionModeHitImage() { return juce::ImageCache::getFromMemory (KesmoPictures::distortionModeHitImage_png, KesmoPictures::distortionModeHitImage_pngSize); }
} // namespace kesmo::pictures
