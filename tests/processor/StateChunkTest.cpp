/*
 * Tests saving and loading the processor's state chunk: eight header bytes, then the XML text,
 * then a closing zero byte. The helpers copy chunks into byte vectors, read one attribute's saved
 * text, and move every parameter off its default so that a kept or reset value shows. The tests
 * check the default chunk byte for byte, how levels and switches are written and parsed, and that
 * a round trip saves the same bytes again. A malformed chunk must change nothing and notify
 * nothing, and an accepted one notifies only for values it actually changes.
 */
#include "../support/DefaultStateChunk.h"
#include "../support/NotificationCounter.h"
#include "processor/KesmoAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using namespace kesmo::test;

// Copies the block's bytes by iterator range, so the size of the vector equals getSize().
Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

Bytes saveState (KesmoAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return toBytes (block);
}

// setStateInformation takes its size as an int, so the vector's size is cast.
void loadState (KesmoAudioProcessor& processor, const Bytes& bytes)
{
    processor.setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
}

// Normalised values in the processor's parameter order. Tests index into this order: 0 is enable
// and 12 is dbDelay.
std::vector<float> valuesOf (const KesmoAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

/** The value text of one attribute in a saved chunk. */
std::string savedText (KesmoAudioProcessor& processor, const std::string& attribute)
{
    const auto bytes = saveState (processor);
    // Drops the eight header bytes and the trailing zero byte, leaving only the XML text to
    // search.
    const std::string text (bytes.begin() + 8, bytes.end() - 1);
    // The leading space and the trailing =" make only a whole attribute name match. A search for
    // dbDelay therefore cannot hit an attribute whose name merely ends in those letters.
    const auto key = " " + attribute + "=\"";
    const auto start = text.find (key);
    if (start == std::string::npos)
        return "<missing>";

    const auto valueStart = start + key.size();
    // The value runs up to the next double quote. Entities are not unescaped.
    return text.substr (valueStart, text.find ('"', valueStart) - valueStart);
}

/** Moves every parameter away from its default, so that a reset would show. */
void setNonDefaultValues (KesmoAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() >= 0.5f ? 0.0f : 1.0f);

    *processor.distortionParam = 0.123f;
    *processor.filterParam = 0.777f;
    *processor.delayParam = 0.3f;
}

} // namespace

// The saved chunk is 464 bytes: 8 header bytes, 455 bytes of text and one zero byte. Saving the
// current program's state gives the same bytes.
TEST (StateChunk, NewProcessorWritesTheDefaultChunkByteForByte)
{
    KesmoAudioProcessor processor;
    const auto bytes = saveState (processor);

    // The XML declaration and the settings element, joined by one space, form the whole text.
    const std::string text = xmlDeclaration + " " + defaultSettingsElement;
    ASSERT_EQ (text.size(), 455u);
    EXPECT_EQ (bytes, defaultChunk());
    ASSERT_EQ (bytes.size(), 464u);
    // The header is compared as literal bytes. The withLength lambda below shows that bytes 4 to 7
    // hold a length, stored least significant byte first.
    EXPECT_EQ (Bytes (bytes.begin(), bytes.begin() + 8), (Bytes { 0x56, 0x43, 0x32, 0x21, 0xC7, 0x01, 0x00, 0x00 }));

    juce::MemoryBlock programState;
    processor.getCurrentProgramStateInformation (programState);
    EXPECT_EQ (toBytes (programState), bytes);
}

TEST (StateChunk, WritingReplacesTheWholeBlock)
{
    KesmoAudioProcessor processor;
    // The block starts at 2000 zeroed bytes and ends at 464. A save therefore replaces the block's
    // contents rather than writing into its front and leaving the tail.
    juce::MemoryBlock block (2000, true);
    processor.getStateInformation (block);
    EXPECT_EQ (block.getSize(), 464u);
}

