// Drives a new processor through a run of host events taken from the input:
// sample rates (0, negative and not-a-number included), re-preparation with and
// without releaseResources, mono or stereo buses, parameter values (not-a-number
// and infinities included), play-head tempos (the same, or no tempo at all),
// and blocks of any size up to 8192 frames, larger than announced included,
// in either precision, of silence, noise, loud tones or non-finite samples.
// Rules checked on every block:
// - nothing crashes, leaks or touches memory it should not (the sanitizers);
// - while the processor is enabled at a usable rate, every output sample is
//   finite, whatever came in;
// - otherwise the block leaves as it came.
#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();
constexpr int maxFramesPerInput = 32768;

/** With KESMO_FUZZ_TRACE set, prints the events of each input: run a crash input with it to see what happened. */
[[gnu::format (printf, 1, 2)]] void trace (const char* format, ...)
{
    static const bool enabled = std::getenv ("KESMO_FUZZ_TRACE") != nullptr;
    if (! enabled)
        return;

    va_list args;
    va_start (args, format);
    std::vfprintf (stderr, format, args);
    va_end (args);
}

/** A play head whose answer the input chooses: a tempo, a position without one, or none. */
class FuzzPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        if (hasTempo)
            info.setBpm (tempo);
        return info;
    }

    bool hasPosition = false;
    bool hasTempo = false;
    double tempo = 120.0;
};

double pickDouble (FuzzedDataProvider& input, std::initializer_list<double> specials, double low, double high)
{
    if (input.ConsumeBool())
    {
        const auto index = input.ConsumeIntegralInRange<size_t> (0, specials.size() - 1);
        return *(specials.begin() + index);
    }
    return input.ConsumeFloatingPointInRange (low, high);
}

double pickSampleRate (FuzzedDataProvider& input)
{
    return pickDouble (input, { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 0.0, -48000.0, notANumber, infinity, -infinity }, 1000.0, 384000.0);
}

/** What a block of input holds. */
enum class Content
{
    silence,
    noise,
    loudTone,
    withNonFinite,
    tinyValues
};

template <typename Sample>
void fillBlock (juce::AudioBuffer<Sample>& buffer, Content content, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            double s = 0.0;
            switch (content)
            {
                case Content::silence:
                    break;
                case Content::noise:
                    s = random.nextDouble() * 2.0 - 1.0;
                    break;
                case Content::loudTone:
                    s = 8.0 * std::sin (0.05 * i + ch);
                    break;
                case Content::withNonFinite:
                {
                    static constexpr std::array<double, 4> hostile { notANumber, infinity, -infinity, 1.0e-310 };
                    s = random.nextInt (16) == 0 ? hostile[static_cast<size_t> (random.nextInt (4))] : random.nextDouble() - 0.5;
                    break;
                }
                case Content::tinyValues:
                    s = (random.nextDouble() - 0.5) * 1.0e-30;
                    break;
            }
            buffer.setSample (ch, i, static_cast<Sample> (s));
        }
    }
}

bool sameSample (double a, double b)
{
    return (std::isnan (a) && std::isnan (b)) || a == b;
}

template <typename Sample>
void processOneBlock (KesmoAudioProcessor& processor, FuzzedDataProvider& input, int frames, bool rateUsable)
{
    const auto channels = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<Sample> buffer (channels, frames);
    juce::Random random (input.ConsumeIntegral<int64_t>());
    const auto content = static_cast<Content> (input.ConsumeIntegralInRange (0, 4));
    fillBlock (buffer, content, random);

    juce::AudioBuffer<Sample> original;
    original.makeCopyOf (buffer);
    const auto enabled = processor.enableParam->get();
    trace ("block of %d frames, content %d, %s\n", frames, static_cast<int> (content), enabled ? "enabled" : "disabled");

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < channels; ++ch)
    {
        for (int i = 0; i < frames; ++i)
        {
            const auto out = static_cast<double> (buffer.getSample (ch, i));
            if (! std::isfinite (out))
                trace ("channel %d frame %d: %g\n", ch, i, out);
            if (enabled && rateUsable)
                fuzz::require (std::isfinite (out), "output finite while enabled");
            else
                fuzz::require (sameSample (out, static_cast<double> (original.getSample (ch, i))), "block unchanged while disabled or unprepared");
        }
    }
}

void prepare (KesmoAudioProcessor& processor, double sampleRate, int blockSize, bool& rateUsable)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    rateUsable = std::isfinite (sampleRate) && sampleRate > 0.0;
    trace ("prepare at %g Hz, %d frames\n", sampleRate, blockSize);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // One processor serves every input: deleting one waits about 0.1 s for its
    // update check. Each input starts it from the default parameters, its own
    // bus layout and a new prepareToPlay; what survives from earlier inputs
    // (smoothers, crush and tape-stop state) is state a host's session keeps too.
    static fuzz::OfflineProcessor offline;
    auto& processor = offline.processor;
    static FuzzPlayHead playHead;
    processor.setPlayHead (&playHead);
    playHead = FuzzPlayHead();

    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    FuzzedDataProvider input (data, size);
    const auto channels = input.ConsumeBool() ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    fuzz::require (processor.setBusesLayout (layout), "mono and stereo layouts accepted");

    const auto doublePrecision = input.ConsumeBool();
    trace ("%s, %s precision\n", channels.size() == 1 ? "mono" : "stereo", doublePrecision ? "double" : "single");
    auto announced = input.ConsumeIntegralInRange (1, 4096);
    auto rateUsable = false;
    prepare (processor, pickSampleRate (input), announced, rateUsable);

    for (int frames = 0; frames < maxFramesPerInput && input.remaining_bytes() > 0;)
    {
        switch (input.ConsumeIntegralInRange (0, 5))
        {
            case 0:
            case 1:
            {
                const auto index = input.ConsumeIntegralInRange (0, processor.getParameters().size() - 1);
                const auto value = pickDouble (input, { 0.0, 1.0, 0.5, 0.4999, notANumber, infinity, -infinity, -1.0, 2.0 }, 0.0, 1.0);
                auto* parameter = processor.getParameters()[index];
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (static_cast<float> (value));
                parameter->endChangeGesture();
                trace ("parameter %d set to %g, reads %g\n", index, value, static_cast<double> (parameter->getValue()));
                break;
            }
            case 2:
                playHead.hasPosition = input.ConsumeBool();
                playHead.hasTempo = input.ConsumeBool();
                playHead.tempo = pickDouble (input, { 120.0, 0.0, -120.0, 1.0e-9, 1.0e9, notANumber, infinity, -infinity }, 1.0, 999.0);
                trace ("play head: position %d, tempo %d, %g bpm\n", playHead.hasPosition, playHead.hasTempo, playHead.tempo);
                break;
            case 3:
                if (input.ConsumeBool())
                    processor.releaseResources();
                announced = input.ConsumeIntegralInRange (1, 4096);
                prepare (processor, pickSampleRate (input), announced, rateUsable);
                break;
            default:
            {
                const auto blockSize = input.ConsumeBool() ? announced : input.ConsumeIntegralInRange (1, 8192);
                if (doublePrecision)
                    processOneBlock<double> (processor, input, blockSize, rateUsable);
                else
                    processOneBlock<float> (processor, input, blockSize, rateUsable);
                frames += blockSize;
                break;
            }
        }
    }
    return 0;
}
