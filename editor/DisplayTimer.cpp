/*
 * Runs the editor's periodic refresh and draws its animated parts. Each timer tick first copies
 * every parameter onto its control without notification, so writes made only to parameters become
 * visible on the buttons. While the editor is showing, the tick then updates the notice badge and
 * appends one display value to two rolling histories. It also redraws the signal image, advances
 * the roller animation and repaints. paint composes the background, the roller image and, while
 * enabled, the signal image. tickCount, lastRollerTick and rollerInterval carry the roller's
 * timing from tick to tick.
 */
#include "editor/KesmoAudioProcessorEditor.h"

#include "lookandfeel/Pictures.h"

namespace
{
using History = std::array<double, KesmoAudioProcessor::historySize>;

bool isOn (const juce::AudioParameterBool* parameter)
{
    return KesmoAudioProcessor::isOn (*parameter);
}

void show (juce::ToggleButton* button, bool shouldBeOn)
{
    if (button != nullptr)
        button->setToggleState (shouldBeOn, juce::dontSendNotification);
}

void show (juce::ToggleButton* button, const juce::AudioParameterBool* parameter)
{
    show (button, isOn (parameter));
}

void show (juce::Slider* slider, const juce::AudioParameterFloat* parameter)
{
    if (slider != nullptr)
        slider->setValue (static_cast<double> (parameter->get()), juce::dontSendNotification);
}

// Only the highest-numbered note that is on shows on; none on shows none.
void showNoteGroup (const std::array<juce::ToggleButton*, 4>& buttons, const std::array<juce::AudioParameterBool*, 4>& parameters)
{
    // Later indices overwrite earlier ones. With notes 2 and 4 on, index 1 shows note 2 and clears
    // the rest, then index 3 shows note 4 and clears note 2.
    for (size_t k = 0; k < buttons.size(); ++k)
    {
        if (! isOn (parameters[k]))
        {
            show (buttons[k], false);
            continue;
        }

        show (buttons[k], true);

        for (size_t other = 0; other < buttons.size(); ++other)
            if (other != k)
                show (buttons[other], false);
    }
}

// 199 segments through the 200 values; x2 is a float sum, as the display has always been drawn.
template <typename ValueAt>
void drawTrace (juce::Graphics& g, ValueAt valueAt, float dx, double height, float thickness)
{
    for (int i = 0; i < KesmoAudioProcessor::historySize - 1; ++i)
    {
        const auto x1 = static_cast<float> (i) * dx;
        // Values are fractions of the height measured down from the top edge, so 0.5 sits on the
        // centre line.
        const auto y1 = static_cast<float> (height * valueAt (i));
        const auto x2 = x1 + dx;
        const auto y2 = static_cast<float> (height * valueAt (i + 1));
        g.drawLine (x1, y1, x2, y2, thickness);
    }
}

template <typename ValueAt>
void drawTraceTwice (juce::Graphics& g, juce::Colour colour, ValueAt valueAt, float dx, double height)
{
    // The colours passed in carry zero alpha, and setOpacity sets the alpha actually drawn: a wide
    // faint pass first, then a thin solid line over it.
    g.setColour (colour);
    g.setOpacity (0.4f);
    drawTrace (g, valueAt, dx, height, 4.0f);
    g.setOpacity (1.0f);
    drawTrace (g, valueAt, dx, height, 1.0f);
}

// Bars near the centre line (10 b + 0.9 truncating to 5) are left out.
bool isBarSkipped (double barValue)
{
    // Example: 0.5 gives 5.9, truncated to 5, so the bar is skipped, as is any value from about
    // 0.41 up to just below 0.51. A value of 0.6 gives 6.9, truncated to 6, so it is drawn.
    const auto k = static_cast<int> (10.0 * barValue + 0.9);
    return static_cast<double> (k) * 0.1 == 0.5;
}

template <typename ThicknessOf>
void drawBars (juce::Graphics& g, const History& bars, const History& levels, float dx, int height, ThicknessOf thicknessOf)
{
    // The last entry gets no bar, so 199 of the 200 are considered. Each bar is 10 pixels wide,
    // centred vertically, and its height is the absolute value of height times level.
    for (size_t i = 0; i + 1 < bars.size(); ++i)
    {
        if (isBarSkipped (bars[i]))
            continue;

        const auto barHeight = static_cast<float> (std::abs (static_cast<double> (height) * levels[i]));
        g.drawRect (static_cast<float> (i) * dx, (static_cast<float> (height) - barHeight) * 0.5f, 10.0f, barHeight, thicknessOf (i));
    }
}

void drawWholeImage (juce::Graphics& g, const juce::Image& picture, int x, int y)
{
    g.drawImage (picture, x, y, picture.getWidth(), picture.getHeight(), 0, 0, picture.getWidth(), picture.getHeight());
}
} // namespace

