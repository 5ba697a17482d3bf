// SPDX-License-Identifier: MIT
// The names of the bits of a codec or streaming-protocol mask, from the
// library's flag tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core.hpp"

namespace kestrova::cli {

// The flag table of a mask field; empty for any other kind.
std::span<const FlagName> FlagTableOf(FieldKind kind);

// What the names of a flag-list key stand for: "video codec", "audio
// codec" or "streaming protocol".
const char* FlagKindName(std::string_view key);

// The name of table that token most likely means: the same letters in
// another case, or a misspelling of it (EditsAllowed); null for none.
// same_letters says which of the two it is.
const char* NearestFlagName(std::string_view token, std::span<const FlagName> table,
                            bool* same_letters);

// "5 (JPEG, MP4V)", or "0".
void AppendMaskText(std::string& out, int32_t mask, std::span<const FlagName> table);
// ["JPEG","MP4V"]
void AppendMaskJson(std::string& out, int32_t mask, std::span<const FlagName> table);

}  // namespace kestrova::cli
