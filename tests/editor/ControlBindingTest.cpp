/*
 * Tests how the editor's buttons and sliders write processor parameters. A GestureRecorder
 * captures each write as a gesture. In the expected strings each entry is one gesture: a parameter
 * ID followed by every value it took during that gesture, so a bare ID is a gesture whose value
 * did not change. The group rules (stops, half and double, left and right delay notes with link)
 * write several parameters, each in its own gesture. tick() mirrors parameter values into the
 * buttons, so cases differ by whether a host change came before or after the tick. Sliders are
 * driven with hand-built mouse events.
 */
#include "EditorTestSupport.h"

using namespace kesmo::test;

namespace
{
// Uses the main mouse source, with the target as both event component and originator, one
// timestamp for the event and the press, and a click count of 1. dragged tells the slider whether
// the mouse has moved.
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition, juce::ModifierKeys modifiers, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             downPosition,
             now,
             1,
             dragged };
}

/** Presses the left button at a point, moves it by the given vertical steps and lets go. */
void drag (juce::Slider& slider, juce::Point<float> start, std::initializer_list<float> verticalMoves, juce::ModifierKeys extra = {})
{
    // The left-button flag is on for the press and the drags, while the release gets only the
    // extra modifiers because the button is up by then.
    const auto mods = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
    slider.mouseDown (mouseEvent (slider, start, start, mods, false));

    auto position = start;
    for (auto move : verticalMoves)
    {
        position.y += move;
        slider.mouseDrag (mouseEvent (slider, position, start, mods, true));
    }

    // The release counts as a drag only when at least one move happened.
    slider.mouseUp (mouseEvent (slider, position, start, extra, verticalMoves.size() > 0));
}

// Writes each parameter's default value so every table case starts from the same state.
void resetToDefaults (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValue (parameter->getDefaultValue());
}
} // namespace

// With link on, the clicked note's side is written first (clicked note, then the rest), then the
// partner side. L2 goes to 1 and L3 drops from 1 to 0. R2 goes to 1 and R4 drops from 1 to 0,
// which gives eight gestures.
TEST_F (EditorFixture, AClickOnTheLeftEighthWithLinkOnReachesTheHostAsEightGestures)
{
    setParameter (*processor->delayLinkParam, 1.0f);
    tick();

    GestureRecorder recorder (*processor);
    button ("1/8 (L)").triggerClick();
    dispatchPendingMessages();

    EXPECT_EQ (recorder.text(), "dbDelayL2=1 dbDelayL1 dbDelayL3=0 dbDelayL4 dbDelayR2=1 dbDelayR1 dbDelayR3 dbDelayR4=0");
    EXPECT_TRUE (button ("1/8 (L)").getToggleState());
    EXPECT_TRUE (button ("1/8 (R)").getToggleState());
}

