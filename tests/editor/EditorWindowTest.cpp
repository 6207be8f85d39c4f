/*
 * Checks what building and destroying the editor produce. It covers every control's kind, starting
 * state, bounds and child order against expectedControls, the fixed size, the starting histories,
 * images and roller state, and the timer interval. It also covers slider double-click values, the
 * typeface chosen by display language, a single warning for an unknown switch parameter, and
 * repeated opening and closing while another thread runs processBlock. Most tests use
 * EditorFixture; the last three build their own processor and editor.
 */
#include "EditorTestSupport.h"

#include <atomic>
#include <thread>

using namespace kesmo::test;

namespace
{
// One expected control: its component name, whether it is a slider or a toggle button, the toggle
// state the editor must build it with, and its bounds.
struct ExpectedControl
{
    const char* name;
    bool isSlider;
    bool onAtConstruction;
    juce::Rectangle<int> bounds;
};

// Host order of the parameters; the bounds are the fixed layout.
const ExpectedControl expectedControls[] = {
    { "Enable", false, true, { 22, 18, 44, 44 } },
    { "1/8stop", false, false, { 84, 0, 140, 83 } },
    { "1/4stop", false, false, { 224, 0, 142, 83 } },
    { "1/2stop", false, false, { 366, 0, 123, 83 } },
    { "Distortion Enable", false, true, { 29, 112, 60, 48 } },
    { "Distortion Level", true, false, { 111, 105, 78, 290 } },
    { "Distortion Mode", false, false, { 58, 425, 510, 69 } },
    { "Filter Enable", false, true, { 340, 112, 60, 48 } },
    { "Filter Level", true, false, { 421, 105, 78, 290 } },
    { "HPF DelayLink", false, true, { 548, 156, 40, 39 } },
    { "LPF DelayLink", false, true, { 548, 296, 40, 39 } },
    { "Delay Enable", false, true, { 650, 112, 60, 48 } },
    { "Delay Level", true, false, { 774, 105, 78, 290 } },
    { "Delay 1/2", false, true, { 636, 415, 48, 40 } },
    { "Delay x2", false, true, { 636, 457, 48, 40 } },
    { "Delay Link", false, true, { 692, 435, 48, 40 } },
    { "Delay REV", false, true, { 654, 336, 50, 45 } },
    { "1/16 (L)", false, true, { 742, 415, 48, 40 } },
    { "1/8 (L)", false, true, { 792, 415, 48, 40 } },
    { "Dotted 1/8 (L)", false, true, { 842, 415, 48, 40 } },
    { "1/4 (L)", false, true, { 892, 415, 48, 40 } },
    { "1/16 (R)", false, true, { 742, 457, 48, 40 } },
    { "1/8 (R)", false, true, { 792, 457, 48, 40 } },
    { "Dotted 1/8 (R)", false, true, { 842, 457, 48, 40 } },
    { "1/4 (R)", false, true, { 892, 457, 48, 40 } },
};

/** The parameter set with one switch and one level that the editor has no control for. */
struct ProcessorWithExtraParameters : public KesmoAudioProcessor
{
    // The two extra parameters come after every base parameter; the editor builds no control for
    // either, and only the switch produces a warning.
    ProcessorWithExtraParameters()
        : KesmoAudioProcessor (refusedUpdateCheck())
    {
        addParameter (new juce::AudioParameterBool (juce::ParameterID{ "dbExtraSwitch", 0 }, "Extra Switch", false));
        addParameter (new juce::AudioParameterFloat (juce::ParameterID{ "dbExtraLevel", 0 }, "Extra Level", 0.0f, 1.0f, 0.0f));
    }
};

// Keeps the desktop's alert windows whose component name equals title.
std::vector<juce::AlertWindow*> alertWindowsTitled (const juce::String& title)
{
    auto windows = alertWindowsOnDesktop();
    windows.erase (std::remove_if (windows.begin(), windows.end(), [&] (auto* w)
                                   { return w->getName() != title; }),
                   windows.end());
    return windows;
}
} // namespace

