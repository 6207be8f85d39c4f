#include "../support/DefaultStateChunk.h"
#include "../support/NotificationCounter.h"
#include "PluginHostFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace kesmo::test;

// Both wrappers carry the plug-in's chunk in a VST2 chunk bank: "CcnK", the
// bank's size, "FBCh", version, plug-in ID, plug-in version, program count,
// current program, 124 reserved bytes and the chunk's size, all big-endian,
// 160 bytes in all. JUCE's VST3 wrapper puts a "VstW" header of 16 bytes
// before the bank and its own private data (bypass state) after the chunk,
// and JUCE's VST3 host keeps that component state, base64-encoded, in an
// XML element of its own.
constexpr size_t bankHeaderSize = 160;
constexpr size_t vst3HeaderSize = 16;
const std::string privateDataTag = "JUCEPrivateData";

Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

std::uint32_t readBigEndian (const Bytes& bytes, size_t offset)
{
    std::uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | bytes[offset + i];
    return value;
}

void writeBigEndian (Bytes& bytes, size_t offset, size_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t> (value >> (24 - 8 * i));
}

std::string textAt (const Bytes& bytes, size_t offset, size_t length)
{
    return { bytes.begin() + static_cast<std::ptrdiff_t> (offset), bytes.begin() + static_cast<std::ptrdiff_t> (offset + length) };
}

/** A host's saved state split around the plug-in's own chunk. */
struct WrappedState
{
    Bytes before;
    Bytes chunk;
    Bytes after;
};

/** The format wrapper's bytes (the VST3 component state, or the VST2 bank) inside a host's saved state. */
Bytes wrapperBytes (ModuleFormat format, const Bytes& hostState)
{
    if (format == ModuleFormat::vst2)
        return hostState;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.data(), static_cast<int> (hostState.size()));
    if (xml == nullptr || ! xml->hasTagName ("VST3PluginState") || xml->getChildByName ("IComponent") == nullptr)
    {
        ADD_FAILURE() << "not a VST3 host state";
        return {};
    }

    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return toBytes (component);
}

WrappedState unwrap (ModuleFormat format, const Bytes& hostState)
{
    const auto bytes = wrapperBytes (format, hostState);
    const auto bankStart = format == ModuleFormat::vst3 ? vst3HeaderSize : 0;

    if (bytes.size() < bankStart + bankHeaderSize)
    {
        ADD_FAILURE() << "saved state of " << bytes.size() << " bytes is too short";
        return {};
    }

    if (format == ModuleFormat::vst3)
    {
        EXPECT_EQ (textAt (bytes, 0, 4), "VstW");
    }

    EXPECT_EQ (textAt (bytes, bankStart, 4), "CcnK");
    EXPECT_EQ (textAt (bytes, bankStart + 8, 4), "FBCh");
    EXPECT_EQ (textAt (bytes, bankStart + 16, 4), "Nw5k");
    // JUCE's VST2 host leaves the bank's size at 0.
    EXPECT_EQ (readBigEndian (bytes, bankStart + 4), format == ModuleFormat::vst3 ? bytes.size() - bankStart - 8 : 0);

    const auto chunkStart = bankStart + bankHeaderSize;
    const size_t bankChunkSize = readBigEndian (bytes, chunkStart - 4);
    EXPECT_EQ (chunkStart + bankChunkSize, bytes.size());

    size_t trailerSize = 0;
    if (format == ModuleFormat::vst3)
    {
        // Zero padding, the private data, its size (little-endian, 8 bytes) and the tag.
        const auto tagStart = bytes.size() - privateDataTag.size();
        EXPECT_EQ (textAt (bytes, tagStart, privateDataTag.size()), privateDataTag);
        const auto privateSize = static_cast<size_t> (bytes[tagStart - 8]) | static_cast<size_t> (bytes[tagStart - 7]) << 8;
        trailerSize = 8 + privateSize + 8 + privateDataTag.size();
    }

    if (chunkStart + trailerSize > bytes.size())
    {
        ADD_FAILURE() << "private data of " << trailerSize << " bytes does not fit";
        return {};
    }

    const auto chunkEnd = bytes.size() - trailerSize;
    return { Bytes (bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t> (chunkStart)),
             Bytes (bytes.begin() + static_cast<std::ptrdiff_t> (chunkStart), bytes.begin() + static_cast<std::ptrdiff_t> (chunkEnd)),
             Bytes (bytes.begin() + static_cast<std::ptrdiff_t> (chunkEnd), bytes.end()) };
}

/** A host state as the host would save it, with another chunk in place of the plug-in's own. */
Bytes wrap (ModuleFormat format, const WrappedState& parts)
{
    auto bytes = parts.before;
    bytes.insert (bytes.end(), parts.chunk.begin(), parts.chunk.end());
    bytes.insert (bytes.end(), parts.after.begin(), parts.after.end());

    const auto bankStart = format == ModuleFormat::vst3 ? vst3HeaderSize : 0;
    if (format == ModuleFormat::vst3)
        writeBigEndian (bytes, bankStart + 4, bytes.size() - bankStart - 8);

    writeBigEndian (bytes, bankStart + bankHeaderSize - 4, parts.chunk.size() + parts.after.size());

    if (format == ModuleFormat::vst2)
        return bytes;

    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return toBytes (block);
}

Bytes hostState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return toBytes (block);
}

