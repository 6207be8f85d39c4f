/*
 * Builds and tears down the editor. The constructor may set a typeface for the display language on
 * the desktop's default look-and-feel, which every window of the process uses. It then creates one
 * control for each parameter whose ID appears in one of two tables, sets up the logo and notice
 * buttons, prepares the signal and roller images and starts a 50 ms timer that drives the refresh.
 * Each control takes its parameter's name, which the control binding uses to find the parameter
 * again. resized places everything at fixed pixel positions. The destructor detaches every
 * look-and-feel the editor owns before its members are destroyed.
 */
#include "editor/KesmoAudioProcessorEditor.h"

#include "editor/EditorEnvironment.h"
#include "lookandfeel/Pictures.h"

namespace
{
template <typename LookAndFeelType>
std::unique_ptr<juce::LookAndFeel> makeLookAndFeel()
{
    return std::make_unique<LookAndFeelType>();
}

void place (juce::Component* control, int x, int y, int width, int height)
{
    if (control != nullptr)
        control->setBounds (x, y, width, height);
}
} // namespace

KesmoAudioProcessorEditor::KesmoAudioProcessorEditor (KesmoAudioProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit)
    , audioProcessor (processorToEdit)
{
    const auto typeface = kesmo::installedTypefaceForDisplayLanguage (kesmo::editorEnvironment().getDisplayLanguage());

    if (typeface.isNotEmpty())
        juce::Desktop::getInstance().getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (typeface);

    // 0.5 draws on the centre line and, in the bar history, marks a bar as skipped, so the display
    // starts flat and empty.
    levelHistory.fill (0.5);
    barHistory.fill (0.5);

    // Created before the controls, since the sliders take it as their look-and-feel.
    customLookAndFeel = std::make_unique<CustomLookAndFeel>();

    for (auto* parameter : audioProcessor.getParameters())
        createControlFor (*parameter);

    addAndMakeVisible (aboutButton);
    aboutButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    aboutButton.setToggleState (true, juce::dontSendNotification);
    aboutButton.addListener (this);
    aboutButton.setWantsKeyboardFocus (false);
    setUpImageButton (aboutButton);

    addAndMakeVisible (updateNoticeButton);
    noticeLookAndFeel = std::make_unique<CustomLookAndFeel_NoticationBtn>();
    updateNoticeButton.setLookAndFeel (noticeLookAndFeel.get());
    updateNoticeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateNoticeButton.setToggleState (true, juce::dontSendNotification);
    updateNoticeButton.addListener (this);
    updateNoticeButton.setVisible (false);
    // The badge never draws this picture, but an image button paints nothing without one.
    setUpImageButton (updateNoticeButton);

    setSize (960, 512);

    // Sized to the areas paint draws them at: inside the distortion mode switch and under the stop
    // buttons.
    waveformImage = juce::Image (juce::Image::ARGB, 506, 60, true);
    rollerImage = juce::Image (juce::Image::ARGB, 405, 83, true);
    // The roller starts on its first sharp frame, so something shows before the timer draws one.
    rollerImage.clear (rollerImage.getBounds());
    {
        juce::Graphics g (rollerImage);
        const auto firstFrame = kesmo::pictures::rollerFrame1Image();
        g.drawImage (firstFrame, 0, 0, firstFrame.getWidth(), firstFrame.getHeight(), 0, 0, firstFrame.getWidth(), firstFrame.getHeight());
    }

    // Starts at the spinning phase when enabled and at rest otherwise, so opening the editor does
    // not replay a spin-up or run-down.
    rollerInterval = KesmoAudioProcessor::isOn (*audioProcessor.enableParam) ? -5.0f : 5.0f;

    startTimer (50);
}

KesmoAudioProcessorEditor::~KesmoAudioProcessorEditor()
{
    // The timer stops first so that no tick runs while controls are being detached.
    stopTimer();

    // JUCE expects no component to keep pointing at a look-and-feel that is deleted. The owned
    // instances are destroyed with the editor's members, so every control is detached here first.
    for (auto* slider : { distortionSlider.get(), filterSlider.get(), delaySlider.get() })
        if (slider != nullptr)
            slider->setLookAndFeel (nullptr);

    for (auto* button : { enableButton.get(), stop1_8Button.get(), stop1_4Button.get(), stop1_2Button.get(), distortionEnableButton.get(), distortionModeButton.get(), filterEnableButton.get(), hpDelayLinkButton.get(), lpDelayLinkButton.get(), delayEnableButton.get(), delayRevButton.get(), delayHalfButton.get(), delayDoubleButton.get(), delayLinkButton.get(), delayL1Button.get(), delayL2Button.get(), delayL3Button.get(), delayL4Button.get(), delayR1Button.get(), delayR2Button.get(), delayR3Button.get(), delayR4Button.get() })
        if (button != nullptr)
            button->setLookAndFeel (nullptr);

    updateNoticeButton.setLookAndFeel (nullptr);
}

