/*
 * Checks a reference model of an effect chain in three groups. The parameterised test builds fixed
 * scenes, renders each through reference::Engine block by block, and compares every output double
 * bit for bit with a stored .f64 file. The Processor tests drive reference::Processor through
 * Block with chosen parameters and tempos, and check stop, release, display, note switches,
 * bypass, re-preparing and float entry against hand-worked numbers. The Engine tests check delay
 * lengths, the limiter's settled gain and the crush hold directly.
 */
#include "ReferenceModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The model earns its place as an oracle only if it reproduces the stored renders, which another separate
// reading of the text produced, to the last bit. The processor-level checks below compare it with numbers
// worked out by hand from the formulas.

namespace
{

//==============================================================================
/** The non-sample arguments of every frame in a block. */
struct Settings
{
    double sampleRate = 44100.0;
    bool distortionEnable = false;
    // True selects the crush path: the crush scenes and the crush test set it along with
    // distortionEnable.
    bool distortionMode = false;
    double distortionLevel = 0.0;
    bool filterEnable = false;
    double filterLevel = 0.5;
    bool hpDelayLink = false;
    bool lpDelayLink = false;
    bool delayEnable = false;
    double delayLevel = 0.0;
    // Delay multipliers count sixteenth notes. At 120 bpm and 44100 Hz, 1 gives 5512 frames in the
    // engine test, and the defaults 3 and 4 give dotted eighth and quarter.
    double multiplierL = 3.0;
    double multiplierR = 4.0;
    bool reverse = false;
    double bpm = 120.0;
    bool mono = false;
};

// One stored render. The name is both the stem of its .f64 file and the test's suffix, and
// amplitude scales the generated input.
struct Scene
{
    std::string name;
    double sampleRate;
    int blockSize, frames;
    double amplitude;
    /** The settings of the block that begins at the given frame. */
    std::function<Settings (int)> settingsAt;
};

// Widens a float so a setting carries the exact value a float parameter holds: 0.7f becomes
// 0.699999988..., not 0.7. Bit-exact comparison depends on this.
double asStored (float value) { return static_cast<double> (value); }

// Each lambda receives the first frame of a block, so settings change only at block starts.
std::vector<Scene> goldenScenes()
{
    std::vector<Scene> scenes;

    scenes.push_back ({ "overdrive_lowpass_44100", 44100.0, 128, 4096, 0.8, [] (int)
                        {
                            Settings s;
                            s.distortionEnable = true;
                            s.distortionLevel = asStored (0.7f);
                            s.filterEnable = true;
                            s.filterLevel = asStored (0.2f);
                            s.delayEnable = true;
                            s.delayLevel = asStored (0.5f);
                            s.bpm = 600.0;
                            s.multiplierL = 1.0;
                            s.multiplierR = 0.5;
                            return s;
                        } });

    scenes.push_back ({ "crush_highpass_reverse_48000", 48000.0, 100, 4096, 0.7, [] (int)
                        {
                            Settings s;
                            s.sampleRate = 48000.0;
                            s.distortionEnable = true;
                            s.distortionMode = true;
                            s.distortionLevel = asStored (0.7f);
                            s.filterEnable = true;
                            s.filterLevel = asStored (0.8f);
                            s.hpDelayLink = true;
                            s.delayEnable = true;
                            s.reverse = true;
                            s.bpm = 480.0;
                            s.multiplierL = 1.0;
                            s.multiplierR = 1.5;
                            return s;
                        } });

    // With 64-frame blocks the filter level rises by 1/64 per block and is 0.5 at frame 2048. A
    // right multiplier of 0 below frame 1024 gives a zero-length right delay, and reverse starts
    // at frame 3072.
    scenes.push_back ({ "full_chain_sweep_44100", 44100.0, 64, 4096, 1.6, [] (int first)
                        {
                            Settings s;
                            s.distortionEnable = true;
                            s.distortionLevel = asStored (0.9f);
                            s.filterEnable = true;
                            s.filterLevel = asStored (static_cast<float> (first) / 4096.0f);
                            s.lpDelayLink = first < 2048;
                            s.delayEnable = true;
                            s.delayLevel = asStored (0.8f);
                            s.bpm = 600.0;
                            s.multiplierL = first < 2048 ? 2.0 : 3.0;
                            s.multiplierR = first < 1024 ? 0.0 : 1.0;
                            s.reverse = first >= 3072;
                            return s;
                        } });

    scenes.push_back ({ "mono_crush_delay_96000", 96000.0, 256, 4096, 0.9, [] (int)
                        {
                            Settings s;
                            s.sampleRate = 96000.0;
                            s.mono = true;
                            s.distortionEnable = true;
                            s.distortionMode = true;
                            s.distortionLevel = asStored (0.3f);
                            s.filterEnable = true;
                            s.filterLevel = asStored (0.3f);
                            s.lpDelayLink = true;
                            s.delayEnable = true;
                            s.bpm = 1200.0;
                            s.multiplierL = 1.0;
                            return s;
                        } });

    // 3000 frames in 512-frame blocks end with a 440-frame block starting at 2560. The filter
    // jumps to exactly 1.0 at the block starting at 1536, and the delay stays off.
    scenes.push_back ({ "bounded_filter_22050", 22050.0, 512, 3000, 0.5, [] (int first)
                        {
                            Settings s;
                            s.sampleRate = 22050.0;
                            s.distortionEnable = true;
                            s.distortionLevel = asStored (0.4f);
                            s.filterEnable = true;
                            s.filterLevel = first < 1536 ? asStored (0.48f) : 1.0;
                            return s;
                        } });

    // 200-frame blocks. The rate changes to 48000 at frame 1200, which makes renderScene prepare
    // again. Blocks 2400 to 3199 are mono, and crush mode, filter links and reverse each switch at
    // block boundaries.
    scenes.push_back ({ "rate_and_layout_changes", 44100.0, 200, 4000, 1.0, [] (int first)
                        {
                            Settings s;
                            s.sampleRate = first < 1200 ? 44100.0 : 48000.0;
                            s.mono = first >= 2400 && first < 3200;
                            s.distortionEnable = true;
                            s.distortionMode = first >= 1200 && first < 2400;
                            // Crush blocks use level 0.5 and the others 0.6, both taken through
                            // float.
                            s.distortionLevel = asStored (s.distortionMode ? 0.5f : 0.6f);
                            s.filterEnable = true;
                            if (first < 1200)
                                s.filterLevel = asStored (0.7f);
                            else if (first < 3200)
                                s.filterLevel = asStored (0.25f);
                            else
                                s.filterLevel = asStored (0.9f);
                            s.lpDelayLink = first >= 1200 && first < 3200;
                            s.hpDelayLink = first >= 3200;
                            s.delayEnable = true;
                            s.delayLevel = asStored (0.6f);
                            s.bpm = 500.0;
                            s.multiplierL = 1.0;
                            s.multiplierR = first < 2400 ? 0.5 : 1.5;
                            s.reverse = first >= 3200;
                            return s;
                        } });

    return scenes;
}

/** Two sines and a little noise from a fixed linear congruential generator. */
void makeSceneInput (const Scene& scene, std::vector<double>& left, std::vector<double>& right)
{
    const auto frames = static_cast<size_t> (scene.frames);
    left.assign (frames, 0.0);
    right.assign (frames, 0.0);
    // A fixed seed keeps the input, and so the render, the same on every run.
    uint32_t noise = 0x2545f491u;

    for (size_t i = 0; i < frames; ++i)
    {
        // Each frame advances the generator once, and both channels share the resulting noise
        // value n.
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 lie in [0, 1), so n lies in [-0.5, 0.5).
        const auto n = static_cast<double> (noise >> 8) / 16777216.0 - 0.5;
        const auto t = static_cast<double> (i);
        // Left peaks at no more than 0.95 times the amplitude: 1.52 in the 1.6 scene.
        left[i] = scene.amplitude * (0.6 * std::sin (t * 0.031) + 0.3 * std::sin (t * 0.29) + 0.1 * n);
        right[i] = scene.amplitude * (0.5 * std::sin (t * 0.047 + 1.0) + 0.3 * std::sin (t * 0.011) + 0.2 * n);
    }
}

/** Drives the model's engine as the block driver does, preparing again whenever a block changes the rate. */
std::vector<double> renderScene (const Scene& scene)
{
    std::vector<double> left, right;
    makeSceneInput (scene, left, right);

    reference::Engine engine;
    engine.prepareToPlay (scene.sampleRate);
    auto preparedRate = scene.sampleRate;

    // The final block may be short: 4000 frames in 200-frame blocks split evenly, but 3000 in
    // 512-frame blocks do not.
    for (int start = 0; start < scene.frames; start += scene.blockSize)
    {
        const auto n = std::min (scene.blockSize, scene.frames - start);
        const auto s = scene.settingsAt (start);

        // Rates are compared exactly, and preparing again happens only on a change, before that
        // block's beginBlock.
        if (s.sampleRate != preparedRate)
        {
            engine.prepareToPlay (s.sampleRate);
            preparedRate = s.sampleRate;
        }

        engine.beginBlock (s.sampleRate, s.mono);
        for (int i = 0; i < n; ++i)
        {
            // The marker is set just before the block's final processSample call.
            if (i == n - 1)
                engine.markLastSampleOfBlock();

            auto& l = left[static_cast<size_t> (start + i)];
            // In a mono block r aliases l, so both inputs and both outputs name the left sample
            // and the right vector keeps its generated input.
            auto& r = s.mono ? l : right[static_cast<size_t> (start + i)];
            // Processing is in place: the outputs overwrite the same vector entries the inputs
            // were read from. The block length n is passed with every sample.
            engine.processSample (l, r, &l, &r, s.sampleRate, s.distortionEnable, s.distortionMode, s.distortionLevel, s.filterEnable, s.filterLevel, s.hpDelayLink, s.lpDelayLink, s.delayEnable, s.delayLevel, s.multiplierL, s.multiplierR, s.reverse, s.bpm, n, s.mono);
        }
    }

    // Output is interleaved left, right per frame. The layout is judged from frame 0 only, so a
    // scene whose later blocks go mono still emits both channels.
    std::vector<double> out;
    for (size_t i = 0; i < left.size(); ++i)
    {
        out.push_back (left[i]);
        if (! scene.settingsAt (0).mono)
            out.push_back (right[i]);
    }
    return out;
}

std::vector<double> readGolden (const std::string& name)
{
    // Opening at the end lets tellg report the file size.
    std::ifstream file (std::string (KESMO_GOLDEN_DIR) + "/" + name + ".f64", std::ios::binary | std::ios::ate);
    // A missing file yields an empty vector, which the test reports as a missing render.
    if (! file.good())
        return {};
    const auto bytes = static_cast<size_t> (file.tellg());
    // Values are read raw in the machine's byte order, and trailing bytes short of a full double
    // are dropped.
    std::vector<double> values (bytes / sizeof (double));
    file.seekg (0);
    file.read (reinterpret_cast<char*> (values.data()), static_cast<std::streamsize> (values.size() * sizeof (double)));
    return values;
}

// Lets GoogleTest print a failing parameter by its name instead of its bytes.
void PrintTo (const Scene& scene, std::ostream* os) { *os << scene.name; }

class ReferenceGolden : public ::testing::TestWithParam<Scene>
{
};

TEST_P (ReferenceGolden, ModelReproducesTheStoredRenderBitForBit)
{
    const auto& scene = GetParam();
    const auto expected = readGolden (scene.name);
    ASSERT_FALSE (expected.empty()) << "missing render " << scene.name;

    const auto actual = renderScene (scene);
    ASSERT_EQ (actual.size(), expected.size());

    // memcmp compares bit patterns, so 0.0 and -0.0 count as different, a NaN matches only the
    // same bits, and the first mismatch ends the test.
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ (std::memcmp (&actual[i], &expected[i], sizeof (double)), 0)
            << "value " << i << ": " << actual[i] << " instead of " << expected[i];
}

// The scene name becomes the test suffix, so names must stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (StoredRenders,
                          ReferenceGolden,
                          ::testing::ValuesIn (goldenScenes()),
                          [] (const ::testing::TestParamInfo<Scene>& scene)
                          { return scene.param.name; });

