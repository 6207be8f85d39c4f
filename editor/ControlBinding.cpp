/*
 * Turns editor control events into parameter writes. Each control finds its parameter by name,
 * because it was given that parameter's name at creation. Sliders wrap a drag in one change
 * gesture. Buttons apply switching rules: the three stop buttons exclude one another, as do the
 * half and double switches, and a click on a note switches off the other notes of its row. With
 * the link on, a note choice also switches on the partner note in the other row. Rules write to
 * other buttons' parameters, not to the buttons, and the display timer later mirrors those values
 * back onto every button.
 */
#include "editor/KesmoAudioProcessorEditor.h"

namespace
{
// The first parameter of that name decides; one of the other kind means none.
template <typename ParameterType>
ParameterType* findParameterNamed (const juce::AudioProcessor& processor, const juce::String& name)
{
    // getName (100) caps the compared name at 100 characters; the search is linear and runs on
    // every event.
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == name)
            return dynamic_cast<ParameterType*> (parameter);

    return nullptr;
}

// Each write is a gesture of its own, also when the value does not change.
void writeInGesture (juce::AudioParameterBool& parameter, bool shouldBeOn)
{
    // Begin and end around the assignment let a host record the write as one step.
    parameter.beginChangeGesture();
    parameter = shouldBeOn;
    parameter.endChangeGesture();
}
} // namespace

juce::AudioParameterFloat* KesmoAudioProcessorEditor::findFloatParameterForSlider (const juce::Slider& slider) const
{
    return findParameterNamed<juce::AudioParameterFloat> (audioProcessor, slider.getName());
}

juce::AudioParameterBool* KesmoAudioProcessorEditor::findBoolParameterForButton (const juce::Button& button) const
{
    return findParameterNamed<juce::AudioParameterBool> (audioProcessor, button.getName());
}

void KesmoAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = findFloatParameterForSlider (*slider))
        parameter->beginChangeGesture();
}

void KesmoAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    auto* parameter = findFloatParameterForSlider (*slider);

    if (parameter == nullptr)
        return;

    // Only the three level sliders write values; any other slider bound to a float parameter still
    // gets its drag gestures.
    if (slider != distortionSlider.get() && slider != filterSlider.get() && slider != delaySlider.get())
        return;

    *parameter = static_cast<float> (slider->getValue());
}

void KesmoAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = findFloatParameterForSlider (*slider))
        parameter->endChangeGesture();
}

void KesmoAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // These two buttons open dialogs and are handled before any parameter lookup.
    if (button == &aboutButton || button == &updateNoticeButton)
    {
        showAboutOrUpdatePrompt();
        return;
    }

    auto* parameter = findBoolParameterForButton (*button);

    if (parameter == nullptr)
        return;

    if (button == stop1_8Button.get() || button == stop1_4Button.get() || button == stop1_2Button.get())
    {
        clickStopButton (*button, *parameter);
        return;
    }

    // The other switch goes off first, so that the audio thread never finds
    // both on because of a click.
    if (button == delayHalfButton.get())
    {
        writeSwitch (delayDoubleButton.get(), false);
        writeInGesture (*parameter, button->getToggleState());
        return;
    }

    if (button == delayDoubleButton.get())
    {
        writeSwitch (delayHalfButton.get(), false);
        writeInGesture (*parameter, button->getToggleState());
        return;
    }

    if (button == delayLinkButton.get())
    {
        writeInGesture (*parameter, button->getToggleState());

        // Switching the link on copies each left note's state to the right note at the same index;
        // switching it off changes neither row.
        if (button->getToggleState())
        {
            const auto left = leftNoteButtons();
            const auto right = rightNoteButtons();

            for (size_t i = 0; i < left.size(); ++i)
                if (left[i] != nullptr)
                    writeSwitch (right[i], left[i]->getToggleState());
        }

        return;
    }

    const auto left = leftNoteButtons();
    const auto right = rightNoteButtons();

    for (size_t i = 0; i < left.size(); ++i)
    {
        if (button == left[i])
        {
            // A note click always writes true, so clicking a note that is already on keeps it on.
            clickNoteButton (*parameter, left, right, i);
            return;
        }

        if (button == right[i])
        {
            clickNoteButton (*parameter, right, left, i);
            return;
        }
    }

    writeInGesture (*parameter, button->getToggleState());
}

void KesmoAudioProcessorEditor::clickStopButton (const juce::Button& clicked, juce::AudioParameterBool& parameter)
{
    // The parameters decide, not the buttons: a click while any stop is on releases it.
    auto& p = audioProcessor;
    // Example: with 1/4 on, a click on 1/8 finds a stop on, writes 1/8 off and switches the other
    // two off, leaving all three off. With none on, the same click turns 1/8 on.
    const auto noneOn = ! KesmoAudioProcessor::isOn (*p.stop1_8Param)
                        && ! KesmoAudioProcessor::isOn (*p.stop1_4Param)
                        && ! KesmoAudioProcessor::isOn (*p.stop1_2Param);

    writeInGesture (parameter, noneOn);

    for (auto* other : { stop1_8Button.get(), stop1_4Button.get(), stop1_2Button.get() })
        if (other != &clicked)
            writeSwitch (other, false);
}

void KesmoAudioProcessorEditor::clickNoteButton (juce::AudioParameterBool& parameter, const NoteButtons& side, const NoteButtons& otherSide, size_t index)
{
    writeInGesture (parameter, true);

    // The other notes of this row go off through their parameters.
    for (size_t other = 0; other < side.size(); ++other)
        if (other != index)
            writeSwitch (side[other], false);

    // Switching the partner on with notification runs its side's rule nested, at once.
    auto* partner = otherSide[index];

    if (delayLinkButton != nullptr && delayLinkButton->getToggleState() && partner != nullptr && ! partner->getToggleState())
        partner->setToggleState (true, juce::sendNotification);
}

void KesmoAudioProcessorEditor::writeSwitch (juce::ToggleButton* button, bool shouldBeOn)
{
    // Null entries come from parameters whose ID matched no entry when the editor was built.
    if (button == nullptr)
        return;

    if (auto* parameter = findBoolParameterForButton (*button))
        writeInGesture (*parameter, shouldBeOn);
}

KesmoAudioProcessorEditor::NoteButtons KesmoAudioProcessorEditor::leftNoteButtons() const noexcept
{
    // Both rows run from note 1 to note 4, so index i pairs the left and right notes of the same
    // number.
    return { delayL1Button.get(), delayL2Button.get(), delayL3Button.get(), delayL4Button.get() };
}

KesmoAudioProcessorEditor::NoteButtons KesmoAudioProcessorEditor::rightNoteButtons() const noexcept
{
    return { delayR1Button.get(), delayR2Button.get(), delayR3Button.get(), delayR4Button.get() };
}