void KesmoAudioProcessorEditor::createControlFor (juce::AudioProcessorParameter& parameter)
{
    // Float parameters get sliders and bool parameters get toggle buttons; parameters of other
    // kinds get no control.
    if (auto* level = dynamic_cast<juce::AudioParameterFloat*> (&parameter))
        createSlider (*level);
    else if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (&parameter))
        createToggleButton (*toggle);
}

void KesmoAudioProcessorEditor::createSlider (juce::AudioParameterFloat& parameter)
{
    struct Entry
    {
        const char* id;
        // A pointer to member lets one loop create and store any of the three sliders.
        std::unique_ptr<juce::Slider> KesmoAudioProcessorEditor::*slider;
        double doubleClickValue;
    };

    static constexpr Entry entries[] = {
        { "dbDistortion", &KesmoAudioProcessorEditor::distortionSlider, 0.0 },
        { "dbFilter", &KesmoAudioProcessorEditor::filterSlider, 0.5 },
        { "dbDelay", &KesmoAudioProcessorEditor::delaySlider, 0.0 },
    };

    for (const auto& entry : entries)
    {
        // A float parameter whose ID matches no entry gets no slider and no warning.
        if (parameter.paramID != entry.id)
            continue;

        auto& slider = this->*entry.slider;
        slider = std::make_unique<juce::Slider>();
        // findFloatParameterForSlider matches against this name.
        slider->setName (parameter.name);
        addAndMakeVisible (*slider);
        slider->setSliderStyle (juce::Slider::LinearVertical);
        slider->addListener (this);
        slider->setRange (0.0, 1.0, 0.001);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setMouseDragSensitivity (200);
        // A double-click, or a single click with Alt, sets the entry's value: 0 for distortion and
        // delay, 0.5 for the filter.
        slider->setDoubleClickReturnValue (true, entry.doubleClickValue, juce::ModifierKeys::altModifier);
        slider->setSliderSnapsToMousePosition (false);
        slider->setLookAndFeel (customLookAndFeel.get());
        return;
    }
}

void KesmoAudioProcessorEditor::createToggleButton (juce::AudioParameterBool& parameter)
{
    struct Entry
    {
        const char* id;
        std::unique_ptr<juce::ToggleButton> KesmoAudioProcessorEditor::*button;
        // Each entry makes a fresh look-and-feel, so buttons that share a type still get separate
        // instances.
        std::unique_ptr<juce::LookAndFeel> (*makeButtonLookAndFeel)();
        bool initiallyOn;
    };

    using Editor = KesmoAudioProcessorEditor;

    static constexpr Entry entries[] = {
        { "dbEnable", &Editor::enableButton, makeLookAndFeel<CustomLookAndFeel_EnableBtn>, true },
        { "dbStop1_8", &Editor::stop1_8Button, makeLookAndFeel<CustomLookAndFeel_Stop1_8_Btn>, false },
        { "dbStop1_4", &Editor::stop1_4Button, makeLookAndFeel<CustomLookAndFeel_Stop1_4_Btn>, false },
        { "dbStop1_2", &Editor::stop1_2Button, makeLookAndFeel<CustomLookAndFeel_Stop1_2_Btn>, false },
        { "dbDistortionEnable", &Editor::distortionEnableButton, makeLookAndFeel<CustomLookAndFeel_Btn1Btn>, true },
        { "dbDistortionMode", &Editor::distortionModeButton, makeLookAndFeel<CustomLookAndFeel_DistortionMode_Btn>, false },
        { "dbFilterEnable", &Editor::filterEnableButton, makeLookAndFeel<CustomLookAndFeel_Btn1Btn>, true },
        { "dbHPDelayLink", &Editor::hpDelayLinkButton, makeLookAndFeel<CustomLookAndFeel_Btn2Btn>, true },
        { "dbLPDelayLink", &Editor::lpDelayLinkButton, makeLookAndFeel<CustomLookAndFeel_Btn2Btn>, true },
        { "dbDelayEnable", &Editor::delayEnableButton, makeLookAndFeel<CustomLookAndFeel_Btn1Btn>, true },
        { "dbDelayRev", &Editor::delayRevButton, makeLookAndFeel<CustomLookAndFeel_RevBtn>, true },
        { "dbDelayHalf", &Editor::delayHalfButton, makeLookAndFeel<CustomLookAndFeel_HalfBtn>, true },
        { "dbDelayDouble", &Editor::delayDoubleButton, makeLookAndFeel<CustomLookAndFeel_DoubleBtn>, true },
        { "dbDelayLink", &Editor::delayLinkButton, makeLookAndFeel<CustomLookAndFeel_LinkBtn>, true },
        { "dbDelayL1", &Editor::delayL1Button, makeLookAndFeel<CustomLookAndFeel_L1Btn>, true },
        { "dbDelayL2", &Editor::delayL2Button, makeLookAndFeel<CustomLookAndFeel_L2Btn>, true },
        { "dbDelayL3", &Editor::delayL3Button, makeLookAndFeel<CustomLookAndFeel_L3Btn>, true },
        { "dbDelayL4", &Editor::delayL4Button, makeLookAndFeel<CustomLookAndFeel_L4Btn>, true },
        { "dbDelayR1", &Editor::delayR1Button, makeLookAndFeel<CustomLookAndFeel_R1Btn>, true },
        { "dbDelayR2", &Editor::delayR2Button, makeLookAndFeel<CustomLookAndFeel_R2Btn>, true },
        { "dbDelayR3", &Editor::delayR3Button, makeLookAndFeel<CustomLookAndFeel_R3Btn>, true },
        { "dbDelayR4", &Editor::delayR4Button, makeLookAndFeel<CustomLookAndFeel_R4Btn>, true },
    };

    for (const auto& entry : entries)
    {
        if (parameter.paramID != entry.id)
            continue;

        auto& button = this->*entry.button;
        button = std::make_unique<juce::ToggleButton>();
        button->setName (parameter.name);
        addAndMakeVisible (*button);
        // initiallyOn holds only until the first timer tick copies the parameter's value onto the
        // button.
        button->setToggleState (entry.initiallyOn, juce::dontSendNotification);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->addListener (this);
        // The vector owns each look-and-feel for the editor's lifetime; the button only refers to
        // it.
        toggleLookAndFeels.push_back (entry.makeButtonLookAndFeel());
        button->setLookAndFeel (toggleLookAndFeels.back().get());
        button->setWantsKeyboardFocus (false);
        return;
    }

    // Asynchronous, so construction carries on with the next parameter.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "ParamError", "paramID : " + parameter.paramID);
}