//==============================================================================
using reference::Processor;

/** A stereo block of a fixed test signal, different on every call so that blocks are told apart. */
struct Block
{
    std::vector<double> left, right;

    // The offset continues the time axis, so Block(n, b * n) for successive b is one unbroken
    // signal.
    Block (int frames, int offset)
        : left (static_cast<size_t> (frames))
        , right (static_cast<size_t> (frames))
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            const auto t = static_cast<double> (offset) + static_cast<double> (i);
            left[i] = 0.4 * std::sin (t * 0.05);
            right[i] = 0.3 * std::sin (t * 0.031 + 0.5);
        }
    }

    // A mono call passes one channel as the total, input and output counts, so only left is
    // processed.
    void process (Processor& p, bool mono, std::optional<double> tempo = std::nullopt)
    {
        double* channels[] = { left.data(), right.data() };
        const auto io = mono ? 1 : 2;
        p.processBlock (channels, io, static_cast<int> (left.size()), io, io, tempo);
    }
};

// Returned by value, so each case starts from a freshly prepared processor.
Processor preparedProcessor (double sampleRate)
{
    Processor p;
    p.prepareToPlay (sampleRate, 512);
    return p;
}

struct StopLengthCase
{
    const char* what;
    double sampleRate;
    std::optional<double> tempo;
    std::vector<int> switches;
    double stopFactor;
    double length;
};

