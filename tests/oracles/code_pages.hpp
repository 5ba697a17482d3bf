// SPDX-License-Identifier: MIT
// The code pages whose rules the tests and fuzz targets run the library
// under: the double-byte code pages a host may run with, given as the
// lead-byte ranges the platform reports for them, and one page that no
// system has, whose lead bytes fall among the letters of the table texts.
#pragma once

#include <array>
#include <iterator>

#include "text_helpers.hpp"

namespace kestrova::oracle {

struct NamedCodePage {
    const char* name;
    CodePage page;
};

inline constexpr LeadByteRange kLeadBytes932[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
inline constexpr LeadByteRange kLeadBytes936[] = {{0x81, 0xFE}};
inline constexpr LeadByteRange kLeadBytes949[] = {{0x81, 0xFE}};
inline constexpr LeadByteRange kLeadBytes950[] = {{0x81, 0xFE}};
inline constexpr LeadByteRange kLeadBytes1361[] = {{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}};

// Lead bytes among the letters, digits and signs of the table texts, so
// that no short cut of the lookups may take those bytes for single-byte
// characters.
inline constexpr LeadByteRange kLeadBytesTableLetters[] = {
    {'-', '-'}, {'1', '1'}, {'K', 'K'}, {'x', 'x'}, {0xA1, 0xFE}};

inline constexpr CodePage kCodePage932 =
    MakeDoubleByteCodePage(kLeadBytes932, std::size(kLeadBytes932));

// The five double-byte code pages, in the order of their numbers.
inline constexpr std::array<NamedCodePage, 5> kDoubleByteCodePages{{
    {"932", kCodePage932},
    {"936", MakeDoubleByteCodePage(kLeadBytes936, std::size(kLeadBytes936))},
    {"949", MakeDoubleByteCodePage(kLeadBytes949, std::size(kLeadBytes949))},
    {"950", MakeDoubleByteCodePage(kLeadBytes950, std::size(kLeadBytes950))},
    {"1361", MakeDoubleByteCodePage(kLeadBytes1361, std::size(kLeadBytes1361))},
}};

inline constexpr NamedCodePage kSingleByte{"single-byte", kSingleByteCodePage};

inline constexpr NamedCodePage kTableLetters{
    "table-letters",
    MakeDoubleByteCodePage(kLeadBytesTableLetters, std::size(kLeadBytesTableLetters))};

}  // namespace kestrova::oracle
