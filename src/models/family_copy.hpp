// SPDX-License-Identifier: MIT
// Filling the host's ServerParam record from a family row of
// FamilyParamTable, and the lookup by friendly name that does it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "code_page.hpp"
#include "find_friendly_row.hpp"
#include "friendly_index.hpp"
#include "kestrova.h"
#include "model_tables.hpp"
#include "table_text.hpp"

namespace kestrova {
namespace family_copy_detail {

// One family's copy into the host's record. Each text goes up to and
// including its terminator, and the bytes after it keep what the host had
// there. The lengths are the table's, known when the library is built, so
// each family has a copy routine of a few fixed moves.
//   On entry: out is the host's record; nothing is read from it.
//   On return: every field holds the family's value, and each byte after a
//     text's terminator, up to its field's end, what the host had there.
//   Held to that by ParamByFriendlyName.KeepsTheHostsBytesAfterEachTerminator
//   and LookupEquivalence.ParamsAgreeWithThePlainReading.
constexpr size_t TextSize(const char* text) {
    return TableTextLength(text) + 1;
}

template <size_t Offset, size_t Size>
void CopyRange(ServerParam* out, const ServerParam& row) {
    std::memcpy(reinterpret_cast<char*>(out) + Offset, reinterpret_cast<const char*>(&row) + Offset,
                Size);
}

#define KESTROVA_COPY_TEXT(field) \
    CopyRange<offsetof(ServerParam, field), TextSize(row.field)>(out, row)

// The six counts and masks run on directly into VideoPath, and FamilyCode
// into FamilyText, so each pair is one copy.
static_assert(offsetof(ServerParam, CameraNumber) == sizeof(ServerParam{}.Name));
static_assert(offsetof(ServerParam, VideoPath) ==
              offsetof(ServerParam, CameraNumber) + 6 * sizeof(int32_t));
static_assert(offsetof(ServerParam, FamilyText) ==
              offsetof(ServerParam, FamilyCode) + sizeof(int32_t));

template <size_t F>
void CopyFamily(ServerParam* out) {
    constexpr const ServerParam& row = FamilyParamTable[F];
    CopyRange<offsetof(ServerParam, CameraNumber), offsetof(ServerParam, VideoPath) -
                                                       offsetof(ServerParam, CameraNumber) +
                                                       TextSize(row.VideoPath)>(out, row);
    KESTROVA_COPY_TEXT(DownstreamPath);
    KESTROVA_COPY_TEXT(UpstreamPath);
    KESTROVA_COPY_TEXT(QuadPath);
    KESTROVA_COPY_TEXT(CameraControlPath);
    KESTROVA_COPY_TEXT(RecallPath);
    KESTROVA_COPY_TEXT(PresetPath);
    KESTROVA_COPY_TEXT(GetDIPath);
    KESTROVA_COPY_TEXT(SetDOPath);
    KESTROVA_COPY_TEXT(SendDataPath);
    CopyRange<offsetof(ServerParam, FamilyCode), sizeof(int32_t) + TextSize(row.FamilyText)>(out,
                                                                                             row);
    CopyRange<offsetof(ServerParam, FamilyValue), sizeof(row.FamilyValue)>(out, row);
}

#undef KESTROVA_COPY_TEXT

using FamilyCopy = void (*)(ServerParam*);

template <size_t... F>
constexpr std::array<FamilyCopy, sizeof...(F)> MakeFamilyCopies(std::index_sequence<F...>) {
    return {&CopyFamily<F>...};
}

inline constexpr auto kFamilyCopies =
    MakeFamilyCopies(std::make_index_sequence<FamilyParamTable.size()>{});

}  // namespace family_copy_detail

// Copies every field of family row family_row but Name into *out.
inline void CopyFamilyParams(size_t family_row, ServerParam* out) {
    family_copy_detail::kFamilyCopies[family_row](out);
}

// Fills *out from a family row, with name, cut to the field, in Name. The
// name may lie in the host's record itself, so it is copied first and in
// byte order.
inline void FillParam(size_t family_row, const char* name, ServerParam* out) {
    constexpr size_t kNameFieldSize = sizeof(ServerParam{}.Name);
    size_t i = 0;
    for (; i + 1 < kNameFieldSize && name[i] != '\0'; ++i) out->Name[i] = name[i];
    out->Name[i] = '\0';
    CopyFamilyParams(family_row, out);
}

// Fills *param from the family of a FriendlyNameTable row, with name in
// Name; gives the family row.
inline int FillParamFromFriendlyRow(int friendly_row, const char* name, ServerParam* param) {
    const size_t family_row = kFriendlyIndex[static_cast<size_t>(friendly_row)].family_row;
    FillParam(family_row, name, param);
    return static_cast<int>(family_row);
}

struct ParamDecision {
    int32_t status = KESTROVA_STATUS_NOT_FOUND;
    int friendly_row = kNoRow;  // FriendlyNameTable row whose name begins the text
    int family_row = kNoRow;    // FamilyParamTable row copied
};

// Finds the family of the first friendly name that begins name; fills
// *param only when one is found. Inline, so that a caller that reads only
// the status does not wait for a decision assembled in memory.
inline ParamDecision FindParamByFriendlyName(const CodePage& cp, const char* name,
                                             ServerParam* param) {
    const int friendly_row = FindFriendlyRow(cp, name);
    if (friendly_row == kNoRow) return ParamDecision{};
    const int family_row = FillParamFromFriendlyRow(friendly_row, name, param);
    return ParamDecision{KESTROVA_STATUS_OK, friendly_row, family_row};
}

}  // namespace kestrova