void KesmoAudioProcessorEditor::pushHistory (History& history, double value) noexcept
{
    // Shifts every entry one place towards the front and drops the oldest, so the newest value
    // sits at the back.
    for (size_t i = 0; i + 1 < history.size(); ++i)
        history[i] = history[i + 1];

    history.back() = value;
}

void KesmoAudioProcessorEditor::timerCallback()
{
    mirrorParameters();

    // Parameters are mirrored even while hidden, so the controls are current when the editor shows
    // again; only the drawing work is skipped.
    if (! isShowing())
        return;

    updateNoticeButton.setVisible (audioProcessor.newVersionAvailable.load());
    appendDisplayValue();
    drawSignalDisplay();
    advanceRoller();
    ++tickCount;

    if (isShowing())
        repaint();
}

void KesmoAudioProcessorEditor::mirrorParameters()
{
    auto& p = audioProcessor;

    show (enableButton.get(), p.enableParam);
    show (stop1_8Button.get(), p.stop1_8Param);
    show (stop1_4Button.get(), p.stop1_4Param);
    show (stop1_2Button.get(), p.stop1_2Param);
    show (distortionEnableButton.get(), p.distortionEnableParam);
    show (distortionSlider.get(), p.distortionParam);
    show (distortionModeButton.get(), p.distortionModeParam);
    show (filterEnableButton.get(), p.filterEnableParam);
    show (filterSlider.get(), p.filterParam);
    show (hpDelayLinkButton.get(), p.hpDelayLinkParam);
    show (lpDelayLinkButton.get(), p.lpDelayLinkParam);
    show (delayEnableButton.get(), p.delayEnableParam);
    show (delaySlider.get(), p.delayParam);
    show (delayRevButton.get(), p.delayRevParam);

    // Both on shows only Double, matching the audio thread, where doubling wins.
    if (isOn (p.delayHalfParam))
    {
        show (delayHalfButton.get(), true);
        show (delayDoubleButton.get(), false);
    }
    else
    {
        show (delayHalfButton.get(), false);
    }

    if (isOn (p.delayDoubleParam))
    {
        show (delayDoubleButton.get(), true);
        show (delayHalfButton.get(), false);
    }
    else
    {
        show (delayDoubleButton.get(), false);
    }

    show (delayLinkButton.get(), p.delayLinkParam);
    showNoteGroup (leftNoteButtons(), { p.delayL1Param, p.delayL2Param, p.delayL3Param, p.delayL4Param });
    showNoteGroup (rightNoteButtons(), { p.delayR1Param, p.delayR2Param, p.delayR3Param, p.delayR4Param });
}

void KesmoAudioProcessorEditor::appendDisplayValue()
{
    // While stopFactor is nonzero, the processor's separate stop display value is used instead of
    // the live one.
    const auto value = audioProcessor.stopFactor.load (std::memory_order_relaxed) == 0.0
                           ? audioProcessor.getDisplayValue()
                           : audioProcessor.stopDisplayValue.load (std::memory_order_relaxed);

    pushHistory (levelHistory, value);
    // Only every fifth tick puts a real value into the bar history. The four in between get 0.5,
    // which isBarSkipped leaves out, so bars appear five entries apart.
    pushHistory (barHistory, barCounter == 0 ? value : 0.5);

    if (++barCounter == 5)
        barCounter = 0;
}

