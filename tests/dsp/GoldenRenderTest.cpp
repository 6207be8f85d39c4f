/*
 * Renders six fixed scenes through the engine and compares the bits of each output sample with
 * stored files, or writes those files when KESMO_WRITE_GOLDEN is set. A second test checks that
 * every render is finite and has a peak inside a set range. A Scene maps each block's first frame
 * to that block's settings, so rate, layout and every control can change between blocks. makeInput
 * builds the same signal on every run. render drives it block by block through processBlock,
 * prepares again whenever the rate changes, and flattens the result into one vector.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

// Renders fixed signals through the engine with fixed settings and compares every sample's bits with the
// stored renders in golden/. Set KESMO_WRITE_GOLDEN=1 to write the renders instead (review them, and say why
// in the commit that changes them).

using kesmo::EffectEngine;
using kesmo::test::FrameSettings;

namespace
{
// The name doubles as the file name. sampleRate sets only the first prepare, since the settings
// function may ask for other rates later.
struct Scene
{
    std::string name;
    double sampleRate;
    int blockSize, frames;
    double amplitude;
    /** The settings of the block that starts at this frame. */
    std::function<FrameSettings (int firstFrame)> settings;
};

/** Two sines and a little noise, the same on every run. */
kesmo::test::StereoSignal makeInput (const Scene& scene)
{
    kesmo::test::StereoSignal signal (static_cast<size_t> (scene.frames));
    // The seed and the step constants fix the noise, so changing any of them changes every stored
    // render.
    uint32_t noise = 0x2545f491u;

    for (size_t i = 0; i < signal.size(); ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits of the state, scaled into [-0.5, 0.5).
        const auto n = static_cast<double> (noise >> 8) / 16777216.0 - 0.5;
        const auto t = static_cast<double> (i);
        // The channels use different sines and noise weights, so a swapped or copied channel shows
        // up. amplitude scales the whole input, e.g. 1.6 in the sweep scene.
        signal.left[i] = scene.amplitude * (0.6 * std::sin (t * 0.031) + 0.3 * std::sin (t * 0.29) + 0.1 * n);
        signal.right[i] = scene.amplitude * (0.5 * std::sin (t * 0.047 + 1.0) + 0.3 * std::sin (t * 0.011) + 0.2 * n);
    }
    return signal;
}

/** The output as left/right pairs, or the left channel alone on the mono path. */
std::vector<double> render (const Scene& scene)
{
    EffectEngine engine;
    engine.prepare (scene.sampleRate);
    // The rate the engine was last prepared at; prepare runs again only when a block asks for a
    // different one.
    auto preparedRate = scene.sampleRate;
    auto signal = makeInput (scene);

    for (int start = 0; start < scene.frames; start += scene.blockSize)
    {
        // The last block is shorter when frames is not a multiple of blockSize, e.g. 4096 frames
        // in blocks of 100 end with a block of 96.
        const auto n = std::min (scene.blockSize, scene.frames - start);
        // Settings are read once per block, at its first frame, and hold for the whole block.
        const auto settings = scene.settings (start);

        // A host prepares again before it plays at another rate.
        if (settings.sampleRate != preparedRate)
        {
            engine.prepare (settings.sampleRate);
            preparedRate = settings.sampleRate;
        }

        kesmo::test::processBlock (engine, settings, signal.left.data() + start, signal.right.data() + start, n);
    }

    // Interleaved as left then right for each frame.
    std::vector<double> out;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        out.push_back (signal.left[i]);
        // The layout follows the settings at frame 0 only, so the mono blocks of
        // rate_and_layout_changes are still stored as pairs. In those blocks the helper sends both
        // outputs to the left sample, so the stored right values are the unprocessed input.
        if (! scene.settings (0).mono)
            out.push_back (signal.right[i]);
    }
    return out;
}

// One raw file per scene, holding doubles in native byte order with no header.
std::string goldenPath (const Scene& scene) { return std::string (KESMO_GOLDEN_DIR) + "/" + scene.name + ".f64"; }