TEST (ReferenceProcessor, StopLengthFollowsTempoSwitchesAndTheCaptureLength)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // Stop length is 60 / bpm x 0.25 x stopFactor x rate, with 120 bpm when there is no usable
    // tempo. At 48000 Hz and 120 bpm a 1/8 stop (factor 2) is 0.5 x 0.25 x 2 x 48000 = 12000
    // frames. Tempo 0 gives 1440000, which is cut to the 4-second capture of 192000.
    const StopLengthCase cases[] = {
        { "1/8 at 48000 Hz without host tempo", 48000.0, std::nullopt, { reference::stop1_8Index }, 2.0, 12000.0 },
        { "1/4 at 48000 Hz", 48000.0, 120.0, { reference::stop1_4Index }, 4.0, 24000.0 },
        { "1/2 at 48000 Hz", 48000.0, 120.0, { reference::stop1_2Index }, 8.0, 48000.0 },
        { "1/4 at 44100 Hz", 44100.0, 120.0, { reference::stop1_4Index }, 4.0, 22050.0 },
        { "1/8 and 1/2 on: the longest wins", 48000.0, 120.0, { reference::stop1_8Index, reference::stop1_2Index }, 8.0, 48000.0 },
        { "tempo 0 counts as 1, cut to the capture length", 48000.0, 0.0, { reference::stop1_8Index }, 2.0, 192000.0 },
        { "a tempo too small for an int", 48000.0, 1e-300, { reference::stop1_8Index }, 2.0, 192000.0 },
        { "NaN tempo counts as none", 48000.0, nan, { reference::stop1_8Index }, 2.0, 12000.0 },
        { "infinite tempo counts as none", 48000.0, inf, { reference::stop1_8Index }, 2.0, 12000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = preparedProcessor (c.sampleRate);
        for (const auto index : c.switches)
            p.parameters[static_cast<size_t> (index)] = 1.0f;

        const int n = 480;
        Block block (n, 0);
        block.process (p, false, c.tempo);

        EXPECT_EQ (p.stopFactor, c.stopFactor);
        // After one 480-frame block the gain has fallen by 480 / length: 1 - 480 / 12000 = 0.96
        // for the first case.
        EXPECT_NEAR (p.stopGain, 1.0 - n / c.length, 1e-11);
        EXPECT_DOUBLE_EQ (p.playbackRate, std::pow (p.stopGain, 0.95));
    }
}