TEST_F (EditorFixture, EveryGroupRuleWritesItsParametersInOrderEachInItsOwnGesture)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::AudioProcessorParameter*, float>> before;    // mirrored by a tick
        std::vector<std::pair<juce::AudioProcessorParameter*, float>> afterTick; // host changes the tick has not shown yet
        const char* clicked;
        const char* expected;
        // Toggle states expected straight after the click, with no tick in between.
        std::vector<std::pair<const char*, bool>> shownAfter;
    };

    auto& p = *processor;
    const Case cases[] = {
        { "plain switch", {}, {}, "Enable", "dbEnable=0", { { "Enable", false } } },
        { "plain switch writes the button's state over a newer host value", {}, { { p.delayRevParam, 1.0f } }, "Delay REV", "dbDelayRev", {} },
        { "stop with none on starts it", {}, {}, "1/4stop", "dbStop1_4=1 dbStop1_8 dbStop1_2", {} },
        { "stop that is on releases it", { { p.stop1_4Param, 1.0f } }, {}, "1/4stop", "dbStop1_4=0 dbStop1_8 dbStop1_2", {} },
        { "another stop on releases all", { { p.stop1_8Param, 1.0f } }, {}, "1/4stop", "dbStop1_4 dbStop1_8=0 dbStop1_2", {} },
        { "the stops read the parameters, not the buttons", {}, { { p.stop1_2Param, 1.0f } }, "1/8stop", "dbStop1_8 dbStop1_4 dbStop1_2=0", {} },
        { "Half on while Double is on", { { p.delayDoubleParam, 1.0f } }, {}, "Delay 1/2", "dbDelayDouble=0 dbDelayHalf=1", {} },
        { "Double on while Half is on", { { p.delayHalfParam, 1.0f } }, {}, "Delay x2", "dbDelayHalf=0 dbDelayDouble=1", {} },
        { "Half off writes Double off too", { { p.delayHalfParam, 1.0f } }, {}, "Delay 1/2", "dbDelayDouble dbDelayHalf=0", {} },
        { "Double off writes Half off too", { { p.delayDoubleParam, 1.0f } }, {}, "Delay x2", "dbDelayHalf dbDelayDouble=0", {} },
        { "link on copies the left buttons, not the left parameters", {}, { { p.delayL2Param, 1.0f } }, "Delay Link", "dbDelayLink=1 dbDelayR1 dbDelayR2 dbDelayR3=1 dbDelayR4=0", {} },
        { "link off writes only itself", { { p.delayLinkParam, 1.0f } }, {}, "Delay Link", "dbDelayLink=0", { { "Dotted 1/8 (R)", false }, { "1/4 (R)", true } } },
        { "note click, link off, never touches the other side", {}, {}, "1/16 (R)", "dbDelayR1=1 dbDelayR2 dbDelayR3 dbDelayR4=0", { { "1/16 (R)", true } } },
        { "note click, link on, pairs the partner", { { p.delayLinkParam, 1.0f } }, {}, "1/16 (R)", "dbDelayR1=1 dbDelayR2 dbDelayR3 dbDelayR4=0 dbDelayL1=1 dbDelayL2 dbDelayL3=0 dbDelayL4", { { "1/16 (L)", true }, { "1/16 (R)", true } } },
        { "note click, link on, partner already on", { { p.delayLinkParam, 1.0f } }, {}, "1/4 (L)", "dbDelayL4=1 dbDelayL1 dbDelayL2 dbDelayL3=0", {} },
        { "note already on, link off: rewritten, shown off until the next tick", {}, {}, "Dotted 1/8 (L)", "dbDelayL3 dbDelayL1 dbDelayL2 dbDelayL4", { { "Dotted 1/8 (L)", false } } },
        { "note already on, link on: the partner switches it back on, nested",
          { { p.delayLinkParam, 1.0f } },
          {},
          "Dotted 1/8 (L)",
          "dbDelayL3 dbDelayL1 dbDelayL2 dbDelayL4 dbDelayR3=1 dbDelayR1 dbDelayR2 dbDelayR4=0 dbDelayL3 dbDelayL1 dbDelayL2 dbDelayL4",
          { { "Dotted 1/8 (L)", true }, { "Dotted 1/8 (R)", true } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        resetToDefaults (*processor);

        for (const auto& [parameter, value] : c.before)
            parameter->setValue (value);

        // The ordering matters. Values in before are shown by this tick, while those in afterTick
        // reach only the parameters. For example, 1/2stop set after the tick is still released by
        // a click on 1/8stop, which shows that the stops read the parameters.
        tick();

        for (const auto& [parameter, value] : c.afterTick)
            parameter->setValue (value);

        GestureRecorder recorder (*processor);
        click (button (c.clicked));
        EXPECT_EQ (recorder.text(), c.expected);

        for (const auto& [name, on] : c.shownAfter)
            EXPECT_EQ (button (name).getToggleState(), on) << name;
    }
}

// The logo and the badge only open windows. The recorder must stay empty, while a window must
// still exist.
TEST_F (EditorFixture, TheLogoAndTheBadgeWriteNoParameter)
{
    GestureRecorder recorder (*processor);
    editor->buttonClicked (&access().aboutButton());
    editor->buttonClicked (&access().updateNoticeButton());
    EXPECT_EQ (recorder.text(), "");
    EXPECT_NE (access().aboutWindow(), nullptr);
}

// Slider lookups ignore button names and button lookups ignore slider names. Matching is
// case-sensitive ("enable" is not "Enable"). A component outside the editor still resolves by its
// name.
TEST_F (EditorFixture, LookupsTakeTheFirstEqualNameAndOnlyOfTheirKind)
{
    juce::Slider sliderNamedLikeASwitch;
    sliderNamedLikeASwitch.setName ("Enable");
    juce::ToggleButton buttonNamedLikeALevel;
    buttonNamedLikeALevel.setName ("Delay Level");
    juce::ToggleButton unknownButton;
    unknownButton.setName ("enable");
    juce::Slider filterNamed;
    filterNamed.setName ("Filter Level");

    EXPECT_EQ (editor->findFloatParameterForSlider (sliderNamedLikeASwitch), nullptr);
    EXPECT_EQ (editor->findBoolParameterForButton (buttonNamedLikeALevel), nullptr);
    EXPECT_EQ (editor->findBoolParameterForButton (unknownButton), nullptr);
    EXPECT_EQ (editor->findFloatParameterForSlider (filterNamed), processor->filterParam);
    EXPECT_EQ (editor->findBoolParameterForButton (button ("1/8 (R)")), processor->delayR2Param);

    // A slider that is not one of the editor's three writes nothing, even with a parameter's name.
    GestureRecorder recorder (*processor);
    filterNamed.setValue (0.9, juce::dontSendNotification);
    // sliderValueChanged acts only for the editor's own sliders. Nothing is recorded, and the
    // filter keeps its 0.5.
    editor->sliderValueChanged (&filterNamed);
    EXPECT_EQ (recorder.text(), "");
    EXPECT_EQ (processor->filterParam->get(), 0.5f);
}

// A press with no movement still opens and closes a gesture, which is recorded as the bare
// "dbFilter".
TEST_F (EditorFixture, ASliderPressWithoutMovementSendsOnlyTheGesture)
{
    tick();
    GestureRecorder recorder (*processor);

    // On the track well below the knob, which stands at the middle: the value stays.
    drag (slider ("Filter Level"), { 39.0f, 270.0f }, {});
    EXPECT_EQ (recorder.text(), "dbFilter");
    EXPECT_EQ (processor->filterParam->get(), 0.5f);
}

// Both drags cover 200 pixels per full range. In the first, from 0: up 100 px gives 0.500, another
// 100 px gives 1.000, and the last 50 px stays clamped, so no third value is recorded. In the
// second, from 1.0: down 40 px gives 0.800, and down 160 px gives 0.000.
TEST_F (EditorFixture, ADragOf200PixelsCoversTheWholeRangeInOneGesture)
{
    tick();
    GestureRecorder recorder (*processor);

    // Anywhere on the track: the value moves with the mouse, not to it.
    drag (slider ("Delay Level"), { 39.0f, 280.0f }, { -100.0f, -100.0f, -50.0f });
    EXPECT_EQ (recorder.text(), "dbDelay=0.500=1.000");
    EXPECT_EQ (processor->delayParam->get(), 1.0f);

    recorder.clear();
    tick();
    drag (slider ("Delay Level"), { 39.0f, 20.0f }, { 40.0f, 160.0f });
    EXPECT_EQ (recorder.text(), "dbDelay=0.800=0.000");
    EXPECT_EQ (processor->delayParam->get(), 0.0f);
}

// The values are first moved away from the ones each slider returns to. The filter then goes back
// to 0.5, and distortion and delay go back to 0, each in one gesture.
TEST_F (EditorFixture, DoubleClickAndAltClickSetTheSlidersStartingValues)
{
    setParameter (*processor->distortionParam, 0.7f);
    setParameter (*processor->filterParam, 0.2f);
    setParameter (*processor->delayParam, 0.4f);
    tick();

    GestureRecorder recorder (*processor);
    auto& filter = slider ("Filter Level");
    const juce::Point<float> point{ 39.0f, 100.0f };
    filter.mouseDoubleClick (mouseEvent (filter, point, point, juce::ModifierKeys::leftButtonModifier, false));
    EXPECT_EQ (recorder.text(), "dbFilter=0.500");

    recorder.clear();
    // An alt-click is a press and release with no movement and the alt modifier held.
    drag (slider ("Distortion Level"), point, {}, juce::ModifierKeys::altModifier);
    EXPECT_EQ (recorder.text(), "dbDistortion=0.000");

    recorder.clear();
    auto& delay = slider ("Delay Level");
    delay.mouseDoubleClick (mouseEvent (delay, point, point, juce::ModifierKeys::leftButtonModifier, false));
    EXPECT_EQ (recorder.text(), "dbDelay=0.000");

    EXPECT_EQ (processor->distortionParam->get(), 0.0f);
    EXPECT_EQ (processor->filterParam->get(), 0.5f);
    EXPECT_EQ (processor->delayParam->get(), 0.0f);
}
