/*
 * Sets up the plug-in processor: it declares stereo input and output buses, creates the effect
 * engine, registers the host parameters through two helpers that keep a pointer to each, and
 * starts the background update check once the rest is built. The default constructor delegates to
 * the settings constructor, so both share one setup. Teardown releases the engine and then waits
 * for the update thread. Layout checks accept only mono or stereo with the input matching the
 * output. createPluginFilter is the factory JUCE's format wrappers call for each new instance.
 */
#include "processor/KesmoAudioProcessor.h"

#include "editor/KesmoAudioProcessorEditor.h"

KesmoAudioProcessor::KesmoAudioProcessor()
    : KesmoAudioProcessor (UpdateCheckSettings {})
{
}

KesmoAudioProcessor::KesmoAudioProcessor (UpdateCheckSettings settings)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , updateCheckSettings (std::move (settings))
{
    engine = std::make_unique<kesmo::EffectEngine>();

    // Host order: the index of each parameter is the order of these calls.
    enableParam = addSwitch ("dbEnable", "Enable", true);
    stop1_8Param = addSwitch ("dbStop1_8", "1/8stop", false);
    stop1_4Param = addSwitch ("dbStop1_4", "1/4stop", false);
    stop1_2Param = addSwitch ("dbStop1_2", "1/2stop", false);
    distortionEnableParam = addSwitch ("dbDistortionEnable", "Distortion Enable", true);
    distortionParam = addLevel ("dbDistortion", "Distortion Level", 0.0f);
    distortionModeParam = addSwitch ("dbDistortionMode", "Distortion Mode", false);
    filterEnableParam = addSwitch ("dbFilterEnable", "Filter Enable", true);
    filterParam = addLevel ("dbFilter", "Filter Level", 0.5f);
    hpDelayLinkParam = addSwitch ("dbHPDelayLink", "HPF DelayLink", false);
    lpDelayLinkParam = addSwitch ("dbLPDelayLink", "LPF DelayLink", false);
    delayEnableParam = addSwitch ("dbDelayEnable", "Delay Enable", true);
    delayParam = addLevel ("dbDelay", "Delay Level", 0.0f);
    delayHalfParam = addSwitch ("dbDelayHalf", "Delay 1/2", false);
    delayDoubleParam = addSwitch ("dbDelayDouble", "Delay x2", false);
    delayLinkParam = addSwitch ("dbDelayLink", "Delay Link", false);
    delayRevParam = addSwitch ("dbDelayRev", "Delay REV", false);
    // Of the eight note switches, only Dotted 1/8 on the left and 1/4 on the right start on, so a
    // fresh instance has one length chosen per side.
    delayL1Param = addSwitch ("dbDelayL1", "1/16 (L)", false);
    delayL2Param = addSwitch ("dbDelayL2", "1/8 (L)", false);
    delayL3Param = addSwitch ("dbDelayL3", "Dotted 1/8 (L)", true);
    delayL4Param = addSwitch ("dbDelayL4", "1/4 (L)", false);
    delayR1Param = addSwitch ("dbDelayR1", "1/16 (R)", false);
    delayR2Param = addSwitch ("dbDelayR2", "1/8 (R)", false);
    delayR3Param = addSwitch ("dbDelayR3", "Dotted 1/8 (R)", false);
    delayR4Param = addSwitch ("dbDelayR4", "1/4 (R)", true);

    // Called last so that the thread, which reads updateCheckSettings, starts only after that
    // member and every parameter exist.
    startUpdateCheck();
}

KesmoAudioProcessor::~KesmoAudioProcessor()
{
    engine.reset();
    // Blocks until any update request in flight returns; without the join, destroying a
    // still-joinable std::thread would terminate the program.
    joinThread (updateCheckThread);
}

juce::AudioParameterBool* KesmoAudioProcessor::addSwitch (const char* id, const char* name, bool defaultValue)
{
    // addParameter hands ownership to the AudioProcessor; the raw pointer is kept only for direct
    // reads.
    auto* parameter = new juce::AudioParameterBool (juce::ParameterID { id, 0 }, name, defaultValue);
    addParameter (parameter);
    return parameter;
}

// Levels run linearly from 0 to 1 (skew 1.0), so a host value of 0.12345 snaps to 0.123.
juce::AudioParameterFloat* KesmoAudioProcessor::addLevel (const char* id, const char* name, float defaultValue)
{
    // The two-number constructor keeps its two-decimal value text, while host
    // values snap to the finer steps of 0.001.
    auto* parameter = new juce::AudioParameterFloat (juce::ParameterID { id, 0 }, name, 0.0f, 1.0f, defaultValue);
    parameter->range = juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f);
    addParameter (parameter);
    return parameter;
}

const juce::String KesmoAudioProcessor::getName() const { return "Kesmo"; }

void KesmoAudioProcessor::releaseResources() {}

// Lets hosts that offer 64-bit processing call the double processBlock directly.
bool KesmoAudioProcessor::supportsDoublePrecisionProcessing() const { return true; }
double KesmoAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KesmoAudioProcessor::acceptsMidi() const { return false; }
bool KesmoAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* KesmoAudioProcessor::createEditor()
{
    return new KesmoAudioProcessorEditor (*this);
}

bool KesmoAudioProcessor::hasEditor() const { return true; }

int KesmoAudioProcessor::getNumPrograms() { return 1; }
int KesmoAudioProcessor::getCurrentProgram() { return 0; }
void KesmoAudioProcessor::setCurrentProgram (int) {}
const juce::String KesmoAudioProcessor::getProgramName (int) { return {}; }
void KesmoAudioProcessor::changeProgramName (int, const juce::String&) {}

bool KesmoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // The input must match the output, so mono in with stereo out, or stereo in with mono out, is
    // refused.
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KesmoAudioProcessor();
}