void loadHostState (juce::AudioPluginInstance& plugin, const Bytes& bytes)
{
    plugin.setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
}

/** The 25 parameter values as the host sees them (without the VST3 wrapper's bypass). */
std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (int i = 0; i < 25; ++i)
        values.push_back (plugin.getParameters()[i]->getValue());
    return values;
}

/** Every switch of a new instance flipped and the levels at 0.123, 0.777 and 0.3, set as a host would.
    (JUCE's VST2 host reports no defaults, so the current values stand for them.) */
std::vector<float> setNonDefaultValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (int i = 0; i < 25; ++i)
    {
        auto* parameter = plugin.getParameters()[i];
        auto value = parameter->getValue() >= 0.5f ? 0.0f : 1.0f;
        if (i == 5)
            value = 0.123f;
        else if (i == 8)
            value = 0.777f;
        else if (i == 12)
            value = 0.3f;

        parameter->setValueNotifyingHost (value);
        values.push_back (value);
    }
    return values;
}

class StateChunkHost : public ::testing::TestWithParam<ModuleFormat>
{
};
} // namespace

TEST_P (StateChunkHost, NewInstanceSavesTheDefaultChunkInsideTheWrapper)
{
    auto plugin = loadKesmo (GetParam());
    ASSERT_NE (plugin, nullptr);

    const auto parts = unwrap (GetParam(), hostState (*plugin));
    EXPECT_EQ (parts.chunk.size(), 464u);
    EXPECT_EQ (parts.chunk, defaultChunk());
}

TEST_P (StateChunkHost, RoundTripIntoASecondInstanceAndReSaveByteIdentical)
{
    auto source = loadKesmo (GetParam());
    ASSERT_NE (source, nullptr);
    const auto expected = setNonDefaultValues (*source);
    const auto saved = hostState (*source);

    const auto chunk = unwrap (GetParam(), saved).chunk;
    const std::string text (chunk.begin() + 8, chunk.end() - 1);
    EXPECT_NE (text.find (R"( dbDistortion="0.1230000033974648" )"), std::string::npos) << text;
    EXPECT_NE (text.find (R"( dbFilter="0.7770000100135803" )"), std::string::npos) << text;
    EXPECT_NE (text.find (R"( dbDelay="0.300000011920929" )"), std::string::npos) << text;

    auto target = loadKesmo (GetParam());
    ASSERT_NE (target, nullptr);
    loadHostState (*target, saved);

    EXPECT_EQ (valuesOf (*target), expected);
    EXPECT_EQ (hostState (*target), saved);
}

TEST_P (StateChunkHost, EveryFailureChangesNothingAndNotifiesNothing)
{
    auto plugin = loadKesmo (GetParam());
    ASSERT_NE (plugin, nullptr);
    setNonDefaultValues (*plugin);

    const auto saved = hostState (*plugin);
    const auto parts = unwrap (GetParam(), saved);
    const auto& valid = parts.chunk;
    const auto values = valuesOf (*plugin);

    const auto withLength = [&valid] (std::uint32_t length)
    {
        auto bytes = valid;
        for (size_t i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<std::uint8_t> (length >> (8 * i));
        return bytes;
    };

    struct Case
    {
        const char* what;
        Bytes chunk;
    };

    const Case cases[] = {
        { "one byte", Bytes (1, 0x56) },
        { "magic and length only", Bytes (valid.begin(), valid.begin() + 8) },
        { "wrong magic", frameChunk (std::string (valid.begin() + 8, valid.end() - 1), static_cast<std::uint32_t> (valid.size() - 9), 0x21324357) },
        { "length 0", withLength (0) },
        { "length 0x80000000", withLength (0x80000000u) },
        { "not XML", frameChunk ("dbEnable=0") },
        { "other tag", chunkWith (R"(dbEnable="1" dbDelay="0.5")", "MYPLUGINSETTING") },
    };

    for (const auto& c : cases)
    {
        NotificationCounter notifications (*plugin);
        loadHostState (*plugin, wrap (GetParam(), { parts.before, c.chunk, parts.after }));

        EXPECT_EQ (notifications.count, 0) << c.what;
        EXPECT_EQ (valuesOf (*plugin), values) << c.what;
        EXPECT_EQ (unwrap (GetParam(), hostState (*plugin)).chunk, valid) << c.what;
    }

    // The same frame with a chunk that parses does reach the plug-in.
    loadHostState (*plugin, wrap (GetParam(), { parts.before, chunkWith (R"(dbDelay="0.5")"), parts.after }));
    EXPECT_EQ (plugin->getParameters()[12]->getValue(), 0.5f);
}

TEST_P (StateChunkHost, ReadingTheSameStateTwiceNotifiesOnlyTheFirstTime)
{
    auto source = loadKesmo (GetParam());
    ASSERT_NE (source, nullptr);
    setNonDefaultValues (*source);
    const auto saved = hostState (*source);

    auto target = loadKesmo (GetParam());
    ASSERT_NE (target, nullptr);
    NotificationCounter notifications (*target);

    loadHostState (*target, saved);
    EXPECT_EQ (notifications.count, 25);

    loadHostState (*target, saved);
    EXPECT_EQ (notifications.count, 25);
}

INSTANTIATE_TEST_SUITE_P (Modules,
                          StateChunkHost,
                          ::testing::Values (ModuleFormat::vst3, ModuleFormat::vst2),
                          [] (const auto& testInfo)
                          { return toString (testInfo.param); });
