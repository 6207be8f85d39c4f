#include "../support/ReferenceRender.h"
#include "processor/KesmoAudioProcessor.h"

#include <gtest/gtest.h>

// Hosts prepare a plug-in again all the time: after a restart of their audio
// engine, a change of block size, an offline render. Every stage must sound as
// before, at the same rate as at another one. These renders go through the
// processor's own entries and are compared bit for bit with the reference
// model, which knows nothing of the processor's code.

using refrender::Activation;

namespace
{
struct Case
{
    refrender::Session session;
    bool doublePrecision;
};

std::vector<Case> cases()
{
    using refrender::everyStageAround;
    using refrender::tapeStopAround;

    const refrender::Session sessions[] = {
        { "stereo, released and prepared at the same rate", 48000.0, 512, 2, 160.0, everyStageAround (Activation::releaseAndPrepare, 0, 0) },
        { "stereo, prepared again without a release", 48000.0, 512, 2, 160.0, everyStageAround (Activation::prepareAgain, 0, 0) },
        { "stereo, prepared again with another block size", 48000.0, 512, 2, 160.0, everyStageAround (Activation::releaseAndPrepare, 0, 100) },
        { "stereo, prepared at another rate", 48000.0, 512, 2, 160.0, everyStageAround (Activation::releaseAndPrepare, 44100.0, 300) },
        { "mono, released and prepared at the same rate", 44100.0, 256, 1, 160.0, everyStageAround (Activation::releaseAndPrepare, 0, 0) },
        { "tape stop, released and prepared at the same rate", 48000.0, 512, 2, 480.0, tapeStopAround (Activation::releaseAndPrepare, 0, 0) },
        { "tape stop, prepared at another rate", 48000.0, 512, 2, 480.0, tapeStopAround (Activation::releaseAndPrepare, 96000.0, 512) },
        { "mono tape stop, released and prepared at the same rate", 44100.0, 441, 1, 480.0, tapeStopAround (Activation::releaseAndPrepare, 0, 0) },
    };

    std::vector<Case> list;
    for (const auto& session : sessions)
        for (const auto doublePrecision : { false, true })
            list.push_back ({ session, doublePrecision });
    return list;
}

template <typename Sample>
refrender::Comparison renderInProcess (const refrender::Session& session)
{
    KesmoAudioProcessor processor;
    stress::TempoPlayHead playHead (session.tempo);
    processor.setPlayHead (&playHead);

    const auto layout = session.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    EXPECT_TRUE (processor.setBusesLayout ({ { layout }, { layout } }));

    const refrender::HostActions host {
        [&processor] (double sampleRate, int blockSize)
        {
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        },
        [&processor]
        { processor.releaseResources(); },
    };

    // What the editor reads must follow the same steps: the display history at every block end.
    return refrender::render<Sample> (processor, host, session, [&processor] (const reference::Processor& model)
                                      {
                                          if (::testing::Test::HasFatalFailure())
                                              return;
                                          for (size_t i = 0; i < model.displayHistory.size(); ++i)
                                              ASSERT_EQ (processor.displayHistory[i], model.displayHistory[i]) << "history value " << i;
                                          ASSERT_EQ (processor.stopDisplayValue.load(), model.stopDisplayValue);
                                          ASSERT_EQ (processor.stopFactor.load(), model.stopFactor); });
}
} // namespace

TEST (Reactivation, EveryStageSoundsAsTheReferenceAcrossAnActivation)
{
    for (const auto& c : cases())
    {
        const auto result = c.doublePrecision ? renderInProcess<double> (c.session) : renderInProcess<float> (c.session);
        const auto entry = c.doublePrecision ? "double entry" : "float entry";

        EXPECT_TRUE (result.matched) << entry << ": " << result.describe();
        EXPECT_GT (result.peakAfterActivation, 0.1) << entry << ": " << c.session.name;
    }
}
