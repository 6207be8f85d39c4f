#pragma once

#include "editor/EditorEnvironment.h"
#include "editor/KesmoAudioProcessorEditor.h"
#include "processor/KesmoAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** Reaches the editor's private state for the tests; named as a friend by the editor. */
struct KesmoEditorTestAccess
{
    KesmoAudioProcessorEditor& editor;

    const std::array<double, 200>& levelHistory() const { return editor.levelHistory; }
    const std::array<double, 200>& barHistory() const { return editor.barHistory; }
    int barCounter() const { return editor.barCounter; }
    const juce::Image& waveformImage() const { return editor.waveformImage; }
    const juce::Image& rollerImage() const { return editor.rollerImage; }
    bool rollerFrameToggle() const { return editor.rollerFrameToggle; }
    int tickCount() const { return editor.tickCount; }
    int lastRollerTick() const { return editor.lastRollerTick; }
    float rollerInterval() const { return editor.rollerInterval; }
    juce::ImageButton& aboutButton() const { return editor.aboutButton; }
    juce::ImageButton& updateNoticeButton() const { return editor.updateNoticeButton; }
    juce::AlertWindow* aboutWindow() const { return editor.aboutWindow.get(); }
    juce::AlertWindow* updatePromptWindow() const { return editor.updatePromptWindow.get(); }
};

namespace kesmo::test
{
/** Delivers every message already posted to the message thread. */
void dispatchPendingMessages();

/** The child control whose component name is given, or nullptr. */
template <typename ControlType>
ControlType* findControl (juce::Component& editor, const juce::String& name)
{
    for (auto* child : editor.getChildren())
        if (child->getName() == name)
            return dynamic_cast<ControlType*> (child);

    return nullptr;
}

/** Every AlertWindow on the desktop right now. */
std::vector<juce::AlertWindow*> alertWindowsOnDesktop();

/** Sets a parameter as a host would. */
void setParameter (juce::AudioProcessorParameter& parameter, float normalisedValue);

/** Clicks a toggle button the way a mouse click does: flip it with notification. */
void click (juce::Button& button);

/**
    Records, as a host would see them, the gestures and value changes of every
    parameter: a gesture reads "dbX" when its value did not change and
    "dbX=1" when it did; a value change outside any gesture reads "~dbX=1".
*/
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (juce::AudioProcessor& processor);
    ~GestureRecorder() override;

    /** Everything recorded so far, separated by blanks. */
    juce::String text() const { return events.joinIntoString (" "); }
    /** Forgets everything recorded so far. */
    void clear() { events.clear(); }

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::String idOf (int parameterIndex) const;

    juce::AudioProcessor& processor;
    juce::StringArray events;
    int openGesture = -1;
};

/** Replaces the editor's display language and browser for one test; records the launched addresses. */
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment (const juce::String& language = "en-US");
    ~ScopedEnvironment();

    /** Changes the display language the editor reads from now on. */
    void setLanguage (const juce::String& newLanguage) { language = newLanguage; }
    /** The addresses handed to the browser, in order. */
    const juce::StringArray& launchedAddresses() const { return launched; }

private:
    juce::String language;
    juce::StringArray launched;
    EditorEnvironment previous;
};

/** Settings under which a processor's update check is refused at once, on this machine. */
UpdateCheckSettings refusedUpdateCheck();

/** A processor whose update check has already ended without finding anything, so that the tests own its flag. */
std::unique_ptr<KesmoAudioProcessor> makeQuietProcessor();

/** A processor and its editor, showing on the desktop, with the real timer stopped so that the tests drive every tick. */
struct EditorFixture : public ::testing::Test
{
    EditorFixture();
    ~EditorFixture() override;

    /** Puts the editor in a window of its own so that it counts as showing. */
    void showEditor();
    /** Builds and shows a new editor in place of the current one. */
    void recreateEditor();
    /** One timer tick. */
    void tick() { editor->timerCallback(); }
    /** A number of timer ticks. */
    void ticks (int count);

    juce::ToggleButton& button (const juce::String& name);
    juce::Slider& slider (const juce::String& name);
    KesmoEditorTestAccess access() { return { *editor }; }

    ScopedEnvironment environment;
    std::unique_ptr<KesmoAudioProcessor> processor = makeQuietProcessor();
    std::unique_ptr<KesmoAudioProcessorEditor> editor;
};

/** True when the two images hold the same pixels. */
bool samePixels (const juce::Image& a, const juce::Image& b);
} // namespace kesmo::test