TEST_F (EditorFixture, ConstructionBuildsEveryControlInItsStartingStateAndPlace)
{
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 512);

    std::vector<juce::Component*> controlsInChildOrder;

    for (const auto& expected : expectedControls)
    {
        SCOPED_TRACE (expected.name);

        if (expected.isSlider)
        {
            auto& control = slider (expected.name);
            // Every slider starts at 0 here, whatever its double-click value.
            EXPECT_EQ (control.getValue(), 0.0);
            EXPECT_EQ (control.getSliderStyle(), juce::Slider::LinearVertical);
            EXPECT_EQ (control.getMouseDragSensitivity(), 200);
            EXPECT_FALSE (control.getSliderSnapsToMousePosition());
            EXPECT_EQ (control.getTextBoxPosition(), juce::Slider::NoTextBox);
            EXPECT_EQ (control.getBounds(), expected.bounds);
            controlsInChildOrder.push_back (&control);
        }
        else
        {
            auto& control = button (expected.name);
            EXPECT_EQ (control.getToggleState(), expected.onAtConstruction);
            EXPECT_FALSE (control.getWantsKeyboardFocus());
            EXPECT_EQ (control.getBounds(), expected.bounds);
            controlsInChildOrder.push_back (&control);
        }
    }

    // Children are added in host order, then the logo and the badge.
    ASSERT_EQ (editor->getNumChildComponents(), 27);
    // The 25 controls fill child slots 0 to 24 in table order; the logo and badge are checked at
    // 25 and 26 below.
    for (size_t i = 0; i < controlsInChildOrder.size(); ++i)
        EXPECT_EQ (editor->getChildComponent (static_cast<int> (i)), controlsInChildOrder[i]);

    auto state = access();
    EXPECT_EQ (state.aboutButton().getBounds(), juce::Rectangle<int> (730, 2, 206, 83));
    EXPECT_FALSE (state.aboutButton().getWantsKeyboardFocus());
    EXPECT_EQ (state.updateNoticeButton().getBounds(), juce::Rectangle<int> (930, 6, 24, 24));
    EXPECT_FALSE (state.updateNoticeButton().isVisible());
    EXPECT_EQ (editor->getChildComponent (25), &state.aboutButton());
    EXPECT_EQ (editor->getChildComponent (26), &state.updateNoticeButton());

    // Both histories start at the centre value 0.5 in all 200 slots.
    for (auto value : state.levelHistory())
        EXPECT_EQ (value, 0.5);
    for (auto value : state.barHistory())
        EXPECT_EQ (value, 0.5);

    EXPECT_EQ (state.waveformImage().getFormat(), juce::Image::ARGB);
    EXPECT_EQ (state.waveformImage().getBounds(), juce::Rectangle<int> (0, 0, 506, 60));
    EXPECT_EQ (state.rollerImage().getBounds(), juce::Rectangle<int> (0, 0, 405, 83));
    EXPECT_TRUE (samePixels (state.rollerImage(), kesmo::pictures::rollerFrame1Image()));
    EXPECT_EQ (state.tickCount(), 0);
    EXPECT_EQ (state.barCounter(), 0);
    EXPECT_FALSE (state.rollerFrameToggle());
    // Enable is on by default, so the roller starts at -5, the value the roller table test counts
    // from.
    EXPECT_EQ (state.rollerInterval(), -5.0f);
}

TEST_F (EditorFixture, ConstructionWritesNoParameterAndStartsTheTimerAt50Milliseconds)
{
    GestureRecorder recorder (*processor);
    // Rebuilt with the recorder already listening and without the fixture's stopTimer, so both the
    // running timer and any parameter write during construction would show.
    editor.reset();
    editor = std::make_unique<KesmoAudioProcessorEditor> (*processor);

    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 50);
    EXPECT_EQ (recorder.text(), "");
}

TEST_F (EditorFixture, RollerIntervalFollowsEnableAtConstruction)
{
    // The roller's starting interval is fixed at construction: 5 when disabled, -5 when enabled.
    setParameter (*processor->enableParam, 0.0f);
    recreateEditor();
    EXPECT_EQ (access().rollerInterval(), 5.0f);

    setParameter (*processor->enableParam, 1.0f);
    recreateEditor();
    EXPECT_EQ (access().rollerInterval(), -5.0f);
}

TEST_F (EditorFixture, SliderDoubleClickValuesFollowTheirTable)
{
    EXPECT_EQ (slider ("Distortion Level").getDoubleClickReturnValue(), 0.0);
    // Only Filter Level returns to 0.5 on double-click; the other two return to 0.
    EXPECT_EQ (slider ("Filter Level").getDoubleClickReturnValue(), 0.5);
    EXPECT_EQ (slider ("Delay Level").getDoubleClickReturnValue(), 0.0);

    for (const auto* name : { "Distortion Level", "Filter Level", "Delay Level" })
        EXPECT_TRUE (slider (name).isDoubleClickReturnEnabled()) << name;
}