TEST (StateChunk, LevelValueTexts)
{
    struct Case
    {
        float level;
        const char* text;
    };

    // Levels a float holds exactly print short but keep a ".0" when whole. Other levels print the
    // float's exact value as a double, so 0.3f saves as 0.300000011920929 rather than 0.3.
    const Case cases[] = {
        { 0.0f, "0.0" },
        { 0.5f, "0.5" },
        { 0.25f, "0.25" },
        { 1.0f, "1.0" },
        { 0.3f, "0.300000011920929" },
        { 0.123f, "0.1230000033974648" },
        { 0.05f, "0.05000000074505806" },
        { 0.001f, "0.001000000047497451" },
    };

    KesmoAudioProcessor processor;
    for (const auto& c : cases)
    {
        *processor.delayParam = c.level;
        // This makes sure the parameter stored the float unchanged, so that only the text writer
        // is under test.
        ASSERT_EQ (processor.delayParam->get(), c.level) << c.text;
        EXPECT_EQ (savedText (processor, "dbDelay"), c.text);
    }
}

TEST (StateChunk, SwitchesAreSavedByTheSwitchRule)
{
    KesmoAudioProcessor processor;
    // The cast reaches the base class's setValue, which sets a raw normalised value that the bool
    // parameter's own assignment cannot express.
    auto& toggle = static_cast<juce::AudioProcessorParameter&> (*processor.stop1_4Param);

    // The switch is saved as 1 from 0.5 upwards and as 0 at 0.4999, so the boundary value 0.5
    // itself counts as on.
    toggle.setValue (0.5f);
    EXPECT_EQ (savedText (processor, "dbStop1_4"), "1");

    toggle.setValue (0.4999f);
    EXPECT_EQ (savedText (processor, "dbStop1_4"), "0");
}

TEST (StateChunk, RoundTripIntoAnotherProcessorAndReSaveByteIdentical)
{
    // Every value is off its default, so a load that reset anything would fail the comparison.
    // Saving again from the target must give exactly the same bytes.
    KesmoAudioProcessor source;
    setNonDefaultValues (source);
    const auto saved = saveState (source);

    KesmoAudioProcessor target;
    loadState (target, saved);
    EXPECT_EQ (valuesOf (target), valuesOf (source));
    EXPECT_EQ (target.filterParam->get(), 0.777f);
    EXPECT_EQ (saveState (target), saved);

    KesmoAudioProcessor viaProgram;
    // Loading through the program-state entry gives the same values as setStateInformation.
    viaProgram.setCurrentProgramStateInformation (saved.data(), static_cast<int> (saved.size()));
    EXPECT_EQ (valuesOf (viaProgram), valuesOf (source));
}

