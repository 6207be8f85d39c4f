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
// reading of the text produced, to the last bit.

namespace
{

//==============================================================================
/** The non-sample arguments of every frame in a block. */
struct Settings
{
    double sampleRate = 44100.0;
    bool distortionEnable = false;
    bool distortionMode = false;
    double distortionLevel = 0.0;
    bool filterEnable = false;
    double filterLevel = 0.5;
    bool hpDelayLink = false;
    bool lpDelayLink = false;
    bool delayEnable = false;
    double delayLevel = 0.0;
    double multiplierL = 3.0;
    double multiplierR = 4.0;
    bool reverse = false;
    double bpm = 120.0;
    bool mono = false;
};

struct Scene
{
    std::string name;
    double sampleRate;
    int blockSize, frames;
    double amplitude;
    /** The settings of the block that begins at the given frame. */
    std::function<Settings (int)> settingsAt;
};

double asStored (float value) { return static_cast<double> (value); }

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

    scenes.push_back ({ "rate_and_layout_changes", 44100.0, 200, 4000, 1.0, [] (int first)
                        {
                            Settings s;
                            s.sampleRate = first < 1200 ? 44100.0 : 48000.0;
                            s.mono = first >= 2400 && first < 3200;
                            s.distortionEnable = true;
                            s.distortionMode = first >= 1200 && first < 2400;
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
    uint32_t noise = 0x2545f491u;

    for (size_t i = 0; i < frames; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const auto n = static_cast<double> (noise >> 8) / 16777216.0 - 0.5;
        const auto t = static_cast<double> (i);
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

    for (int start = 0; start < scene.frames; start += scene.blockSize)
    {
        const auto n = std::min (scene.blockSize, scene.frames - start);
        const auto s = scene.settingsAt (start);

        if (s.sampleRate != preparedRate)
        {
            engine.prepareToPlay (s.sampleRate);
            preparedRate = s.sampleRate;
        }

        engine.beginBlock (s.sampleRate, s.mono);
        for (int i = 0; i < n; ++i)
        {
            if (i == n - 1)
                engine.markLastSampleOfBlock();

            auto& l = left[static_cast<size_t> (start + i)];
            auto& r = s.mono ? l : right[static_cast<size_t> (start + i)];
            engine.processSample (l, r, &l, &r, s.sampleRate, s.distortionEnable, s.distortionMode, s.distortionLevel, s.filterEnable, s.filterLevel, s.hpDelayLink, s.lpDelayLink, s.delayEnable, s.delayLevel, s.multiplierL, s.multiplierR, s.reverse, s.bpm, n, s.mono);
        }
    }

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
    std::ifstream file (std::string (KESMO_GOLDEN_DIR) + "/" + name + ".f64", std::ios::binary | std::ios::ate);
    if (! file.good())
        return {};
    const auto bytes = static_cast<size_t> (file.tellg());
    std::vector<double> values (bytes / sizeof (double));
    file.seekg (0);
    file.read (reinterpret_cast<char*> (values.data()), static_cast<std::streamsize> (values.size() * sizeof (double)));
    return values;
}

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

    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ (std::memcmp (&actual[i], &expected[i], sizeof (double)), 0)
            << "value " << i << ": " << actual[i] << " instead of " << expected[i];
}

INSTANTIATE_TEST_SUITE_P (StoredRenders,
                          ReferenceGolden,
                          ::testing::ValuesIn (goldenScenes()),
                          [] (const ::testing::TestParamInfo<Scene>& scene)
                          { return scene.param.name; });

} // namespace
