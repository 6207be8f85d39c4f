// Reads any bytes as a saved state, then saves again. Rules checked on every
// input, from the same default state each time:
// - nothing crashes, leaks or touches memory it should not (the sanitizers);
// - every parameter ends finite and in range: switches exactly 0 or 1, levels
//   from 0 to 1 on the 0.001 grid;
// - a chunk that JUCE's binary XML reader refuses, or whose root element is not
//   the settings element, changes nothing and notifies nothing;
// - a chunk whose text is not valid UTF-8 never makes the reader read outside
//   the chunk (the sanitizers);
// - an accepted chunk leaves a state that saves to a well-framed chunk, and
//   reading that chunk back changes and notifies nothing.
#include "FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
/** Counts the parameter changes that the processor reports to its host. */
class NotificationCounter : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int changes = 0;
};

struct Fixture
{
    Fixture()
    {
        processor.getStateInformation (defaultState);
        processor.addListener (&notifications);
    }

    fuzz::OfflineProcessor offline;
    KesmoAudioProcessor& processor = offline.processor;
    juce::MemoryBlock defaultState;
    NotificationCounter notifications;
};

juce::MemoryBlock saveState (KesmoAudioProcessor& processor)
{
    // A block that already holds something: the save must replace all of it.
    juce::MemoryBlock state (1000, true);
    processor.getStateInformation (state);
    return state;
}

void checkParameters (KesmoAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        fuzz::require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "parameter finite and in range");

        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            fuzz::require (value == 0.0f || value == 1.0f, "switch exactly on or off");
        else
            fuzz::require (std::abs (value * 1000.0f - std::round (value * 1000.0f)) < 1.0e-3f, "level on the 0.001 grid");
    }
}

void checkFrame (const juce::MemoryBlock& state)
{
    fuzz::require (state.getSize() > 9, "saved chunk holds a frame");
    uint32_t magic = 0, length = 0;
    std::memcpy (&magic, state.getData(), 4);
    std::memcpy (&length, static_cast<const char*> (state.getData()) + 4, 4);
    fuzz::require (magic == 0x21324356u, "saved chunk starts with the magic");
    fuzz::require (length + 9u == state.getSize(), "saved length field is the size minus 9");
    fuzz::require (static_cast<const char*> (state.getData())[state.getSize() - 1] == 0, "saved chunk ends in a zero byte");
}

/** What JUCE's binary XML reader makes of a chunk. */
enum class Verdict
{
    refused,
    accepted
};

Verdict readerVerdict (const void* data, int size)
{
    // The processor refuses, before parsing, a text that JUCE's parser cannot
    // be trusted with; the harness must not hand such a text to it either.
    if (! KesmoAudioProcessor::canParseStateText (data, size))
        return Verdict::refused;

    const auto element = juce::AudioProcessor::getXmlFromBinary (data, size);
    return element != nullptr && element->hasTagName ("MYPLUGINSETTINGS") ? Verdict::accepted : Verdict::refused;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Fixture fixture;
    auto& processor = fixture.processor;

    processor.setStateInformation (fixture.defaultState.getData(), static_cast<int> (fixture.defaultState.getSize()));
    fuzz::require (saveState (processor) == fixture.defaultState, "the default state restores exactly");

    const auto sizeInBytes = static_cast<int> (std::min<size_t> (size, 1 << 20));
    fixture.notifications.changes = 0;
    processor.setStateInformation (data, sizeInBytes);
    checkParameters (processor);

    const auto saved = saveState (processor);
    checkFrame (saved);

    if (readerVerdict (data, sizeInBytes) == Verdict::refused)
    {
        fuzz::require (saved == fixture.defaultState, "a refused chunk changes nothing");
        fuzz::require (fixture.notifications.changes == 0, "a refused chunk notifies nothing");
        return 0;
    }

    fixture.notifications.changes = 0;
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    fuzz::require (fixture.notifications.changes == 0, "reading a saved chunk back notifies nothing");
    fuzz::require (saveState (processor) == saved, "save, read, save gives the same bytes");
    return 0;
}
