#include "../support/StressScenario.h"
#include "../support/WindowManagerAtoms.h"
#include "AudioThread.h"
#include "processor/KesmoAudioProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace juce::detail
{
// JUCE's own Linux message loop step, which its plug-in wrappers use the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
/** Runs the message loop for a while, so that the editor's timer ticks and paints happen. */
void pumpMessagesFor (std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

/** Opens the processor's editor in a window of its own, as a host does. */
std::unique_ptr<juce::AudioProcessorEditor> openEditor (KesmoAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setVisible (true);
    editor->addToDesktop (0);
    return editor;
}
} // namespace

// The editor's timer reads the display values that the audio thread writes and
// writes the parameters back into the controls, while automation arrives from
// the message thread; opening and closing it must not disturb the audio.
TEST (EditorWhileProcessing, OpensAndClosesTwiceInQuickSuccession)
{
    const WindowManagerAtoms atoms;
    if (! atoms.connected())
        GTEST_SKIP() << "needs a display (the test scripts run the tests under Xvfb)";

    KesmoAudioProcessor processor;
    stress::TempoPlayHead playHead (stress::workoutTempo);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (48000.0, 32);
    processor.prepareToPlay (48000.0, 32);
    stress::setParameter (processor, stress::delay, 1.0f);
    stress::setParameter (processor, stress::distortion, 1.0f);

    AudioThread<float> audio (processor, 32);

    for (int round = 0; round < 2; ++round)
    {
        auto editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        pumpMessagesFor (std::chrono::milliseconds (120));
        stress::setParameter (processor, stress::filter, round == 0 ? 0.1f : 0.9f);
        stress::setParameter (processor, stress::stop1_4, round == 0 ? 1.0f : 0.0f);
        pumpMessagesFor (std::chrono::milliseconds (120));
        editor.reset();

        // And again at once, before the closed window's messages have settled.
        editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        editor.reset();
        pumpMessagesFor (std::chrono::milliseconds (20));
    }

    audio.stopAndJoin();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_GT (audio.blocks, 10);
    EXPECT_EQ (audio.check.nonFinite, 0);
}