TEST (ReferenceProcessor, StopReadsTheRecordedBlockAtAFallingSpeedAndEndsInSilence)
{
    // 480 beats per minute at 48000 Hz: a 1/8 stop lasts 60000 / 480 x 0.25 x 2 x 48 = 3000 frames.
    auto stopped = preparedProcessor (48000.0);
    // An identical processor without the stop gives the unstopped signal to compare against.
    auto running = preparedProcessor (48000.0);
    stopped.parameters[reference::stop1_8Index] = 1.0f;

    const int n = 256;
    // 20 blocks of 256 frames is 5120 frames. Block 13 starts at frame 3328, past the 3000-frame
    // stop.
    for (int b = 0; b < 20; ++b)
    {
        Block withStop (n, b * n);
        Block without (n, b * n);
        withStop.process (stopped, false, 480.0);
        without.process (running, false, 480.0);

        if (b == 0)
        {
            // Position 0 at rate 1, then position 1 exactly, then 1 + (1 - 1/3000)^0.95 between frames 1 and 2.
            EXPECT_EQ (withStop.left[0], without.left[0]);
            EXPECT_EQ (withStop.right[0], without.right[0]);
            EXPECT_EQ (withStop.left[1], without.left[1]);
            const auto fraction = std::pow (1.0 - 1.0 / 3000.0, 0.95);
            EXPECT_NEAR (withStop.left[2], without.left[1] + fraction * (without.left[2] - without.left[1]), 1e-15);
        }
        if (b >= 13)
        {
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (withStop.left[static_cast<size_t> (i)], 0.0) << "block " << b << " frame " << i;
                ASSERT_EQ (withStop.right[static_cast<size_t> (i)], 0.0) << "block " << b << " frame " << i;
            }
            // A display value of 0.5 is the centre a zero sample maps to, and the history holds it
            // from its first entry to its 200th.
            EXPECT_EQ (stopped.stopDisplayValue, 0.5);
            EXPECT_EQ (stopped.displayHistory[0], 0.5);
            EXPECT_EQ (stopped.displayHistory[199], 0.5);
        }
    }
    // The rate stops at 1e-6 rather than reaching zero, and the stop stays active while its switch
    // is on.
    EXPECT_EQ (stopped.playbackRate, 1e-6);
    EXPECT_TRUE (stopped.stopActive);
}

