// SPDX-License-Identifier: MIT
// The names of the bits of a codec or streaming-protocol mask, from the
// library's flag tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core.hpp"
#include "key_words.hpp"

namespace kestrova::explain {

// Whether a field holds a codec or streaming-protocol mask.
constexpr bool IsMask(FieldKind kind) {
    return kind == FieldKind::VideoCodecMask || kind == FieldKind::AudioCodecMask ||
           kind == FieldKind::StreamingProtocolMask;
}

// The flag table of a mask field; empty for any other kind.
std::span<const FlagName> FlagTableOf(FieldKind kind);

// The name of table that token most likely means: the same letters in
// another case, or a misspelling of it (EditsAllowed); null for none.
// same_letters, when given, says which of the two it is.
const char* NearestFlagName(std::string_view token, std::span<const FlagName> table,
                            bool* same_letters = nullptr);

// "5 (JPEG, MP4V)", or "0".
void AppendMaskText(std::string& out, int32_t mask, std::span<const FlagName> table);
// ["JPEG","MP4V"]
void AppendMaskJson(std::string& out, int32_t mask, std::span<const FlagName> table);
// A mask as JSON members, the one shape of every mask the tool writes:
// "value": 5, "names": ["JPEG","MP4V"]
void AppendMaskJsonMembers(std::string& out, int32_t mask, std::span<const FlagName> table);

}  // namespace kestrova::explain