void KesmoAudioProcessorEditor::setUpImageButton (juce::ImageButton& button)
{
    const auto logo = kesmo::pictures::logoImage();
    const auto clear = juce::Colours::transparentBlack;
    // The same logo serves the normal, hover and pressed states with no overlay colour; a hit
    // alpha of 0 makes every pixel part of the button.
    button.setImages (false, false, false, logo, 1.0f, clear, logo, 1.0f, clear, logo, 1.0f, clear, 0.0f);
}

void KesmoAudioProcessorEditor::resized()
{
    const auto enableStrip = kesmo::pictures::enableButtonStrip();
    const auto logo = kesmo::pictures::logoImage();
    const auto knobWidth = kesmo::pictures::knobImage().getWidth();

    // Positions are fixed pixels for the 960 × 512 editor, and place skips null controls. The
    // enable button takes half the strip's height.
    place (enableButton.get(), 22, 18, enableStrip.getWidth(), enableStrip.getHeight() / 2);
    place (&aboutButton, 730, 2, logo.getWidth(), logo.getHeight());
    // The three stop buttons sit side by side from x 84 to 489, the span of the roller image drawn
    // beneath them.
    place (stop1_8Button.get(), 84, 0, 140, 83);
    place (stop1_4Button.get(), 224, 0, 142, 83);
    place (stop1_2Button.get(), 366, 0, 123, 83);
    place (distortionModeButton.get(), 58, 425, 510, 69);
    place (distortionEnableButton.get(), 29, 112, 60, 48);
    place (filterEnableButton.get(), 340, 112, 60, 48);
    place (delayEnableButton.get(), 650, 112, 60, 48);
    place (hpDelayLinkButton.get(), 548, 156, 40, 39);
    place (lpDelayLinkButton.get(), 548, 296, 40, 39);
    place (delayRevButton.get(), 654, 336, 50, 45);
    place (delayHalfButton.get(), 636, 415, 48, 40);
    place (delayDoubleButton.get(), 636, 457, 48, 40);
    place (delayLinkButton.get(), 692, 435, 48, 40);
    place (delayL1Button.get(), 742, 415, 48, 40);
    place (delayL2Button.get(), 792, 415, 48, 40);
    place (delayL3Button.get(), 842, 415, 48, 40);
    place (delayL4Button.get(), 892, 415, 48, 40);
    place (delayR1Button.get(), 742, 457, 48, 40);
    place (delayR2Button.get(), 792, 457, 48, 40);
    place (delayR3Button.get(), 842, 457, 48, 40);
    place (delayR4Button.get(), 892, 457, 48, 40);
    place (distortionSlider.get(), 111, 105, knobWidth, 290);
    place (filterSlider.get(), 421, 105, knobWidth, 290);
    place (delaySlider.get(), 774, 105, knobWidth, 290);
    place (&updateNoticeButton, 930, 6, 24, 24);
}