TEST (StateChunk, EveryFailureChangesNothingAndNotifiesNothing)
{
    // A valid chunk with two attributes, which each failure case below alters in one way.
    const auto valid = chunkWith (R"(dbEnable="0" dbDelay="0.5")");
    // Writes the given length into bytes 4 to 7, least significant byte first, leaving the rest of
    // the chunk as it was.
    const auto withLength = [&valid] (std::uint32_t length)
    {
        auto bytes = valid;
        bytes[4] = static_cast<std::uint8_t> (length);
        bytes[5] = static_cast<std::uint8_t> (length >> 8);
        bytes[6] = static_cast<std::uint8_t> (length >> 16);
        bytes[7] = static_cast<std::uint8_t> (length >> 24);
        return bytes;
    };

    struct Case
    {
        const char* what;
        Bytes bytes;
    };

    // The wrong-magic case keeps the text and gives a correct length, the size minus 8 header
    // bytes and 1 zero byte. Only the magic is at fault, so that is what must be rejected.
    const Case cases[] = {
        { "empty", {} },
        { "magic and length only", Bytes (valid.begin(), valid.begin() + 8) },
        { "wrong magic", frameChunk (std::string (valid.begin() + 8, valid.end() - 1), static_cast<std::uint32_t> (valid.size() - 9), 0x21324357) },
        { "length 0", withLength (0) },
        { "length 0x80000000", withLength (0x80000000u) },
        { "length 0xffffffff", withLength (0xffffffffu) },
        { "not XML", frameChunk ("dbEnable=0") },
        { "unclosed element", frameChunk (xmlDeclaration + R"( <MYPLUGINSETTINGS dbEnable="0")") },
        { "other tag", chunkWith (R"(dbEnable="0" dbDelay="0.5")", "MYPLUGINSETTING") },
        // Bytes that are not UTF-8 once led the parser past the end of the text.
        { "invalid lead byte in a value", chunkWith ("dbEnable=\"0\" dbDelay=\"0.5\xff\"") },
        { "invalid lead byte before the element", frameChunk (xmlDeclaration + " \xff<MYPLUGINSETTINGS dbEnable=\"0\"/>") },
        { "sequence cut by the length field", frameChunk (xmlDeclaration + R"( <MYPLUGINSETTINGS dbEnable="0"/>)" + "\xc3") },
        { "processing instruction inside the element", frameChunk (xmlDeclaration + R"( <MYPLUGINSETTINGS dbEnable="0"><?x?>a</MYPLUGINSETTINGS>)") },
        { "lead byte without its continuation", frameChunk (xmlDeclaration + " \xf2\xf2\xf2\xf2<MYPLUGINSETTINGS dbEnable=\"0\"/>") },
    };

    KesmoAudioProcessor processor;
    // Values start off their defaults, so a failure that fell back to defaults would also show.
    setNonDefaultValues (processor);
    const auto before = valuesOf (processor);

    for (const auto& c : cases)
    {
        // A new counter for each case, so every count starts at zero.
        NotificationCounter notifications (processor);
        loadState (processor, c.bytes);

        EXPECT_EQ (valuesOf (processor), before) << c.what;
        EXPECT_EQ (notifications.count, 0) << c.what;
    }

    // A null pointer with a size of zero is one more input that must leave every value as it was.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (valuesOf (processor), before);
}

TEST (StateChunk, AcceptedFramesAndElements)
{
    const std::string text = xmlDeclaration + R"( <MYPLUGINSETTINGS dbEnable="0"/>)";
    auto withoutZeroByte = frameChunk (text);
    // Removing the last byte drops the closing zero, so the chunk ends right after the text.
    withoutZeroByte.pop_back();

    struct Case
    {
        const char* what;
        Bytes bytes;
    };

    // Accepted: a tag in another letter case, a length field larger than the data, a chunk with no
    // zero byte, unknown attributes, children and text, and valid multi-byte UTF-8. The child's
    // dbDelay is not applied, because only index 0 may differ afterwards.
    const Case cases[] = {
        { "tag in lower case", chunkWith (R"(dbEnable="0")", "myPluginSettings") },
        { "length larger than the data", frameChunk (text, 5000) },
        { "no closing zero byte", withoutZeroByte },
        { "other attributes and children", frameChunk (xmlDeclaration + R"( <MYPLUGINSETTINGS dbEnable="0" extra="1"><CHILD dbDelay="1"/>text</MYPLUGINSETTINGS>)") },
        { "text beyond ASCII", frameChunk (xmlDeclaration + " <MYPLUGINSETTINGS dbEnable=\"0\" note=\"caf\xc3\xa9 \xe9\x9f\xb3 \xf0\x9f\x8e\xb5\"/>") },
    };

    KesmoAudioProcessor processor;
    const auto before = valuesOf (processor);

    for (const auto& c : cases)
    {
        *processor.enableParam = true;
        // The counter is created after enable is turned on, so the one counted notification is the
        // load turning it off again.
        NotificationCounter notifications (processor);
        loadState (processor, c.bytes);

        EXPECT_FALSE (KesmoAudioProcessor::isOn (*processor.enableParam)) << c.what;
        EXPECT_EQ (notifications.count, 1) << c.what;

        auto after = valuesOf (processor);
        // Enable is at index 0. Putting its old value back lets the remaining parameters be
        // compared with their defaults.
        after[0] = before[0];
        EXPECT_EQ (after, before) << c.what;
    }
}

