// SPDX-License-Identifier: MIT
#include "resolve_friendly_name.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "family_copy.hpp"
#include "find_friendly_row.hpp"
#include "friendly_index.hpp"
#include "model_tables.hpp"
#include "table_text.hpp"
#include "text_helpers.hpp"

namespace kestrova {
namespace {

// TextCopyBytes of n bytes from a text known to hold at least n characters
// before its terminator. Single-byte, that is a plain copy, unless the two
// buffers overlap (a host may pass one buffer for both), where the helper's
// byte order decides what is read. kApart: the caller knows them apart.
//   On entry: src holds n characters or more before its terminator.
//   On return: dst[0, n) as TextCopyBytes leaves it.
//   Held equal to it by LookupEquivalence.OverlappingBuffersGiveThePlainReadingsBytes
//   and LookupEquivalence.MappingAgreesWithThePlainReading.
template <bool kApart>
KESTROVA_ALWAYS_INLINE void CopyKnownBytes(const CodePage& cp, char* dst, const char* src,
                                           size_t n) {
    const auto d = reinterpret_cast<uintptr_t>(dst);
    const auto s = reinterpret_cast<uintptr_t>(src);
    if (!cp.double_byte && (kApart || d + n <= s || s + n <= d)) {
        std::memcpy(dst, src, n);
    } else {
        TextCopyBytes(cp, dst, src, n);
    }
}

// The mapped name that d (status OK) decided for id, in out[0..11].
template <bool kApart = false>
KESTROVA_ALWAYS_INLINE void WriteName(const CodePage& cp, const char* id, const MapDecision& d,
                                      char* out) {
    if (d.prefix_row != kNoRow) {
        // The short model code, then the five characters behind the prefix.
        const ModelPrefix& m = ModelPrefixTable[static_cast<size_t>(d.prefix_row)];
        std::memcpy(out, m.ShortModel, kShortModelLength + 1);
        CopyKnownBytes<kApart>(cp, out + kShortModelLength, id + kLongPrefixLength,
                               kPrefixTailLength);
        out[kShortModelLength + kPrefixTailLength] = '\0';
        return;
    }
    // The id's own first eleven characters.
    CopyKnownBytes<kApart>(cp, out, id, kMappedNameLength);
    out[kMappedNameLength] = '\0';
}

// The family row that the mapped name of d reaches, or kNoRow.
KESTROVA_ALWAYS_INLINE int MappedNameFamily(const CodePage& cp, const char* id,
                                            const MapDecision& d, bool bytewise) {
    int name_row;
    if (bytewise && !cp.double_byte) {
        // Fast path: the mapped name's row, found without writing the name.
        //   On entry: single-byte, so the mapped name is the id's own first
        //     eleven bytes, or a short model code and the five bytes after
        //     its long prefix.
        //   On return: the row that FindFriendlyRow gives for the written
        //     name. Of a prefixed id only the short model code's group can
        //     hold it, and the tail may complete a longer name
        //     ("QN8167-MOVA"); of any other id, the row that begins the id
        //     begins its first eleven bytes too, and no earlier row does.
        //   Held equal to the plain path by
        //   LookupEquivalence.ParamForServerIsTheMappingThenTheParamsOfTheMappedName.
        if (d.prefix_row != kNoRow) {
            const KeyGroup& group =
                kFriendlyGroups.groups[kPrefixGroups[static_cast<size_t>(d.prefix_row)]];
            name_row = GroupRow(group, id + kLongPrefixLength);
        } else {
            name_row = d.friendly_row;
        }
    } else {
        // The plain path: the name is written, then looked up.
        char name[kMappedNameLength + 1];
        WriteName(cp, id, d, name);
        name_row = FindFriendlyRow(cp, name);
    }
    return name_row == kNoRow ? kNoRow : kFriendlyIndex[static_cast<size_t>(name_row)].family_row;
}

// The resolver: the mapping of id, reading only its first 14 bytes at most
// and writing nothing; with kFamily also the family of the mapped name,
// which the friendly-name export does not need. Both lookups below go
// through it.
template <bool kFamily>
KESTROVA_ALWAYS_INLINE MapDecision Resolve(const CodePage& cp, const char* id) {
    MapDecision d;
    d.length = BoundedLength(id, kPrefixedIdMinLength);
    const bool bytewise = EntriesReadBytewise(cp);

    // A long identification prefix stands for a short model code.
    if (d.length >= kPrefixedIdMinLength) d.prefix_row = FindPrefixRow(cp, id, bytewise);
    if (d.prefix_row == kNoRow) {
        // Otherwise the id must begin with a friendly name.
        if (d.length < kMappedNameLength) return d;
        d.friendly_row =
            bytewise ? HashFriendlyRow(id, kMappedNameLength) : ScanFriendlyRows(cp, id);
        if (d.friendly_row == kNoRow) return d;
    }
    d.status = KESTROVA_STATUS_OK;
    if constexpr (kFamily) d.family_row = MappedNameFamily(cp, id, d, bytewise);
    return d;
}

}  // namespace

MapDecision MapFriendlyName(const CodePage& cp, const char* id, char* out) {
    const auto map = [id, out](const CodePage& page) KESTROVA_INLINE_LAMBDA {
        const MapDecision d = Resolve<false>(page, id);
        if (d.status == KESTROVA_STATUS_OK) WriteName(page, id, d, out);
        return d;
    };
    // Single-byte, every helper reads as under kSingleByteCodePage, which
    // is named so that the compiler drops the double-byte branches.
    return cp.double_byte ? map(cp) : map(kSingleByteCodePage);
}

int32_t FindParamForServer(const CodePage& cp, const char* id, ServerParam* param) {
    const auto id_at = reinterpret_cast<uintptr_t>(id);
    const auto name_at = reinterpret_cast<uintptr_t>(param->Name);
    const bool apart =
        name_at + kMappedNameLength + 1 <= id_at || id_at + kPrefixedIdMinLength <= name_at;
    if (!cp.double_byte && apart) {
        // Fast path: the mapped name goes straight into Name, with nothing
        // waiting for a buffer to be written and read back.
        //   On entry: single-byte, so every helper reads as under
        //     kSingleByteCodePage, which this path names so that the
        //     compiler drops the double-byte branches; the id's first 14
        //     bytes and the first 12 of Name do not overlap.
        //   On return: the record that the road through a buffer below
        //     leaves.
        //   Held equal to it by
        //   LookupEquivalence.ParamForServerIsTheMappingThenTheParamsOfTheMappedName
        //   and LookupEquivalence.OverlappingBuffersGiveThePlainReadingsBytes.
        const MapDecision d = Resolve<true>(kSingleByteCodePage, id);
        if (d.family_row == kNoRow) return KESTROVA_STATUS_NOT_FOUND;
        WriteName<true>(kSingleByteCodePage, id, d, param->Name);
        CopyFamilyParams(static_cast<size_t>(d.family_row), param);
        return KESTROVA_STATUS_OK;
    }
    // Through a buffer of its own first, as the mapped name may be cut or
    // the id may lie in the host's Name. The name is written once, and its
    // family is the one that a lookup of the written name gives.
    const MapDecision d = Resolve<false>(cp, id);
    if (d.status != KESTROVA_STATUS_OK) return KESTROVA_STATUS_NOT_FOUND;
    char name[kMappedNameLength + 1];
    WriteName(cp, id, d, name);
    const int name_row = FindFriendlyRow(cp, name);
    if (name_row == kNoRow) return KESTROVA_STATUS_NOT_FOUND;
    FillParamFromFriendlyRow(name_row, name, param);
    return KESTROVA_STATUS_OK;
}

}  // namespace kestrova