TEST (EditorTypeface, FollowsTheDisplayLanguagePrefixCaseSensitively)
{
    // Matching is by prefix and case-sensitive: "ja" alone matches but "JA-JP" does not. Languages
    // without a rule, and the empty string, give an empty typeface name.
    const std::pair<const char*, const char*> cases[] = {
        { "ja-JP", "Meiryo UI" },
        { "ja", "Meiryo UI" },
        { "zh-CN", "Microsoft YaHei UI" },
        { "zh-TW", "Microsoft YaHei UI" },
        { "en-US", "" },
        { "ko-KR", "" },
        { "", "" },
        { "JA-JP", "" },
    };

    for (const auto& [language, typeface] : cases)
        EXPECT_EQ (kesmo::typefaceForDisplayLanguage (language), juce::String (typeface)) << language;
}

TEST (EditorParamError, AnUnknownSwitchShowsOneWarningAndEveryKnownControlIsStillBuilt)
{
    ScopedEnvironment environment;
    ProcessorWithExtraParameters processor;

    {
        KesmoAudioProcessorEditor editor (processor);
        editor.stopTimer();
        // The warning only appears once queued messages are delivered.
        dispatchPendingMessages();

        const auto warnings = alertWindowsTitled ("ParamError");
        ASSERT_EQ (warnings.size(), 1u);
        // The description names the switch's parameter ID; the extra level parameter gets no
        // warning of its own.
        EXPECT_EQ (warnings[0]->getDescription(), "ParamError. paramID : dbExtraSwitch");
        ASSERT_EQ (warnings[0]->getNumButtons(), 1);
        EXPECT_EQ (warnings[0]->getButton (0)->getButtonText(), "OK");

        EXPECT_EQ (editor.getNumChildComponents(), 27);
        for (const auto& expected : expectedControls)
            EXPECT_NE (findControl<juce::Component> (editor, expected.name), nullptr) << expected.name;

        // Neither extra parameter gets a control, so the child count stays at 27.
        EXPECT_EQ (findControl<juce::Component> (editor, "Extra Switch"), nullptr);
        EXPECT_EQ (findControl<juce::Component> (editor, "Extra Level"), nullptr);

        // Closing the warning and draining the queue removes it, so no alert window is left once
        // the editor's scope ends.
        warnings[0]->exitModalState (0);
        dispatchPendingMessages();
    }

    EXPECT_TRUE (alertWindowsOnDesktop().empty());
}

TEST (EditorTeardown, OpensAndClosesRepeatedlyWhileAnotherThreadProcesses)
{
    ScopedEnvironment environment;
    KesmoAudioProcessor processor (refusedUpdateCheck());
    // Two channels, 48 kHz and 256-sample blocks, matching the buffer the audio thread fills.
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    // Processes sine blocks without pause until running is cleared, counting each block, while the
    // main thread opens and closes editors.
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 256);
                           juce::MidiBuffer midi;

                           while (running.load())
                           {
                               for (int channel = 0; channel < 2; ++channel)
                                   for (int i = 0; i < 256; ++i)
                                       buffer.setSample (channel, i, 0.5f * std::sin (0.05f * static_cast<float> (i + channel)));

                               processor.processBlock (buffer, midi);
                               blocks.fetch_add (1);
                           } });

    for (int round = 0; round < 20; ++round)
    {
        // Each round creates the editor through the processor, ticks it five times, renders it and
        // drains the queue before destroying it.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<KesmoAudioProcessorEditor*> (editor.get()), nullptr);
        editor->setVisible (true);
        editor->addToDesktop (0);

        auto& kesmoEditor = static_cast<KesmoAudioProcessorEditor&> (*editor);
        for (int i = 0; i < 5; ++i)
            kesmoEditor.timerCallback();

        editor->createComponentSnapshot (editor->getLocalBounds());
        dispatchPendingMessages();
        editor.reset();
        // After each destruction the processor must no longer report an active editor.
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    // The loop is stopped and the thread joined before releaseResources, so processBlock is no
    // longer running when resources are released.
    running.store (false);
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    processor.releaseResources();
}