std::vector<Scene> scenes()
{
    std::vector<Scene> list;

    list.push_back ({ "overdrive_lowpass_44100", 44100.0, 128, 4096, 0.8, [] (int)
                      {
                          FrameSettings s;
                          s.sampleRate = 44100.0;
                          s.distortionEnable = true;
                          // Levels pass through float, so each double is the float-rounded value,
                          // and the stored bits depend on that rounding.
                          s.distortionLevel = static_cast<double> (0.7f);
                          s.filterEnable = true;
                          s.filterLevel = static_cast<double> (0.2f);
                          s.delayEnable = true;
                          s.delayLevel = static_cast<double> (0.5f);
                          s.bpm = 600.0;
                          s.multiplierL = 1.0;
                          s.multiplierR = 0.5;
                          return s;
                      } });

    list.push_back ({ "crush_highpass_reverse_48000", 48000.0, 100, 4096, 0.7, [] (int)
                      {
                          FrameSettings s;
                          s.sampleRate = 48000.0;
                          s.distortionEnable = true;
                          s.distortionMode = true;
                          s.distortionLevel = static_cast<double> (0.7f);
                          s.filterEnable = true;
                          s.filterLevel = static_cast<double> (0.8f);
                          s.hpDelayLink = true;
                          s.delayEnable = true;
                          s.reverse = true;
                          s.bpm = 480.0;
                          s.multiplierL = 1.0;
                          s.multiplierR = 1.5;
                          return s;
                      } });

    list.push_back ({ "full_chain_sweep_44100", 44100.0, 64, 4096, 1.6, [] (int first)
                      {
                          FrameSettings s;
                          s.sampleRate = 44100.0;
                          s.distortionEnable = true;
                          s.distortionLevel = static_cast<double> (0.9f);
                          s.filterEnable = true;
                          // The knob rises by 64/4096 per block, from 0 to 4032/4096, while the
                          // link, multipliers and reverse switch at frames 1024, 2048 and 3072.
                          s.filterLevel = static_cast<double> (static_cast<float> (first) / 4096.0f);
                          s.lpDelayLink = first < 2048;
                          s.delayEnable = true;
                          s.delayLevel = static_cast<double> (0.8f);
                          s.bpm = 600.0;
                          s.multiplierL = first < 2048 ? 2.0 : 3.0;
                          s.multiplierR = first < 1024 ? 0.0 : 1.0;
                          s.reverse = first >= 3072;
                          return s;
                      } });

    list.push_back ({ "mono_crush_delay_96000", 96000.0, 256, 4096, 0.9, [] (int)
                      {
                          FrameSettings s;
                          s.sampleRate = 96000.0;
                          s.mono = true;
                          s.distortionEnable = true;
                          s.distortionMode = true;
                          s.distortionLevel = static_cast<double> (0.3f);
                          s.filterEnable = true;
                          s.filterLevel = static_cast<double> (0.3f);
                          s.lpDelayLink = true;
                          s.delayEnable = true;
                          s.bpm = 1200.0;
                          s.multiplierL = 1.0;
                          return s;
                      } });

    list.push_back ({ "bounded_filter_22050", 22050.0, 512, 3000, 0.5, [] (int first)
                      {
                          FrameSettings s;
                          s.sampleRate = 22050.0;
                          s.distortionEnable = true;
                          s.distortionLevel = static_cast<double> (0.4f);
                          s.filterEnable = true;
                          // The first three 512-frame blocks use 0.48, near the centre, and the
                          // last three use 1.0. Both run at 22050, below the 32 kHz the hazard
                          // tests treat as bounded.
                          s.filterLevel = first < 1536 ? static_cast<double> (0.48f) : 1.0;
                          return s;
                      } });

    list.push_back ({ "rate_and_layout_changes", 44100.0, 200, 4000, 1.0, [] (int first)
                      {
                          FrameSettings s;
                          // The switch to 48000 at frame 1200 makes render prepare again, which
                          // clears delay and filter state mid-scene.
                          s.sampleRate = first < 1200 ? 44100.0 : 48000.0;
                          s.mono = first >= 2400 && first < 3200;
                          s.distortionEnable = true;
                          s.distortionMode = first >= 1200 && first < 2400;
                          s.distortionLevel = static_cast<double> (s.distortionMode ? 0.5f : 0.6f);
                          s.filterEnable = true;
                          s.filterLevel = static_cast<double> (first < 1200 ? 0.7f : first < 3200 ? 0.25f
                                                                                                  : 0.9f);
                          s.lpDelayLink = first >= 1200 && first < 3200;
                          s.hpDelayLink = first >= 3200;
                          s.delayEnable = true;
                          s.delayLevel = static_cast<double> (0.6f);
                          s.bpm = 500.0;
                          s.multiplierL = 1.0;
                          s.multiplierR = first < 2400 ? 0.5 : 1.5;
                          s.reverse = first >= 3200;
                          return s;
                      } });

    return list;
}
} // namespace

TEST (GoldenRender, EngineOutputMatchesTheStoredRenders)
{
    // Any value switches to writing, even 0, because only the variable's presence is tested.
    const bool writing = std::getenv ("KESMO_WRITE_GOLDEN") != nullptr;

    for (const auto& scene : scenes())
    {
        const auto actual = render (scene);
        const auto path = goldenPath (scene);

        if (writing)
        {
            std::ofstream file (path, std::ios::binary);
            file.write (reinterpret_cast<const char*> (actual.data()), static_cast<std::streamsize> (actual.size() * sizeof (double)));
            // Writing skips the comparison for that scene.
            continue;
        }

        std::ifstream file (path, std::ios::binary | std::ios::ate);
        ASSERT_TRUE (file.good()) << "missing " << path;
        const auto bytes = static_cast<size_t> (file.tellg());
        // A size mismatch fails before any read, so a changed frame count or layout is reported
        // directly.
        ASSERT_EQ (bytes, actual.size() * sizeof (double)) << scene.name;

        std::vector<double> expected (actual.size());
        file.seekg (0);
        file.read (reinterpret_cast<char*> (expected.data()), static_cast<std::streamsize> (bytes));

        for (size_t i = 0; i < actual.size(); ++i)
            ASSERT_EQ (std::memcmp (&actual[i], &expected[i], sizeof (double)), 0)
                << scene.name << " value " << i << ": " << actual[i] << " instead of " << expected[i];
    }
}

TEST (GoldenRender, RendersAreFiniteAndAudible)
{
    for (const auto& scene : scenes())
    {
        const auto out = render (scene);
        double peak = 0;
        for (const auto x : out)
        {
            ASSERT_TRUE (std::isfinite (x)) << scene.name;
            peak = std::max (peak, std::abs (x));
        }
        // The lower bound catches a silent render and the upper bound one that has run away.
        EXPECT_GT (peak, 0.05) << scene.name;
        EXPECT_LT (peak, 1.5) << scene.name;
    }
}
