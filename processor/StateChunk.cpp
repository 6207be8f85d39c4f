#include "processor/KesmoAudioProcessor.h"

#include <cmath>

namespace
{
/** One attribute of the saved state: exactly one of the two members is set. */
struct StateAttribute
{
    const char* name;
    juce::AudioParameterBool* KesmoAudioProcessor::*switchParam;
    juce::AudioParameterFloat* KesmoAudioProcessor::*levelParam;
};

constexpr const char* stateTag = "MYPLUGINSETTINGS";

// Saved order: the host order, except that the reverse switch stands before
// the half and double switches. Saved projects depend on this order and these
// names, so neither may change.
constexpr StateAttribute stateAttributes[] = {
    { "dbEnable", &KesmoAudioProcessor::enableParam, nullptr },
    { "dbStop1_8", &KesmoAudioProcessor::stop1_8Param, nullptr },
    { "dbStop1_4", &KesmoAudioProcessor::stop1_4Param, nullptr },
    { "dbStop1_2", &KesmoAudioProcessor::stop1_2Param, nullptr },
    { "dbDistortionEnable", &KesmoAudioProcessor::distortionEnableParam, nullptr },
    { "dbDistortion", nullptr, &KesmoAudioProcessor::distortionParam },
    { "dbDistortionMode", &KesmoAudioProcessor::distortionModeParam, nullptr },
    { "dbFilterEnable", &KesmoAudioProcessor::filterEnableParam, nullptr },
    { "dbFilter", nullptr, &KesmoAudioProcessor::filterParam },
    { "dbHPDelayLink", &KesmoAudioProcessor::hpDelayLinkParam, nullptr },
    { "dbLPDelayLink", &KesmoAudioProcessor::lpDelayLinkParam, nullptr },
    { "dbDelayEnable", &KesmoAudioProcessor::delayEnableParam, nullptr },
    { "dbDelay", nullptr, &KesmoAudioProcessor::delayParam },
    { "dbDelayRev", &KesmoAudioProcessor::delayRevParam, nullptr },
    { "dbDelayHalf", &KesmoAudioProcessor::delayHalfParam, nullptr },
    { "dbDelayDouble", &KesmoAudioProcessor::delayDoubleParam, nullptr },
    { "dbDelayLink", &KesmoAudioProcessor::delayLinkParam, nullptr },
    { "dbDelayL1", &KesmoAudioProcessor::delayL1Param, nullptr },
    { "dbDelayL2", &KesmoAudioProcessor::delayL2Param, nullptr },
    { "dbDelayL3", &KesmoAudioProcessor::delayL3Param, nullptr },
    { "dbDelayL4", &KesmoAudioProcessor::delayL4Param, nullptr },
    { "dbDelayR1", &KesmoAudioProcessor::delayR1Param, nullptr },
    { "dbDelayR2", &KesmoAudioProcessor::delayR2Param, nullptr },
    { "dbDelayR3", &KesmoAudioProcessor::delayR3Param, nullptr },
    { "dbDelayR4", &KesmoAudioProcessor::delayR4Param, nullptr },
};
} // namespace

void KesmoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state (stateTag);

    for (const auto& attribute : stateAttributes)
    {
        if (attribute.switchParam != nullptr)
            state.setAttribute (attribute.name, isOn (*(this->*attribute.switchParam)) ? 1 : 0);
        else
            state.setAttribute (attribute.name, static_cast<double> ((this->*attribute.levelParam)->get()));
    }

    copyXmlToBinary (state, destData);
}

void KesmoAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void KesmoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = getXmlFromBinary (data, sizeInBytes);

    if (state == nullptr || ! state->hasTagName (stateTag))
        return;

    for (const auto& attribute : stateAttributes)
    {
        if (attribute.switchParam != nullptr)
        {
            auto& parameter = *(this->*attribute.switchParam);
            const auto value = state->getDoubleAttribute (attribute.name, isOn (parameter) ? 1.0 : 0.0);
            parameter = ! juce::exactlyEqual (value, 0.0);
        }
        else
        {
            auto& parameter = *(this->*attribute.levelParam);
            const auto value = state->getDoubleAttribute (attribute.name, static_cast<double> (parameter.get()));

            // The range limits every number but not-a-number, which would reach
            // the audio path unchanged; such a level keeps its value instead.
            // A number beyond float's range is brought inside it first, since
            // narrowing it is undefined; the range then limits it as before.
            if (! std::isnan (value))
                parameter = static_cast<float> (juce::jlimit (-2.0, 2.0, value));
        }
    }
}

void KesmoAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}