void KesmoAudioProcessorEditor::drawSignalDisplay()
{
    waveformImage.clear (waveformImage.getBounds());
    juce::Graphics g (waveformImage);

    const auto width = waveformImage.getWidth();
    const auto height = waveformImage.getHeight();
    // Dividing by 199 makes the 199 segments through 200 values span the whole width, about 2.54
    // pixels each for 506.
    const auto dx = static_cast<float> (width) / 199.0f;
    const auto heightAsDouble = static_cast<double> (height);

    const auto& processorHistory = audioProcessor.displayHistory;
    drawTraceTwice (
        g,
        juce::Colour (0x000085FFu),
        [&processorHistory] (int i)
        { return processorHistory[static_cast<size_t> (i)]; },
        dx,
        heightAsDouble);

    // The processor's history is always drawn. The editor's level history goes over it as a trace,
    // or as bars when the distortion mode is on.
    if (! isOn (audioProcessor.distortionModeParam))
    {
        drawTraceTwice (
            g,
            juce::Colour (0x00FF00C0u),
            [this] (int i)
            { return levelHistory[static_cast<size_t> (i)]; },
            dx,
            heightAsDouble);
        return;
    }

    g.setColour (juce::Colour (0x00FFFF00u));
    g.setOpacity (0.4f);
    drawBars (g, barHistory, levelHistory, dx, height, [] (size_t)
              { return 4.0f; });
    g.setOpacity (1.0f);
    // The solid pass sets each bar's line width to twice its bar value.
    drawBars (g, barHistory, levelHistory, dx, height, [this] (size_t i)
              { return static_cast<float> (2.0 * barHistory[i]); });
}

void KesmoAudioProcessorEditor::advanceRoller()
{
    auto& p = audioProcessor;
    // rollerInterval is both the ticks to wait before the next frame and the animation phase.
    // Running from 5, once 5 ticks have passed since the last frame, it draws a sharp frame and
    // goes to 0; at the next tick it draws another sharp frame and goes to -5; after that it draws
    // a blurred frame on every tick. Stopping from -5, it draws a blurred frame and goes to -2.5,
    // then sharp frames at -2.5 and 0, then after 3 more ticks a frame at 2.5 that reaches 5,
    // where frames stop.
    const auto running = isOn (p.enableParam) && ! isOn (p.stop1_8Param) && ! isOn (p.stop1_4Param) && ! isOn (p.stop1_2Param);
    const auto ticksSinceRedraw = static_cast<float> (tickCount - lastRollerTick);

    const auto frame = [this] (bool sharp)
    {
        if (sharp)
            return rollerFrameToggle ? kesmo::pictures::rollerFrame1Image() : kesmo::pictures::rollerFrame2Image();

        return rollerFrameToggle ? kesmo::pictures::rollerBlurFrame1Image() : kesmo::pictures::rollerBlurFrame2Image();
    };

    if (running)
    {
        if (ticksSinceRedraw < rollerInterval)
            return;

        const auto spinningUp = rollerInterval > -5.0f;
        drawRollerFrame (frame (spinningUp));

        if (spinningUp)
            rollerInterval = static_cast<float> (static_cast<double> (rollerInterval) - 5.0);
    }
    else
    {
        if (rollerInterval >= 5.0f || ticksSinceRedraw < rollerInterval)
            return;

        drawRollerFrame (frame (rollerInterval >= -2.5f));
        rollerInterval = static_cast<float> (static_cast<double> (rollerInterval) + 2.5);
    }
}

void KesmoAudioProcessorEditor::drawRollerFrame (const juce::Image& picture)
{
    // The stored tick lets the next call measure the ticks since this frame; the toggle alternates
    // the two pictures of each kind.
    lastRollerTick = tickCount;
    rollerImage.clear (rollerImage.getBounds());

    {
        juce::Graphics g (rollerImage);
        drawWholeImage (g, picture, 0, 0);
    }

    rollerFrameToggle = ! rollerFrameToggle;
}

void KesmoAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The background is stretched to the 960 × 512 editor. The roller image at x 84 lies under the
    // three stop buttons, whose widths add up to its 405 pixels.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    const auto background = kesmo::pictures::backgroundImage();
    g.drawImage (background, 0, 0, 960, 512, 0, 0, background.getWidth(), background.getHeight());
    drawWholeImage (g, rollerImage, 84, 0);

    // The histories keep advancing while disabled; only the signal image is left out.
    if (isOn (audioProcessor.enableParam))
        drawWholeImage (g, waveformImage, 60, 430);
}
