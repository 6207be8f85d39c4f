/*
 * Checks the processor's parameter list against a table in host order: ids, names, indices and
 * version hints, plus the float range and default for levels and the bool default for switches.
 * Further tests check that the named members point at the same objects as the list positions, that
 * levels snap to thousandths with two-decimal text, the 0.5 threshold of isOn, and the state of a
 * freshly built processor.
 */
#include "processor/KesmoAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// isLevel chooses whether the entry must be an AudioParameterFloat or an AudioParameterBool;
// defaultValue is compared as the real value for levels and as the normalised 1 or 0 for switches.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    bool isLevel;
    float defaultValue;
};

// The host order, with the switches' defaults as 1 or 0.
constexpr ExpectedParameter expectedParameters[] = {
    { "dbEnable", "Enable", false, 1.0f },
    { "dbStop1_8", "1/8stop", false, 0.0f },
    { "dbStop1_4", "1/4stop", false, 0.0f },
    { "dbStop1_2", "1/2stop", false, 0.0f },
    { "dbDistortionEnable", "Distortion Enable", false, 1.0f },
    { "dbDistortion", "Distortion Level", true, 0.0f },
    { "dbDistortionMode", "Distortion Mode", false, 0.0f },
    { "dbFilterEnable", "Filter Enable", false, 1.0f },
    { "dbFilter", "Filter Level", true, 0.5f },
    { "dbHPDelayLink", "HPF DelayLink", false, 0.0f },
    { "dbLPDelayLink", "LPF DelayLink", false, 0.0f },
    { "dbDelayEnable", "Delay Enable", false, 1.0f },
    { "dbDelay", "Delay Level", true, 0.0f },
    { "dbDelayHalf", "Delay 1/2", false, 0.0f },
    { "dbDelayDouble", "Delay x2", false, 0.0f },
    { "dbDelayLink", "Delay Link", false, 0.0f },
    { "dbDelayRev", "Delay REV", false, 0.0f },
    { "dbDelayL1", "1/16 (L)", false, 0.0f },
    { "dbDelayL2", "1/8 (L)", false, 0.0f },
    { "dbDelayL3", "Dotted 1/8 (L)", false, 1.0f },
    { "dbDelayL4", "1/4 (L)", false, 0.0f },
    { "dbDelayR1", "1/16 (R)", false, 0.0f },
    { "dbDelayR2", "1/8 (R)", false, 0.0f },
    { "dbDelayR3", "Dotted 1/8 (R)", false, 0.0f },
    { "dbDelayR4", "1/4 (R)", false, 1.0f },
};
} // namespace

TEST (ParameterSet, TwentyFiveParametersInHostOrder)
{
    KesmoAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Asserting the count first keeps the loop's indexing of the 25-row table in bounds.
    ASSERT_EQ (parameters.size(), 25);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        // ASSERT_NE ends the test at a failed cast, before a null pointer would be dereferenced
        // below.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr) << i;
        EXPECT_EQ (withId->getParameterIndex(), i);
        EXPECT_EQ (withId->paramID, expected.id) << i;
        EXPECT_EQ (withId->getVersionHint(), 0) << i;
        // A maximum length of 100 is above every expected name's length, so the full name is
        // compared.
        EXPECT_EQ (withId->getName (100), expected.name) << i;

        if (expected.isLevel)
        {
            auto* level = dynamic_cast<juce::AudioParameterFloat*> (parameters[i]);
            ASSERT_NE (level, nullptr) << expected.id;
            // Exact equality holds because the defaults 0.0 and 0.5 are exactly representable.
            EXPECT_EQ (level->get(), expected.defaultValue) << expected.id;
            EXPECT_EQ (level->range.start, 0.0f);
            EXPECT_EQ (level->range.end, 1.0f);
            EXPECT_EQ (level->range.interval, 0.001f);
            EXPECT_EQ (level->range.skew, 1.0f);
        }
        else
        {
            auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameters[i]);
            ASSERT_NE (toggle, nullptr) << expected.id;
            EXPECT_EQ (toggle->get(), expected.defaultValue != 0.0f) << expected.id;
            // The default is read through the base class, which reports the normalised value.
            EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (toggle)->getDefaultValue(), expected.defaultValue) << expected.id;
        }
    }
}

TEST (ParameterSet, MembersPointAtTheirParameters)
{
    KesmoAudioProcessor p;
    // The array follows the host order, so a member bound to the wrong parameter shows up as a
    // mismatch at its index.
    const juce::AudioProcessorParameter* members[] = {
        p.enableParam, p.stop1_8Param, p.stop1_4Param, p.stop1_2Param, p.distortionEnableParam,
        p.distortionParam, p.distortionModeParam, p.filterEnableParam, p.filterParam, p.hpDelayLinkParam,
        p.lpDelayLinkParam, p.delayEnableParam, p.delayParam, p.delayHalfParam, p.delayDoubleParam,
        p.delayLinkParam, p.delayRevParam, p.delayL1Param, p.delayL2Param, p.delayL3Param,
        p.delayL4Param, p.delayR1Param, p.delayR2Param, p.delayR3Param, p.delayR4Param
    };

    for (int i = 0; i < 25; ++i)
        EXPECT_EQ (members[i], p.getParameters()[i]) << i;
}

TEST (ParameterSet, LevelsSnapToThousandthsAndKeepTwoDecimalText)
{
    KesmoAudioProcessor processor;
    // With a 0 to 1 range the normalised value equals the real one; 0.12345 snaps to 0.123, and
    // the text rounds it to "0.12".
    processor.distortionParam->setValueNotifyingHost (0.12345f);
    EXPECT_FLOAT_EQ (processor.distortionParam->get(), 0.123f);
    EXPECT_EQ (processor.distortionParam->getCurrentValueAsText(), "0.12");

    // 0.9996 snaps to the nearest thousandth, 1.000, the range's upper end.
    processor.filterParam->setValueNotifyingHost (0.9996f);
    EXPECT_FLOAT_EQ (processor.filterParam->get(), 1.0f);
}

TEST (ParameterSet, SwitchRuleCountsHalfAsOn)
{
    KesmoAudioProcessor processor;
    auto& toggle = *processor.delayRevParam;
    auto& asParameter = static_cast<juce::AudioProcessorParameter&> (toggle);

    struct Case
    {
        float value;
        bool on;
    };

    // Exactly 0.5 counts as on and 0.4999 as off; NaN must read as off.
    for (const auto& c : { Case { 0.5f, true }, Case { 0.4999f, false }, Case { 1.0f, true }, Case { 0.0f, false }, Case { std::numeric_limits<float>::quiet_NaN(), false } })
    {
        asParameter.setValue (c.value);
        EXPECT_EQ (KesmoAudioProcessor::isOn (toggle), c.on) << c.value;
    }
}

TEST (ParameterSet, FreshDisplayValues)
{
    KesmoAudioProcessor processor;
    // Every history entry starts at 0.5, the display midpoint that a zero sample maps to.
    for (size_t i = 0; i < processor.displayHistory.size(); ++i)
        EXPECT_EQ (processor.displayHistory[i], 0.5) << i;
    EXPECT_EQ (processor.stopFactor.load(), 0.0);
    EXPECT_EQ (processor.stopDisplayValue.load(), 0.0);
    EXPECT_FALSE (processor.newVersionAvailable.load());
}
