/*
 * Implements the helpers the editor tests share: pumping the message queue, finding alert windows,
 * building a processor whose update check has already ended, recording parameter gestures,
 * swapping the editor environment, and comparing images. EditorFixture owns a processor and a
 * shown editor whose timer is stopped, so tests move the display forward only through tick(). The
 * fixture builds its editor in the constructor, and in the destructor destroys it before draining
 * the queue. ScopedEnvironment must outlive any editor that calls its functions.
 */
#include "EditorTestSupport.h"

namespace juce::detail
{
// JUCE's own Linux message loop step, which its plug-in wrappers use the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace kesmo::test
{
void dispatchPendingMessages()
{
    // Each pass delivers messages until the queue reports none pending; three passes give messages
    // that arrive just after a pass found the queue empty another chance.
    for (int round = 0; round < 3; ++round)
        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {
        }
}

std::vector<juce::AlertWindow*> alertWindowsOnDesktop()
{
    std::vector<juce::AlertWindow*> windows;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            windows.push_back (window);

    return windows;
}

UpdateCheckSettings refusedUpdateCheck()
{
    UpdateCheckSettings settings;
    settings.baseAddress = "http://127.0.0.1:9/kesmo_update.php?v=";
    return settings;
}

std::unique_ptr<KesmoAudioProcessor> makeQuietProcessor()
{
    auto processor = std::make_unique<KesmoAudioProcessor> (refusedUpdateCheck());
    // Waiting for the update thread ends the check before any test runs, so the check can no
    // longer write newVersionAvailable and tests set that flag themselves.
    KesmoAudioProcessor::joinThread (processor->updateCheckThread);
    return processor;
}

void setParameter (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.setValueNotifyingHost (normalisedValue);
}

void click (juce::Button& button)
{
    // Flipping the state with sendNotification reaches button listeners, and so any parameter
    // attachment, as a mouse click would.
    button.setToggleState (! button.getToggleState(), juce::sendNotification);
}

GestureRecorder::GestureRecorder (juce::AudioProcessor& processorToWatch)
    : processor (processorToWatch)
{
    // Listens to every parameter; the destructor removes the same listeners, so the recorder must
    // not outlive the processor.
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

GestureRecorder::~GestureRecorder()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

juce::String GestureRecorder::idOf (int parameterIndex) const
{
    auto* parameter = processor.getParameters()[parameterIndex];

    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        return withId->paramID;

    return "#" + juce::String (parameterIndex);
}

void GestureRecorder::parameterValueChanged (int parameterIndex, float newValue)
{
    const auto isSwitch = dynamic_cast<juce::AudioParameterBool*> (processor.getParameters()[parameterIndex]) != nullptr;
    // Switches record 0 or 1; other parameters record three decimals, so 0.25 reads "0.250".
    const auto valueText = isSwitch ? juce::String (juce::roundToInt (newValue)) : juce::String (newValue, 3);

    // A change to the parameter with an open gesture turns its last entry, for example "dbX", into
    // "dbX=1". Any other change is logged on its own with a leading "~".
    if (openGesture == parameterIndex)
        events.getReference (events.size() - 1) << "=" << valueText;
    else
        events.add ("~" + idOf (parameterIndex) + "=" + valueText);
}

void GestureRecorder::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (gestureIsStarting)
    {
        // A gesture starting while another is open adds "!nested" before the new parameter's ID.
        if (openGesture != -1)
            events.add ("!nested");

        events.add (idOf (parameterIndex));
        openGesture = parameterIndex;
        return;
    }

    // An end that does not match the open gesture adds "!end:" plus the ID. Either way no gesture
    // is left open afterwards.
    if (openGesture != parameterIndex)
        events.add ("!end:" + idOf (parameterIndex));

    openGesture = -1;
}

ScopedEnvironment::ScopedEnvironment (const juce::String& initialLanguage)
    : language (initialLanguage)
    , previous (editorEnvironment())
{
    // The lambdas capture this, so the object must outlive every editor that calls them.
    // EditorFixture declares it first, so it is destroyed last.
    editorEnvironment().getDisplayLanguage = [this]
    { return language; };
    editorEnvironment().launchInBrowser = [this] (const juce::URL& address)
    { launched.add (address.toString (true)); };
}

ScopedEnvironment::~ScopedEnvironment()
{
    editorEnvironment() = previous;
}

EditorFixture::EditorFixture()
{
    recreateEditor();
}

EditorFixture::~EditorFixture()
{
    // The editor goes first, then the messages its teardown posted are delivered while the
    // processor still exists.
    editor.reset();
    dispatchPendingMessages();
}

void EditorFixture::recreateEditor()
{
    editor.reset();
    editor = std::make_unique<KesmoAudioProcessorEditor> (*processor);
    // Building the editor starts its timer; stopping it here leaves tick() as the only source of
    // ticks in the tests.
    editor->stopTimer();
    showEditor();
}

void EditorFixture::showEditor()
{
    editor->setVisible (true);
    // A desktop window gives the editor a peer, so isShowing is true; hidden-editor tests depend
    // on this.
    editor->addToDesktop (0);
}

void EditorFixture::ticks (int count)
{
    for (int i = 0; i < count; ++i)
        tick();
}

juce::ToggleButton& EditorFixture::button (const juce::String& name)
{
    auto* found = findControl<juce::ToggleButton> (*editor, name);

    // Throwing fails the test with the control's name instead of dereferencing a null pointer.
    if (found == nullptr)
        throw std::runtime_error ("no toggle button named " + name.toStdString());

    return *found;
}

juce::Slider& EditorFixture::slider (const juce::String& name)
{
    auto* found = findControl<juce::Slider> (*editor, name);

    if (found == nullptr)
        throw std::runtime_error ("no slider named " + name.toStdString());

    return *found;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes never match. Otherwise every pixel's ARGB value must be equal.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (first.getPixelColour (x, y).getARGB() != second.getPixelColour (x, y).getARGB())
                return false;

    return true;
}
} // namespace kesmo::test
