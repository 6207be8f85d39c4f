/*
 * Loads the built plug-in as a VST3 and as a VST2 module and checks what a host sees: parameter
 * names, defaults, order and IDs, plug-in properties, supported bus layouts, and processing of a
 * sine in both precisions. VST3-only behaviour, such as the extra bypass parameter, default values
 * and mono layouts, is checked only for that format.
 */
#include "PluginHostFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct ExpectedParameter
{
    const char* name;
    float defaultValue;
};

// Entries are in host index order, and ParametersInHostOrder compares entry i with parameter i, so
// reordering either side breaks it.
constexpr ExpectedParameter expectedParameters[] = {
    { "Enable", 1.0f }, { "1/8stop", 0.0f }, { "1/4stop", 0.0f }, { "1/2stop", 0.0f },
    { "Distortion Enable", 1.0f }, { "Distortion Level", 0.0f }, { "Distortion Mode", 0.0f },
    { "Filter Enable", 1.0f }, { "Filter Level", 0.5f }, { "HPF DelayLink", 0.0f },
    { "LPF DelayLink", 0.0f }, { "Delay Enable", 1.0f }, { "Delay Level", 0.0f },
    { "Delay 1/2", 0.0f }, { "Delay x2", 0.0f }, { "Delay Link", 0.0f }, { "Delay REV", 0.0f },
    { "1/16 (L)", 0.0f }, { "1/8 (L)", 0.0f }, { "Dotted 1/8 (L)", 1.0f }, { "1/4 (L)", 0.0f },
    { "1/16 (R)", 0.0f }, { "1/8 (R)", 0.0f }, { "Dotted 1/8 (R)", 0.0f }, { "1/4 (R)", 1.0f },
};

class HostConformance : public ::testing::TestWithParam<ModuleFormat>
{
};

// Feeds a 440 Hz sine of amplitude 0.5, sampled as at 48 kHz, into both channels of one 512-frame
// block. Its input energy is about 2 × 512 × 0.125 = 128, so the bound of 1 fails only if the
// output is all but silent.
template <typename Sample>
void expectProcessesSine (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<Sample> buffer (2, 512);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto s = static_cast<Sample> (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0));
        buffer.setSample (0, i, s);
        buffer.setSample (1, i, s);
    }

    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);

    Sample energy = 0;
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // ASSERT_TRUE returns only from this helper, so after a non-finite sample the calling
            // test goes on.
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
            energy += buffer.getSample (ch, i) * buffer.getSample (ch, i);
        }
    }
    EXPECT_GT (energy, Sample (1));
}
} // namespace

TEST_P (HostConformance, ParametersInHostOrder)
{
    auto plugin = loadKesmo (GetParam());
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    // Only the VST3 wrapper appends a bypass parameter after the plug-in's own 25.
    const int extra = GetParam() == ModuleFormat::vst3 ? 1 : 0;
    ASSERT_EQ (parameters.size(), 25 + extra);

    for (int i = 0; i < 25; ++i)
    {
        auto* parameter = parameters[i];
        EXPECT_EQ (parameter->getName (100), expectedParameters[i].name) << i;
        // VST2 has no notion of a default value; the fresh value shows it there.
        if (GetParam() == ModuleFormat::vst3)
        {
            EXPECT_FLOAT_EQ (parameter->getDefaultValue(), expectedParameters[i].defaultValue) << i;
        }
        // The value read right after loading must equal the default in both formats; for VST2 this
        // is the only default check.
        EXPECT_FLOAT_EQ (parameter->getValue(), expectedParameters[i].defaultValue) << i;

        // The VST3 IDs are the host indices, so automation moves between the two formats.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            EXPECT_EQ (hosted->getParameterID(), juce::String (i)) << i;
        }
    }

    if (extra == 1)
    {
        // Lower-cased so the check does not depend on how the wrapper capitalises the name.
        EXPECT_EQ (parameters[25]->getName (100).toLowerCase(), "bypass");
    }
}

// A VST3 host keeps its own copy of the value it sent, so the snapped value
// shows there only through the saved state; a VST2 host reads it back directly.
TEST (HostConformanceVst2, LevelSnapsToThousandths)
{
    auto plugin = loadKesmo (ModuleFormat::vst2);
    ASSERT_NE (plugin, nullptr);

    auto* level = plugin->getParameters()[5];
    level->setValueNotifyingHost (0.12345f);
    // 0.12345 is expected back as 0.123, the nearest thousandth.
    EXPECT_NEAR (level->getValue(), 0.123f, 1e-6f);
}

TEST_P (HostConformance, Properties)
{
    auto plugin = loadKesmo (GetParam());
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Kesmo");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    // JUCE's VST3 wrapper lists no programs for a single one; VST2 reports it.
    EXPECT_EQ (plugin->getNumPrograms(), GetParam() == ModuleFormat::vst3 ? 0 : 1);
    EXPECT_TRUE (plugin->supportsDoublePrecisionProcessing());
    EXPECT_TRUE (plugin->hasEditor());

    juce::PluginDescription description;
    plugin->fillInPluginDescription (description);
    EXPECT_EQ (description.manufacturerName, "BRASK-AUDIO");
    // Only the prefix is compared, so any version text after 1.1.8 still passes.
    EXPECT_TRUE (description.version.startsWith ("1.1.8")) << description.version;
    EXPECT_FALSE (description.isInstrument);
}

TEST_P (HostConformance, BusLayouts)
{
    auto plugin = loadKesmo (GetParam());
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    // A VST3 host can only ask the plug-in about a layout while it is inactive.
    plugin->releaseResources();

    auto layoutOf = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    using juce::AudioChannelSet;
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (AudioChannelSet::stereo(), AudioChannelSet::stereo())));
    // Mono-only and mismatched layouts are checked through VST3 only; for VST2 only stereo to
    // stereo is asked.
    if (GetParam() == ModuleFormat::vst3)
    {
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (AudioChannelSet::mono(), AudioChannelSet::mono())));
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (AudioChannelSet::mono(), AudioChannelSet::stereo())));
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (AudioChannelSet::stereo(), AudioChannelSet::mono())));
    }
}

TEST_P (HostConformance, ProcessesFloatAndDoubleBlocks)
{
    auto plugin = loadKesmo (GetParam());
    ASSERT_NE (plugin, nullptr);

    // The float pass uses the plug-in as loadKesmo returns it, with no prepareToPlay here.
    expectProcessesSine<float> (*plugin);

    // Precision is switched only while released, then the plug-in is prepared again before the
    // double block.
    plugin->releaseResources();
    plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    plugin->prepareToPlay (48000.0, 512);
    expectProcessesSine<double> (*plugin);
}

// Each test runs once per format, named by toString of its format.
INSTANTIATE_TEST_SUITE_P (Modules,
                          HostConformance,
                          ::testing::Values (ModuleFormat::vst3, ModuleFormat::vst2),
                          [] (const auto& testInfo) { return toString (testInfo.param); });
