#include "../support/StressScenario.h"
#include "../support/ThreadCount.h"
#include "PluginHostFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
constexpr double sampleRates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr int blockSizes[] = { 1, 7, 64, 512, 4096 };

/** What a workout showed. */
struct WorkoutResult
{
    stress::OutputCheck check;
    /** The tape stop had run out and the output was silent at the end of its phase. */
    bool stopRanOut = false;
};

/** Runs the strong workout in blocks of this size and inspects every output sample. */
template <typename Sample>
WorkoutResult runWorkout (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    WorkoutResult result;
    stress::NoiseSource noise;
    juce::AudioBuffer<Sample> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (const auto& phase : stress::strongWorkout())
    {
        for (const auto& [index, value] : phase.changes)
            stress::setParameter (plugin, index, value);

        for (int b = stress::blocksFor (phase.seconds, sampleRate, blockSize); --b >= 0;)
        {
            noise.fill (buffer, phase.input);
            plugin.processBlock (buffer, midi);
            result.check.inspect (buffer);
        }

        if (phase.endsTapeStop)
            result.stopRanOut = buffer.getMagnitude (0, blockSize) == Sample (0);
    }
    return result;
}

/** What the probes right after a prepareToPlay heard. */
struct ProbeResult
{
    /** RMS of the full overdrive alone on loud noise. */
    double overdriveRms = 0;
    /** RMS of the output while the input is silent after a burst, with the delay at full send. */
    double echoRms = 0;
};

/** Sets parameters for a probe and puts the earlier values back when it goes. */
class ProbeSettings
{
public:
    ProbeSettings (juce::AudioProcessor& p, std::initializer_list<std::pair<int, float>> changes)
        : processor (p)
    {
        for (const auto& [index, value] : changes)
        {
            earlier.emplace_back (index, processor.getParameters()[index]->getValue());
            stress::setParameter (processor, index, value);
        }
    }

    ~ProbeSettings()
    {
        for (const auto& [index, value] : earlier)
            stress::setParameter (processor, index, value);
    }

private:
    juce::AudioProcessor& processor;
    std::vector<std::pair<int, float>> earlier;
};

/**
    Right after a prepareToPlay: a burst of noise into the delay at full send
    (nothing else engaged), whose echoes must sound once the input is silent,
    then the overdrive at full level alone, which must not fall silent.
*/
template <typename Sample>
ProbeResult probeAfterPrepare (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    ProbeResult result;
    stress::NoiseSource noise;
    juce::AudioBuffer<Sample> buffer (2, blockSize);
    juce::MidiBuffer midi;

    {
        // A sixteenth at the workout's tempo is 31 ms: a 5 ms burst, then silence with its echoes.
        const ProbeSettings echoes (plugin, { { stress::distortionEnable, 0.0f }, { stress::filterEnable, 0.0f }, { stress::delay, 1.0f }, { stress::delayRev, 0.0f }, { stress::delayHalf, 0.0f }, { stress::delayDouble, 0.0f }, { stress::delayL3, 0.0f }, { stress::delayL1, 1.0f } });
        const auto burstEnd = static_cast<int> (0.005 * sampleRate);
        double energy = 0;
        int silentFrames = 0;

        for (int b = stress::blocksFor (0.12, sampleRate, blockSize), first = 0; --b >= 0; first += blockSize)
        {
            noise.fill (buffer, stress::Input::loud);
            for (int i = std::max (0, burstEnd - first); i < blockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, Sample (0));

            plugin.processBlock (buffer, midi);

            for (int i = std::max (0, 2 * burstEnd - first); i < blockSize; ++i, ++silentFrames)
                energy += static_cast<double> (buffer.getSample (0, i) * buffer.getSample (0, i));
        }
        result.echoRms = std::sqrt (energy / std::max (1, silentFrames));
    }

    {
        const ProbeSettings overdrive (plugin, { { stress::distortionEnable, 1.0f }, { stress::distortionMode, 0.0f }, { stress::distortion, 1.0f }, { stress::filterEnable, 0.0f }, { stress::delay, 0.0f } });
        double energy = 0;
        int frames = 0;

        for (int b = stress::blocksFor (0.02, sampleRate, blockSize); --b >= 0;)
        {
            noise.fill (buffer, stress::Input::loud);
            plugin.processBlock (buffer, midi);
            for (int i = 0; i < blockSize; ++i, ++frames)
                energy += static_cast<double> (buffer.getSample (0, i) * buffer.getSample (0, i));
        }
        result.overdriveRms = std::sqrt (energy / frames);
    }

    return result;
}

