#pragma once

#include "dsp/DisplayValues.h"
#include "dsp/EffectEngine.h"
#include "dsp/TapeStop.h"
#include "processor/UpdateCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>

/**
    The plug-in's processor: buses, the 25 host parameters, the audio path, the
    saved state and the update check. One per plug-in instance, owned by the
    format wrapper.
*/
class KesmoAudioProcessor : public juce::AudioProcessor
{
public:
    /** Number of display values the editor scrolls through. */
    static constexpr int historySize = kesmo::displayHistorySize;

    /** A display history: index 0 oldest, index 199 newest, each value readable from any thread. */
    using History = kesmo::DisplayHistory;

    /** Declares the buses, creates the engine and the 25 parameters, then starts the update check. */
    KesmoAudioProcessor();
    /** The same, with the update check asking the given service instead of the built-in one. */
    explicit KesmoAudioProcessor (UpdateCheckSettings settings);
    /** Deletes the engine and waits for the update check to end. */
    ~KesmoAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Whether JUCE's XML parser can be trusted with a state chunk's text (well-formed UTF-8, no processing instruction but the leading declaration); the state reader refuses any other. */
    static bool canParseStateText (const void* data, int sizeInBytes) noexcept;

    /** The switch rule: on at 0.5 or more; below, or not a number, off. */
    static bool isOn (const juce::AudioParameterBool& parameter) noexcept { return parameter.get(); }

    /** Display value of the engine's last output frame, 0 to 1 with 0.5 for silence. */
    double getDisplayValue() const noexcept;

    /** Host tempo in beats per minute: 120 when the host gives none (or no number), 1 for 0 or less. */
    double readHostTempo() const;

    /**
        Left and right delay lengths in sixteenths from the note switches and
        Half/Double. With both of those on, Double wins: Half is switched off
        and the host told.
    */
    std::pair<double, double> readNoteLengths();

    /** Length of the chosen tape stop in sixteenths: the longest stop switch that is on, 0 for none. */
    double readStopFactor() const;

    History displayHistory;
    std::atomic<double> stopFactor { 0.0 };
    std::atomic<double> stopDisplayValue { 0.0 };

    juce::AudioParameterBool* enableParam = nullptr;
    juce::AudioParameterBool* stop1_8Param = nullptr;
    juce::AudioParameterBool* stop1_4Param = nullptr;
    juce::AudioParameterBool* stop1_2Param = nullptr;
    juce::AudioParameterBool* distortionEnableParam = nullptr;
    juce::AudioParameterBool* distortionModeParam = nullptr;
    juce::AudioParameterBool* filterEnableParam = nullptr;
    juce::AudioParameterBool* hpDelayLinkParam = nullptr;
    juce::AudioParameterBool* lpDelayLinkParam = nullptr;
    juce::AudioParameterBool* delayEnableParam = nullptr;
    juce::AudioParameterBool* delayRevParam = nullptr;
    juce::AudioParameterBool* delayHalfParam = nullptr;
    juce::AudioParameterBool* delayDoubleParam = nullptr;
    juce::AudioParameterBool* delayLinkParam = nullptr;
    juce::AudioParameterBool* delayL1Param = nullptr;
    juce::AudioParameterBool* delayL2Param = nullptr;
    juce::AudioParameterBool* delayL3Param = nullptr;
    juce::AudioParameterBool* delayL4Param = nullptr;
    juce::AudioParameterBool* delayR1Param = nullptr;
    juce::AudioParameterBool* delayR2Param = nullptr;
    juce::AudioParameterBool* delayR3Param = nullptr;
    juce::AudioParameterBool* delayR4Param = nullptr;

    juce::AudioParameterFloat* distortionParam = nullptr;
    juce::AudioParameterFloat* filterParam = nullptr;
    juce::AudioParameterFloat* delayParam = nullptr;

    std::unique_ptr<kesmo::EffectEngine> engine;

    /** The tape-stop stage after the engine; its capture buffers outlive the engine and the update check. */
    kesmo::TapeStop tapeStop;

    /** Starts the one update check of this processor; later calls start nothing. */
    void startUpdateCheck();
    /** Waits for the thread to end when it is joinable. */
    static void joinThread (std::thread& thread);

    std::atomic<bool> updateCheckStarted { false };
    std::thread updateCheckThread;
    std::atomic<bool> newVersionAvailable { false };

private:
    void checkForUpdate();

    /** Runs the engine over the block's frames, then the return fade and the display history while no stop runs. */
    template <bool mono>
    void processFrames (double* __restrict left, double* __restrict right, int n, double fs, double noteL, double noteR, double tempo, bool noStop) noexcept;

    const UpdateCheckSettings updateCheckSettings;

    /** The float entry's double-precision copy, sized in prepareToPlay so that blocks allocate nothing. */
    juce::AudioBuffer<double> doublePrecisionBlock;
    /** False until prepareToPlay brings a sample rate the engine can be prepared at; audio passes unchanged. */
    bool sampleRateUsable = false;

    juce::AudioParameterBool* addSwitch (const char* id, const char* name, bool defaultValue);
    juce::AudioParameterFloat* addLevel (const char* id, const char* name, float defaultValue);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KesmoAudioProcessor)
};
