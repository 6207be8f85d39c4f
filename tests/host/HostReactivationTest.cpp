#include "../support/ReferenceRender.h"
#include "PluginHostFixture.h"

#include <gtest/gtest.h>

// A host re-activates the built module mid-session, as it does after an
// engine restart or before an offline render; what it hears must be what the
// reference model of the audio path gives, bit for bit, before and after.

using refrender::Activation;

namespace
{
struct HostedCase
{
    ModuleFormat format;
    bool doublePrecision;
};

template <typename Sample>
refrender::Comparison renderHosted (ModuleFormat format, const refrender::Session& session)
{
    auto plugin = loadKesmo (format, session.sampleRate, session.blockSize);
    if (plugin == nullptr)
        return {};

    stress::TempoPlayHead playHead (session.tempo);
    plugin->setPlayHead (&playHead);

    // A host changes the layout and the precision only while the plug-in is inactive.
    plugin->releaseResources();
    const auto layout = session.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    EXPECT_TRUE (plugin->setBusesLayout ({ { layout }, { layout } })) << session.name;
    plugin->setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                   : juce::AudioProcessor::singlePrecision);

    auto* instance = plugin.get();
    const refrender::HostActions host {
        [instance] (double sampleRate, int blockSize)
        { instance->prepareToPlay (sampleRate, blockSize); },
        [instance]
        { instance->releaseResources(); },
    };

    return refrender::render<Sample> (*plugin, host, session);
}

void expectSameAsTheReference (HostedCase c, const refrender::Session& session)
{
    const auto result = c.doublePrecision ? renderHosted<double> (c.format, session) : renderHosted<float> (c.format, session);
    const auto entry = c.doublePrecision ? "double precision" : "single precision";
    EXPECT_GT (result.framesCompared, 0) << entry << ", " << session.name;
    EXPECT_TRUE (result.matched) << entry << ", " << result.describe();
    EXPECT_GT (result.peakAfterActivation, 0.1) << entry << ", " << session.name;
}

class HostReactivation : public ::testing::TestWithParam<HostedCase>
{
};
} // namespace

TEST_P (HostReactivation, StereoSessionAcrossAReleaseAndPrepareAtTheSameRate)
{
    expectSameAsTheReference (GetParam(), { "stereo", 48000.0, 512, 2, 160.0, refrender::everyStageAround (Activation::releaseAndPrepare, 0, 0) });
}

TEST_P (HostReactivation, TapeStopRunningAcrossAReleaseAndPrepareAtTheSameRate)
{
    expectSameAsTheReference (GetParam(), { "tape stop", 48000.0, 512, 2, 480.0, refrender::tapeStopAround (Activation::releaseAndPrepare, 0, 0) });
}

// JUCE's VST3 hosting passes a second prepareToPlay without a release on to
// the plug-in when the rate or the block size changes (its VST 2 hosting only
// after a release).
TEST (HostReactivationVst3, StereoSessionPreparedAgainWithoutAReleaseForAnotherBlockSize)
{
    for (const auto doublePrecision : { false, true })
        expectSameAsTheReference ({ ModuleFormat::vst3, doublePrecision }, { "stereo, no release", 48000.0, 512, 2, 160.0, refrender::everyStageAround (Activation::prepareAgain, 0, 256) });
}

// JUCE's VST 2 hosting keeps the module's stereo buses, so one channel in and out is a VST3 case.
TEST (HostReactivationVst3, MonoSessionsAcrossAReleaseAndPrepareAtTheSameRate)
{
    for (const auto doublePrecision : { false, true })
    {
        const HostedCase c { ModuleFormat::vst3, doublePrecision };
        expectSameAsTheReference (c, { "mono", 48000.0, 512, 1, 160.0, refrender::everyStageAround (Activation::releaseAndPrepare, 0, 0) });
        expectSameAsTheReference (c, { "mono tape stop", 48000.0, 512, 1, 480.0, refrender::tapeStopAround (Activation::releaseAndPrepare, 0, 0) });
    }
}

INSTANTIATE_TEST_SUITE_P (Modules,
                          HostReactivation,
                          ::testing::Values (HostedCase { ModuleFormat::vst3, false },
                                             HostedCase { ModuleFormat::vst3, true },
                                             HostedCase { ModuleFormat::vst2, false },
                                             HostedCase { ModuleFormat::vst2, true }),
                          [] (const auto& testInfo)
                          { return toString (testInfo.param.format) + (testInfo.param.doublePrecision ? "Double" : "Float"); });
