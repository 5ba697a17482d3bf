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

namespace kestrova::cli {

// Whether a field holds a codec or streaming-protocol mask.
constexpr bool IsMask(FieldKind kind) {
    return kind == FieldKind::VideoCodecMask || kind == FieldKind::AudioCodecMask ||
           kind == FieldKind::StreamingProtocolMask;
}

// The flag table of a mask field; empty for any other kind.
std::span<const FlagName> FlagTableOf(FieldKind kind);

// "5 (JPEG, MP4V)", or "0".
void AppendMaskText(std::string& out, int32_t mask, std::span<const FlagName> table);
// ["JPEG","MP4V"]
void AppendMaskJson(std::string& out, int32_t mask, std::span<const FlagName> table);
// A mask as JSON members, the one shape of every mask the tool writes:
// "value": 5, "names": ["JPEG","MP4V"]
void AppendMaskJsonMembers(std::string& out, int32_t mask, std::span<const FlagName> table);

}  // namespace kestrova::cli
