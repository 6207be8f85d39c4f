#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kesmo::test
{
/** The declaration that opens every saved state's text. */
inline const std::string xmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

/** The settings element of a new processor, as saved. */
inline const std::string defaultSettingsElement =
    R"(<MYPLUGINSETTINGS dbEnable="1" dbStop1_8="0" dbStop1_4="0" dbStop1_2="0" dbDistortionEnable="1")"
    R"( dbDistortion="0.0" dbDistortionMode="0" dbFilterEnable="1" dbFilter="0.5" dbHPDelayLink="0")"
    R"( dbLPDelayLink="0" dbDelayEnable="1" dbDelay="0.0" dbDelayRev="0" dbDelayHalf="0" dbDelayDouble="0")"
    R"( dbDelayLink="0" dbDelayL1="0" dbDelayL2="0" dbDelayL3="1" dbDelayL4="0" dbDelayR1="0" dbDelayR2="0")"
    R"( dbDelayR3="0" dbDelayR4="1"/>)";

using Bytes = std::vector<std::uint8_t>;

/** A chunk framed by hand: magic, any length field, the text and the closing zero byte. */
inline Bytes frameChunk (const std::string& text, std::uint32_t lengthField, std::uint32_t magic = 0x21324356)
{
    Bytes bytes;
    for (auto word : { magic, lengthField })
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back (static_cast<std::uint8_t> (word >> shift));

    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    return bytes;
}

/** A chunk framed by hand with the right length field. */
inline Bytes frameChunk (const std::string& text)
{
    return frameChunk (text, static_cast<std::uint32_t> (text.size()));
}

/** A chunk holding one element with the given tag and attributes. */
inline Bytes chunkWith (const std::string& attributes, const std::string& tag = "MYPLUGINSETTINGS")
{
    return frameChunk (xmlDeclaration + " <" + tag + " " + attributes + "/>");
}

/** The 464-byte chunk of a new processor. */
inline Bytes defaultChunk()
{
    return frameChunk (xmlDeclaration + " " + defaultSettingsElement);
}
} // namespace kesmo::test
