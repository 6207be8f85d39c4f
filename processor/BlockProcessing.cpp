#include "processor/KesmoAudioProcessor.h"

#include <cmath>

namespace
{
bool isUsableSampleRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > 0.0;
}

double* channelPointer (juce::AudioBuffer<double>& buffer, int channel)
{
    return channel < buffer.getNumChannels() ? buffer.getWritePointer (channel) : nullptr;
}

// Of several switches that are on, the last one tested wins.
double noteLength (const juce::AudioParameterBool& sixteenth,
                   const juce::AudioParameterBool& eighth,
                   const juce::AudioParameterBool& dottedEighth,
                   const juce::AudioParameterBool& quarter)
{
    auto length = 0.0;

    if (KesmoAudioProcessor::isOn (sixteenth))
        length = 1.0;
    if (KesmoAudioProcessor::isOn (eighth))
        length = 2.0;
    if (KesmoAudioProcessor::isOn (dottedEighth))
        length = 3.0;
    if (KesmoAudioProcessor::isOn (quarter))
        length = 4.0;

    return length;
}
} // namespace

void KesmoAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    doublePrecisionBlock.setSize (juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()),
                                  juce::jmax (0, maximumExpectedSamplesPerBlock),
                                  false,
                                  false,
                                  true);

    // A rate of 0, below 0 or not a number would size the delay memory to nothing.
    sampleRateUsable = isUsableSampleRate (sampleRate);

    if (! sampleRateUsable)
        return;

    engine->prepare (sampleRate);
    tapeStop.returnFadeSamples = sampleRate * 0.1 / 1000.0;
}

void KesmoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Grows only when a host sends more than it announced in prepareToPlay.
    doublePrecisionBlock.makeCopyOf (buffer, true);
    processBlock (doublePrecisionBlock, midi);
    buffer.makeCopyOf (doublePrecisionBlock, true);
}

void KesmoAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    const auto n = buffer.getNumSamples();
    const auto fs = getSampleRate();
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();

    for (auto channel = ins; channel < juce::jmin (outs, buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, n);

    const auto mono = ! (ins > 1 && outs > 1);
    auto* left = channelPointer (buffer, 0);
    auto* right = mono ? left : channelPointer (buffer, 1);

    if (! isOn (*enableParam) || ! sampleRateUsable || ! isUsableSampleRate (fs))
        return;

    const auto tempo = readHostTempo();

    if (left == nullptr || right == nullptr)
        return;

    const auto [noteL, noteR] = readNoteLengths();

    const auto factor = readStopFactor();
    stopFactor.store (factor, std::memory_order_relaxed);

    if (factor == 0.0)
        tapeStop.resetEndFade();

    engine->beginBlock (fs, mono);
    tapeStop.checkCapture (fs, engine->bufferLength);

    if (mono)
        processFrames<true> (left, nullptr, n, fs, noteL, noteR, tempo, factor == 0.0);
    else
        processFrames<false> (left, right, n, fs, noteL, noteR, tempo, factor == 0.0);

    if (factor == 0.0)
    {
        tapeStop.resetRamp();
        return;
    }

    tapeStop.process (tempo, factor, fs, n, left, right, displayHistory, stopDisplayValue);
}

// The channels are marked as not overlapping anything the engine keeps, so that the compiler can hold the
// engine's state in registers from frame to frame instead of reloading it after every sample written back.
// On the mono path the one channel is left, and right is not used.
template <bool mono>
void KesmoAudioProcessor::processFrames (double* __restrict left,
                                         double* __restrict right,
                                         int n,
                                         double fs,
                                         double noteL,
                                         double noteR,
                                         double tempo,
                                         bool noStop) noexcept
{
    auto& e = *engine;

    // Only the last historySize frames of the block can still be seen once it has ended: the others are not kept.
    const auto firstShownFrame = juce::jmax (0, n - historySize);

    for (int i = 0; i < n; ++i)
    {
        if (i == n - 1)
            e.markLastSampleOfBlock();

        auto* outR = mono ? left + i : right + i;

        // Read for every frame, so that a change from the message thread is heard at the next frame.
        e.processSample (left[i],
                         mono ? left[i] : right[i],
                         left + i,
                         outR,
                         fs,
                         isOn (*distortionEnableParam),
                         isOn (*distortionModeParam),
                         static_cast<double> (distortionParam->get()),
                         isOn (*filterEnableParam),
                         static_cast<double> (filterParam->get()),
                         isOn (*hpDelayLinkParam),
                         isOn (*lpDelayLinkParam),
                         isOn (*delayEnableParam),
                         static_cast<double> (delayParam->get()),
                         noteL,
                         noteR,
                         isOn (*delayRevParam),
                         tempo,
                         n,
                         mono);

        if (noStop)
        {
            // Only the stop stage starts a return fade, so once it has ended none runs for the rest of the block.
            if (tapeStop.stopActive)
                tapeStop.applyReturnFade (left + i, outR);

            if (i >= firstShownFrame)
                displayHistory.push (e.getDisplaySample());
        }
    }
}

double KesmoAudioProcessor::readHostTempo() const
{
    auto tempo = 120.0;

    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
                tempo = *bpm;

    return tempo <= 0.0 ? 1.0 : tempo;
}

std::pair<double, double> KesmoAudioProcessor::readNoteLengths()
{
    auto left = noteLength (*delayL1Param, *delayL2Param, *delayL3Param, *delayL4Param);
    auto right = noteLength (*delayR1Param, *delayR2Param, *delayR3Param, *delayR4Param);

    // Double is tested first and switches Half off, so with both on Double wins.
    if (isOn (*delayDoubleParam))
    {
        if (isOn (*delayHalfParam))
            delayHalfParam->setValueNotifyingHost (0.0f);

        left *= 2.0;
        right *= 2.0;
    }

    if (isOn (*delayHalfParam))
    {
        if (isOn (*delayDoubleParam))
            delayDoubleParam->setValueNotifyingHost (0.0f);

        left *= 0.5;
        right *= 0.5;
    }

    return { left, right };
}

double KesmoAudioProcessor::readStopFactor() const
{
    auto factor = 0.0;

    if (isOn (*stop1_8Param))
        factor = 2.0;
    if (isOn (*stop1_4Param))
        factor = 4.0;
    if (isOn (*stop1_2Param))
        factor = 8.0;

    return factor;
}

double KesmoAudioProcessor::getDisplayValue() const noexcept
{
    return kesmo::displayValueOf (engine->getDisplaySample());
}