TEST (StateChunk, MissingOrMisspelledAttributesKeepTheirValues)
{
    KesmoAudioProcessor processor;
    setNonDefaultValues (processor);
    auto expected = valuesOf (processor);

    NotificationCounter notifications (processor);
    // Attribute names are case sensitive: dbenable and DBDELAY are ignored. Only dbDelay applies,
    // at index 12, so one parameter changes and there is one notification.
    loadState (processor, chunkWith (R"(dbenable="1" DBDELAY="0.9" dbDelay="0.5")"));

    expected[12] = 0.5f;
    EXPECT_EQ (valuesOf (processor), expected);
    EXPECT_EQ (notifications.count, 1);
}

TEST (StateChunk, SwitchAttributeTexts)
{
    struct Case
    {
        const char* text;
        bool on;
    };

    // Any text that parses to a nonzero number is on, including leading spaces and nan. Words such
    // as true or yes, an empty text and every form of zero, -0 included, are off.
    const Case cases[] = {
        { "0.3", true },
        { "-1", true },
        { "2", true },
        { "  1", true },
        { "1", true },
        { "nan", true },
        { "true", false },
        { "yes", false },
        { "", false },
        { "0", false },
        { "0.0", false },
        { "-0", false },
    };

    KesmoAudioProcessor processor;
    for (const auto& c : cases)
    {
        *processor.delayLinkParam = ! c.on;
        // Each parameter starts opposite to the expected result, so an attribute that was ignored
        // would fail the check.
        loadState (processor, chunkWith (std::string ("dbDelayLink=\"") + c.text + "\""));
        EXPECT_EQ (processor.delayLinkParam->get(), c.on) << '"' << c.text << '"';
        // The normalised value must also be exactly 0 or 1.
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (processor.delayLinkParam)->getValue(), c.on ? 1.0f : 0.0f) << '"' << c.text << '"';
    }
}

TEST (StateChunk, LevelAttributeTexts)
{
    struct Case
    {
        const char* text;
        float level;
    };

    // Levels start at 0.777, so a kept value shows.
    const Case cases[] = {
        { "0.12345", 0.123f },
        { "2", 1.0f },
        { "-1", 0.0f },
        { "0.300000011920929", 0.3f },
        { "abc", 0.0f },
        { "", 0.0f },
        { " 0.25", 0.25f },
        { "nan", 0.777f },
        { "-NaN", 0.777f },
        { "1e300", 1.0f },
        { "-1e300", 0.0f },
        { "inf", 1.0f },
    };

    KesmoAudioProcessor processor;
    for (const auto& c : cases)
    {
        *processor.filterParam = 0.777f;
        // Values beyond the range, infinities included, clamp to 0 or 1. Text that does not parse,
        // and empty text, give 0. NaN of either sign keeps 0.777, and a leading space is skipped.
        // 0.12345 comes back as 0.123f.
        loadState (processor, chunkWith (std::string ("dbFilter=\"") + c.text + "\""));
        EXPECT_EQ (processor.filterParam->get(), c.level) << '"' << c.text << '"';
    }
}

TEST (StateChunk, ReadingTheSameChunkTwiceNotifiesOnlyTheFirstTime)
{
    KesmoAudioProcessor source;
    setNonDefaultValues (source);
    const auto saved = saveState (source);

    KesmoAudioProcessor target;
    NotificationCounter notifications (target);

    loadState (target, saved);
    // Every parameter of the source differs from the target's defaults, so the first load notifies
    // 25 times. The second load finds nothing to change and adds no notifications.
    EXPECT_EQ (notifications.count, 25);

    loadState (target, saved);
    EXPECT_EQ (notifications.count, 25);
}