TEST (ReferenceProcessor, ReleaseFadesBackInOverATenthOfAMillisecond)
{
    // 44100 Hz: 4.41 frames of fade, gains k / 4.41; on one channel both sides scale the same samples.
    const double gains[] = { 0.2268, 0.4535, 0.6803, 0.9070 };

    for (const bool mono : { false, true })
    {
        SCOPED_TRACE (mono ? "mono" : "stereo");
        auto stopped = preparedProcessor (44100.0);
        auto running = preparedProcessor (44100.0);
        EXPECT_DOUBLE_EQ (stopped.returnFadeSamples, 4.41);

        stopped.parameters[reference::stop1_4Index] = 1.0f;
        // One block with the stop on, then the switch goes off so the next block starts the
        // release.
        Block (64, 0).process (stopped, mono);
        Block (64, 0).process (running, mono);
        stopped.parameters[reference::stop1_4Index] = 0.0f;

        Block faded (64, 64);
        Block plain (64, 64);
        faded.process (stopped, mono);
        plain.process (running, mono);

        for (size_t i = 0; i < 4; ++i)
        {
            // With one channel the fade is applied to the same samples twice, so the expected gain
            // is squared: 0.2268^2 is about 0.0514.
            const auto gain = mono ? gains[i] * gains[i] : gains[i];
            EXPECT_NEAR (faded.left[i] / plain.left[i], gain, 2e-4) << "frame " << i;
            if (! mono)
            {
                EXPECT_NEAR (faded.right[i] / plain.right[i], gain, 2e-4) << "frame " << i;
            }
        }
        // After 4.41 frames the fade has ended, so from frame 4 the output matches the running
        // processor exactly.
        for (size_t i = 4; i < 64; ++i)
        {
            ASSERT_EQ (faded.left[i], plain.left[i]) << "frame " << i;
            ASSERT_EQ (faded.right[i], plain.right[i]) << "frame " << i;
        }
        EXPECT_FALSE (stopped.stopActive);
        EXPECT_EQ (stopped.returnFadeGain, 0.0);
        EXPECT_EQ (stopped.playbackRate, 1.0);
        EXPECT_EQ (stopped.stopGain, 1.0);
    }
}

