#include "processor/KesmoAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <string_view>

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

/** How many continuation bytes follow this lead byte, or -1 when no sequence starts with it. */
int continuationBytesAfter (unsigned char lead)
{
    if (lead < 0x80)
        return 0;
    if (lead < 0xc2)
        return -1;
    if (lead < 0xe0)
        return 1;
    if (lead < 0xf0)
        return 2;
    if (lead < 0xf5)
        return 3;
    return -1;
}

// JUCE's XML parser trusts its text to be UTF-8: it steps over as many bytes as
// a lead byte announces, so a malformed sequence can carry it past the end of
// the text and the host's data. A chunk whose text is not well-formed UTF-8 is
// refused like any other unreadable chunk.
bool isWellFormedUtf8 (const unsigned char* text, int numBytes)
{
    for (int i = 0; i < numBytes && text[i] != 0;)
    {
        const auto continuationBytes = continuationBytesAfter (text[i]);

        if (continuationBytes < 0 || continuationBytes >= numBytes - i)
            return false;

        for (int k = 1; k <= continuationBytes; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;

        i += continuationBytes + 1;
    }

    return true;
}

// JUCE's XML parser never returns from a processing instruction followed by
// text inside an element. The chunk's own text has one processing instruction,
// the XML declaration at its start; a text with any other is refused.
bool hasOnlyALeadingDeclaration (std::string_view text)
{
    auto rest = text.substr (std::min (text.size(), text.find_first_not_of (" \t\r\n")));

    if (rest.substr (0, 2) == "<?")
    {
        const auto declarationEnd = rest.find ("?>");

        if (declarationEnd == std::string_view::npos)
            return true;

        rest = rest.substr (declarationEnd + 2);
    }

    return rest.find ("<?") == std::string_view::npos;
}
} // namespace

bool KesmoAudioProcessor::canParseStateText (const void* data, int sizeInBytes) noexcept
{
    // Frames refused for other reasons are left to JUCE's own checks.
    if (sizeInBytes <= 8)
        return true;

    const auto textLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (textLength <= 0)
        return true;

    const auto* text = static_cast<const char*> (data) + 8;
    const auto available = static_cast<size_t> (juce::jmin (sizeInBytes - 8, textLength));
    const std::string_view view (text, static_cast<size_t> (std::find (text, text + available, '\0') - text));

    return isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text), static_cast<int> (available))
           && hasOnlyALeadingDeclaration (view);
}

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
    if (! canParseStateText (data, sizeInBytes))
        return;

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