template <typename Sample>
void sweepRatesAndBlockSizes (ModuleFormat format)
{
    auto plugin = loadKesmo (format);
    ASSERT_NE (plugin, nullptr);

    stress::TempoPlayHead playHead (stress::workoutTempo);
    plugin->setPlayHead (&playHead);
    plugin->releaseResources();
    plugin->setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                   : juce::AudioProcessor::singlePrecision);

    // One instance for the whole sweep, prepared again for every case, as a
    // host changing its settings mid-session (a VST3 host without releasing it);
    // each rate comes with several block sizes, so most cases prepare again at
    // the rate the instance already runs at.
    for (const auto sampleRate : sampleRates)
    {
        for (const auto blockSize : blockSizes)
        {
            // A VST 2 host suspends the plug-in to change its settings: JUCE's
            // VST 2 hosting prepares the plug-in only when it resumes it after
            // a release, and otherwise just hands it the new rate.
            if (format == ModuleFormat::vst2)
                plugin->releaseResources();

            plugin->prepareToPlay (sampleRate, blockSize);

            // Every stage keeps working after the host prepares again, at the same rate as at another. Both
            // probes give 0.01 to 0.13 here, what is left of the sweep's earlier settings included; a stage that
            // has lost its filter designs gives exactly 0.
            const auto probe = probeAfterPrepare<Sample> (*plugin, sampleRate, blockSize);
            EXPECT_GT (probe.echoRms, 0.004) << sampleRate << " Hz, blocks of " << blockSize;
            EXPECT_GT (probe.overdriveRms, 0.004) << sampleRate << " Hz, blocks of " << blockSize;

            const auto result = runWorkout<Sample> (*plugin, sampleRate, blockSize);
            EXPECT_EQ (result.check.nonFinite, 0) << sampleRate << " Hz, blocks of " << blockSize;
            EXPECT_EQ (result.check.subnormal, 0) << sampleRate << " Hz, blocks of " << blockSize;

            // Proof that the settings and the host's tempo reached the processor:
            // the stop's fade to silence takes a block, so it ends within its
            // phase unless the blocks are long.
            if (blockSize <= 512)
            {
                EXPECT_TRUE (result.stopRanOut) << sampleRate << " Hz, blocks of " << blockSize;
            }
        }
    }
}

class HostRobustness : public ::testing::TestWithParam<ModuleFormat>
{
};
} // namespace

TEST_P (HostRobustness, EveryRateAndBlockSizeStaysFiniteAndNormalInFloat)
{
    sweepRatesAndBlockSizes<float> (GetParam());
}

TEST_P (HostRobustness, EveryRateAndBlockSizeStaysFiniteAndNormalInDouble)
{
    sweepRatesAndBlockSizes<double> (GetParam());
}

// VST 2 leaves the announced block size a hint, and JUCE's wrapper copes with
// more. VST3 makes it a hard limit that hosts keep: JUCE's VST3 wrapper copies
// into buffers of the announced size, so a host breaking that rule overruns
// them before the processor is reached. The processor itself is checked with
// larger blocks in the allocation tests and by the audio fuzzer.
TEST (HostRobustnessVst2, BlocksLargerThanPreparedStayFinite)
{
    auto plugin = loadKesmo (ModuleFormat::vst2, 48000.0, 64);
    ASSERT_NE (plugin, nullptr);

    stress::TempoPlayHead playHead (stress::workoutTempo);
    plugin->setPlayHead (&playHead);

    for (const auto blockSize : { 64, 4096, 65, 8192 })
    {
        EXPECT_EQ (runWorkout<float> (*plugin, 48000.0, blockSize).check.nonFinite, 0) << "blocks of " << blockSize;
    }
}

TEST_P (HostRobustness, SaveLoadSaveGivesTheSameBytesAcrossInstances)
{
    auto first = loadKesmo (GetParam());
    ASSERT_NE (first, nullptr);

    // Values away from every default, levels off the display's two decimals.
    const std::pair<int, float> settings[] = {
        { stress::enable, 0.0f },
        { stress::stop1_4, 1.0f },
        { stress::distortion, 0.123f },
        { stress::distortionMode, 1.0f },
        { stress::filter, 0.987f },
        { stress::hpDelayLink, 1.0f },
        { stress::delay, 0.001f },
        { stress::delayDouble, 1.0f },
        { stress::delayRev, 1.0f },
        { stress::delayL1, 1.0f },
        { stress::delayL3, 0.0f },
        { stress::delayR2, 1.0f },
        { stress::delayR4, 0.0f },
    };
    for (const auto& [index, value] : settings)
        stress::setParameter (*first, index, value);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto second = loadKesmo (GetParam());
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    juce::MemoryBlock savedAgain;
    second->getStateInformation (savedAgain);
    EXPECT_EQ (savedAgain, saved);

    for (int i = 0; i < stress::parameterCount; ++i)
        EXPECT_FLOAT_EQ (second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue()) << i;

    auto third = loadKesmo (GetParam());
    ASSERT_NE (third, nullptr);
    third->setStateInformation (savedAgain.getData(), static_cast<int> (savedAgain.getSize()));
    juce::MemoryBlock savedThird;
    third->getStateInformation (savedThird);
    EXPECT_EQ (savedThird, saved);
}

// Each instance starts an update check on its own thread and joins it when it
// goes; here the service's name does not resolve, so that takes about 0.1 s.
// The module stays loaded, as in a host that scans it and then opens a project.
TEST (HostRobustnessVst3, TwoHundredInstancesComeAndGoWithoutLeavingThreads)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, modulePath (ModuleFormat::vst3));
    ASSERT_EQ (types.size(), 1);

    const auto liveOneLife = [&]
    {
        juce::String error;
        auto plugin = format.createInstanceFromDescription (*types[0], 44100.0, 64, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (44100.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        stress::NoiseSource().fill (buffer, stress::Input::loud);
        plugin->processBlock (buffer, midi);
    };

    liveOneLife();
    const auto threadsBefore = settledThreadCount (countThreads());

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i)
    {
        liveOneLife();
        ASSERT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (90)) << "after " << i + 1 << " instances";
    }

    EXPECT_EQ (settledThreadCount (threadsBefore), threadsBefore);
}

INSTANTIATE_TEST_SUITE_P (Modules,
                          HostRobustness,
                          ::testing::Values (ModuleFormat::vst3, ModuleFormat::vst2),
                          [] (const auto& testInfo)
                          { return toString (testInfo.param); });