TEST (ReferenceProcessor, DisplayValueIsTheSignedSquareRootAroundTheCentre)
{
    const struct
    {
        double sample, expected;
    } cases[] = { { 0.0, 0.5 }, { 0.25, 0.75 }, { -0.25, 0.25 }, { -1.0, 0.0 }, { -3.0, 0.0 }, { 1.0, 1.0 }, { 2.0, 1.0 } };

    Processor p;
    for (const auto& c : cases)
    {
        p.engine.displaySample = c.sample;
        EXPECT_EQ (p.getDisplayValue(), c.expected) << c.sample;
    }
}

struct NoteCase
{
    const char* what;
    // Parameter index and value pairs applied before processing. halfAfter and doubleAfter are the
    // switch values expected afterwards.
    std::vector<std::pair<int, float>> changes;
    std::optional<double> tempo;
    double lengthL, lengthR;
    int halfSwitchedOff;
    float halfAfter, doubleAfter;
};

TEST (ReferenceProcessor, NoteSwitchesHalfAndDoubleSetTheDelayLengths)
{
    using namespace reference;
    // 48000 Hz, 120 beats per minute: a sixteenth note is 125 ms, 6000 frames.
    const NoteCase cases[] = {
        { "defaults: dotted 1/8 left, 1/4 right", {}, std::nullopt, 18000.0, 24000.0, 0, 0.0f, 0.0f },
        { "1/8 left, no host tempo", { { delayL3Index, 0.0f }, { delayL2Index, 1.0f } }, std::nullopt, 12000.0, 24000.0, 0, 0.0f, 0.0f },
        { "highest note wins, none on is 0", { { delayL4Index, 1.0f }, { delayR4Index, 0.0f } }, 120.0, 24000.0, 0.0, 0, 0.0f, 0.0f },
        { "half", { { delayHalfIndex, 1.0f } }, 120.0, 9000.0, 12000.0, 0, 1.0f, 0.0f },
        { "double", { { delayDoubleIndex, 1.0f } }, 120.0, 36000.0, 48000.0, 0, 0.0f, 1.0f },
        { "half and double: double wins", { { delayHalfIndex, 1.0f }, { delayDoubleIndex, 1.0f } }, 120.0, 36000.0, 48000.0, 1, 0.0f, 1.0f },
        { "tempo 0 counts as 1, cut to the buffer", {}, 0.0, 192000.0, 192000.0, 0, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = preparedProcessor (48000.0);
        for (const auto& [index, value] : c.changes)
            p.parameters[static_cast<size_t> (index)] = value;

        for (int b = 0; b < 2; ++b)
            Block (32, b * 32).process (p, false, c.tempo);

        EXPECT_EQ (p.engine.delayLine[0].lastLength, c.lengthL);
        EXPECT_EQ (p.engine.delayLine[1].lastLength, c.lengthR);
        EXPECT_EQ (p.halfSwitchedOff, c.halfSwitchedOff);
        EXPECT_EQ (p.doubleSwitchedOff, 0);
        EXPECT_EQ (p.parameters[delayHalfIndex], c.halfAfter);
        EXPECT_EQ (p.parameters[delayDoubleIndex], c.doubleAfter);
    }
}

TEST (ReferenceProcessor, DisabledProcessorPassesTheBlockAndClearsOnlyExtraOutputs)
{
    auto p = preparedProcessor (44100.0);
    // One enabled block first, so the display history and display sample hold values the disabled
    // block must leave unchanged.
    Block (64, 0).process (p, false);
    const auto history = p.displayHistory;
    const auto display = p.engine.displaySample;
    p.parameters[reference::enableIndex] = 0.0f;

    Block block (64, 64);
    const Block input (64, 64);
    // The third channel, beyond the two inputs, starts at 0.7, so clearing it to zero is visible.
    std::vector<double> extra (64, 0.7);
    double* channels[] = { block.left.data(), block.right.data(), extra.data() };
    p.processBlock (channels, 3, 64, 2, 3, std::nullopt);

    EXPECT_EQ (block.left, input.left);
    EXPECT_EQ (block.right, input.right);
    EXPECT_EQ (extra, std::vector<double> (64, 0.0));
    EXPECT_EQ (p.displayHistory, history);
    EXPECT_EQ (p.engine.displaySample, display);
}

TEST (ReferenceProcessor, PreparingAgainClearsTheDelayButKeepsSmoothersAndTheCapture)
{
    const struct
    {
        double secondRate;
        size_t delayLength;
    } cases[] = { { 44100.0, 176400 }, { 48000.0, 192000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.secondRate);
        auto p = preparedProcessor (44100.0);
        // Moves the filter, delay and stop away from their defaults so their smoothers and the
        // capture hold non-default state before preparing again.
        p.parameters[reference::filterIndex] = 0.9f;
        p.parameters[reference::delayIndex] = 1.0f;
        p.parameters[reference::stop1_8Index] = 1.0f;
        for (int b = 0; b < 4; ++b)
            Block (128, b * 128).process (p, false);

        const auto filterPosition = p.engine.filterPosition;
        const auto delaySend = p.engine.delaySend;
        const auto capture = p.captureLeft;
        p.prepareToPlay (c.secondRate, 512);

        EXPECT_EQ (p.engine.buffer[0].size(), c.delayLength);
        EXPECT_EQ (p.engine.buffer[0], std::vector<double> (c.delayLength, 0.0));
        EXPECT_EQ (p.engine.buffer[1], std::vector<double> (c.delayLength, 0.0));
        for (const auto& line : p.engine.delayLine)
        {
            // Each line is back at its starting state: length 1, segment counter 1 and write index
            // 0.
            EXPECT_EQ (line.lastLength, 1.0);
            EXPECT_EQ (line.segmentCounter, 1u);
            EXPECT_EQ (line.writeIndex, 0u);
        }
        EXPECT_EQ (p.engine.filterPosition, filterPosition);
        EXPECT_EQ (p.engine.delaySend, delaySend);
        EXPECT_EQ (p.captureLeft, capture);
    }
}

TEST (ReferenceProcessor, FloatEntryNarrowsTheDoubleResult)
{
    auto floatProcessor = preparedProcessor (48000.0);
    auto doubleProcessor = preparedProcessor (48000.0);
    for (auto* p : { &floatProcessor, &doubleProcessor })
    {
        p->parameters[reference::distortionIndex] = 0.6f;
        p->parameters[reference::filterIndex] = 0.3f;
        p->parameters[reference::delayIndex] = 0.5f;
    }

    for (int b = 0; b < 8; ++b)
    {
        const Block source (100, b * 100);
        std::vector<float> left (source.left.begin(), source.left.end());
        std::vector<float> right (source.right.begin(), source.right.end());
        // The double processor gets the float values widened, so both processors see identical
        // input.
        std::vector<double> wideLeft (left.begin(), left.end());
        std::vector<double> wideRight (right.begin(), right.end());

        float* narrow[] = { left.data(), right.data() };
        double* wide[] = { wideLeft.data(), wideRight.data() };
        floatProcessor.processBlock (narrow, 2, 100, 2, 2, std::nullopt);
        doubleProcessor.processBlock (wide, 2, 100, 2, 2, std::nullopt);

        for (size_t i = 0; i < 100; ++i)
        {
            // Over 8 blocks of carried state, every float output must equal the double result
            // narrowed to float.
            ASSERT_EQ (left[i], static_cast<float> (wideLeft[i])) << "block " << b << " frame " << i;
            ASSERT_EQ (right[i], static_cast<float> (wideRight[i])) << "block " << b << " frame " << i;
        }
    }
}

//==============================================================================
TEST (ReferenceEngine, DelayLengthsAndLimiterMeetTheWorkedNumbers)
{
    reference::Engine engine;
    engine.prepareToPlay (44100.0);

    const struct
    {
        double bpm, multiplier;
        int32_t expected;
    } lengths[] = { { 120.0, 1.0, 5512 }, { 120.0, 3.0, 16537 }, { 120.0, 4.0, 22050 }, { 120.0, 8.0, 44100 }, { 30.0, 8.0, 176400 }, { 1e-300, 8.0, 176400 }, { 120.0, 0.0, 0 } };
    for (const auto& l : lengths)
        EXPECT_EQ (engine.delayLengthSamples (l.bpm, l.multiplier, 44100.0), l.expected) << l.bpm << " x " << l.multiplier;

    // Settled gain for a constant level x in dBFS: 1 up to about -1.05, then -1 + (x + 1) / 100 dB out.
    const struct
    {
        double levelDb, gain, tolerance;
    } settled[] = { { 0.0, 0.8922776, 1e-7 }, { -1.03, 1.0034, 1e-4 }, { -1.06, 1.0, 0.0 } };
    // At 0 dBFS the output is -0.99 dB, a gain of 0.8922776. At -1.03 the output is -1.0003 dB, a
    // gain of +0.0297 dB or 1.0034. At -1.06 the gain is exactly 1.
    for (const auto& s : settled)
    {
        reference::Engine limiterOnly;
        // Converts the level from dBFS to a linear amplitude.
        const auto in = std::pow (10.0, s.levelDb / 20.0);
        double outL = 0, outR = 0;
        // Five seconds of a constant input lets the gain settle before it is read.
        for (int i = 0; i < 5 * 44100; ++i)
            limiterOnly.processLimiter (in, in, &outL, &outR, 44100.0, false);
        EXPECT_NEAR (outL / in, s.gain, s.tolerance) << s.levelDb << " dBFS";
        EXPECT_EQ (outL, outR);
    }
}

TEST (ReferenceEngine, CrushQuantisesTowardZeroAndHoldsEachValueFor49FramesAt44100)
{
    reference::Engine engine;
    engine.prepareToPlay (44100.0);
    // At 44100 Hz the hold length is 48 frames.
    ASSERT_EQ (engine.holdLength, 48);

    double outL = 0, outR = 0;
    engine.processSample (0.3, -0.3, &outL, &outR, 44100.0, true, true, 1.0, false, 0.5, false, false, false, 0.0, 3.0, 4.0, false, 120.0, 64, false);
    // At level 1, 0.3 x 256 = 76.8 truncates toward zero to 76 steps of 1/256, and -0.3 gives -76.
    EXPECT_EQ (engine.heldL, 76.0 / 256.0);
    EXPECT_EQ (engine.heldR, -76.0 / 256.0);

    // Level 1 holds for ceil(48 x 1) + 1 frames; a rising input makes every new hold differ from the last.
    std::vector<int> runs { 1 };
    auto held = engine.heldL;
    // The input rises by 0.001 per frame, 0.049 over a 49-frame hold, which exceeds the 1/256
    // step, so each new held value differs from the last.
    for (int i = 1; i < 49 * 6; ++i)
    {
        const auto in = 0.001 * i;
        engine.processSample (in, in, &outL, &outR, 44100.0, true, true, 1.0, false, 0.5, false, false, false, 0.0, 3.0, 4.0, false, 120.0, 64, false);
        if (engine.heldL == held)
            ++runs.back();
        else
            runs.push_back (1);
        held = engine.heldL;
    }
    // 294 frames split into six runs of 49: the first run counts frame 0 plus the next 48.
    EXPECT_EQ (runs, std::vector<int> (6, 49));
}

} // namespace
