#pragma once

#include "lookandfeel/CustomLookAndFeel.h"
#include "lookandfeel/PictureButtonLookAndFeels.h"
#include "processor/KesmoAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

/**
    The plug-in's 960 x 512 picture window. Its controls find their parameters
    by display name; a 50 ms timer mirrors the parameters into the controls and
    animates the signal display and the stop area.
*/
class KesmoAudioProcessorEditor : public juce::AudioProcessorEditor
    , public juce::Slider::Listener
    , public juce::Timer
    , public juce::Button::Listener
{
public:
    /** Builds one control for each known parameter of the processor and starts the timer. */
    explicit KesmoAudioProcessorEditor (KesmoAudioProcessor& processorToEdit);
    /** Stops the timer and detaches every look-and-feel before anything is deleted. */
    ~KesmoAudioProcessorEditor() override;

    /** Composes the background, the stop area and, while enabled, the signal display. */
    void paint (juce::Graphics& g) override;
    /** Places every control at its fixed bounds. */
    void resized() override;

    /** Writes a slider's value to its parameter. */
    void sliderValueChanged (juce::Slider* slider) override;
    /** Opens the slider's parameter gesture. */
    void sliderDragStarted (juce::Slider* slider) override;
    /** Closes the slider's parameter gesture. */
    void sliderDragEnded (juce::Slider* slider) override;

    /** One tick of upkeep: mirror the parameters, scroll the display, turn the roller, repaint. */
    void timerCallback() override;

    /** Writes the clicked button's parameters by its group's rule, or opens the About box. */
    void buttonClicked (juce::Button* button) override;

    /** The float parameter whose name equals the slider's, or none. */
    juce::AudioParameterFloat* findFloatParameterForSlider (const juce::Slider& slider) const;
    /** The switch parameter whose name equals the button's, or none. */
    juce::AudioParameterBool* findBoolParameterForButton (const juce::Button& button) const;

    /** Shows the update prompt while a newer version exists, else the About box. */
    void showAboutOrUpdatePrompt();

    /** What the update prompt's callback carries: the editor, weakly, and the About texts of its click. */
    struct UpdatePromptCapture
    {
        juce::Component::SafePointer<KesmoAudioProcessorEditor> ownerEditor;
        juce::String aboutTitle;
        juce::String aboutMessage;
    };

    /** The update prompt's callback: 1 opens the web site, anything else the About box. */
    static void handleUpdatePromptResult (const UpdatePromptCapture& capture, int result);
    /** The About box's callback: hides the box. */
    static void closeAboutBox (const juce::Component::SafePointer<KesmoAudioProcessorEditor>& ownerEditor, int result);

    /** Shifts a history one place towards index 0 and stores the value unchanged at the end. */
    static void pushHistory (std::array<double, KesmoAudioProcessor::historySize>& history, double value) noexcept;

private:
    friend struct KesmoEditorTestAccess;

    using History = std::array<double, KesmoAudioProcessor::historySize>;
    using NoteButtons = std::array<juce::ToggleButton*, 4>;

    void createControlFor (juce::AudioProcessorParameter& parameter);
    void createSlider (juce::AudioParameterFloat& parameter);
    void createToggleButton (juce::AudioParameterBool& parameter);
    void setUpImageButton (juce::ImageButton& button);

    void mirrorParameters();
    void appendDisplayValue();
    void drawSignalDisplay();
    void advanceRoller();
    void drawRollerFrame (const juce::Image& picture);

    void clickStopButton (const juce::Button& clicked, juce::AudioParameterBool& parameter);
    void clickNoteButton (juce::AudioParameterBool& parameter, const NoteButtons& side, const NoteButtons& otherSide, size_t index);
    void writeSwitch (juce::ToggleButton* button, bool shouldBeOn);
    NoteButtons leftNoteButtons() const noexcept;
    NoteButtons rightNoteButtons() const noexcept;

    void showAboutBox (const juce::String& title, const juce::String& message);

    KesmoAudioProcessor& audioProcessor;

    std::unique_ptr<CustomLookAndFeel> customLookAndFeel;
    std::vector<std::unique_ptr<juce::LookAndFeel>> toggleLookAndFeels;
    std::unique_ptr<CustomLookAndFeel_NoticationBtn> noticeLookAndFeel;

    std::unique_ptr<juce::Slider> distortionSlider, filterSlider, delaySlider;

    std::unique_ptr<juce::ToggleButton> enableButton, stop1_8Button, stop1_4Button, stop1_2Button;
    std::unique_ptr<juce::ToggleButton> distortionEnableButton, distortionModeButton;
    std::unique_ptr<juce::ToggleButton> filterEnableButton, hpDelayLinkButton, lpDelayLinkButton;
    std::unique_ptr<juce::ToggleButton> delayEnableButton, delayRevButton, delayHalfButton, delayDoubleButton, delayLinkButton;
    std::unique_ptr<juce::ToggleButton> delayL1Button, delayL2Button, delayL3Button, delayL4Button;
    std::unique_ptr<juce::ToggleButton> delayR1Button, delayR2Button, delayR3Button, delayR4Button;

    juce::ImageButton aboutButton{ juce::String() };

    History levelHistory{};
    juce::Image waveformImage;
    History barHistory{};
    int barCounter = 0;
    bool rollerFrameToggle = false;
    juce::Image rollerImage;
    int tickCount = 0;
    int lastRollerTick = 0;
    float rollerInterval = 5.0f;

    juce::ImageButton updateNoticeButton{ juce::String() };

    std::unique_ptr<juce::AlertWindow> updatePromptWindow;
    std::unique_ptr<juce::AlertWindow> aboutWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KesmoAudioProcessorEditor)
};
