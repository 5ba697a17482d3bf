// SPDX-License-Identifier: MIT
// The row searches of the lookups: the first FriendlyNameTable row whose
// name begins a text, and the first ModelPrefixTable row whose long prefix
// begins an identification string. Each has its plain scan of the rows with
// the text helpers and a fast path over the derived index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes.hpp"
#include "code_page.hpp"
#include "fast_paths.hpp"
#include "friendly_index.hpp"
#include "model_tables.hpp"
#include "table_text.hpp"
#include "text_helpers.hpp"

namespace kestrova {

inline constexpr int kNoRow = -1;

// Whether the fast paths may compare the table entries with a text byte for
// byte under cp. They may unless one of the entries' bytes is a lead byte:
// then a text character and an entry character are equal exactly when
// their bytes are, since a double-byte character never equals a single
// byte, and a lead byte that reads as the terminator never equals an
// entry's byte. Under a code page that makes an entry byte a lead byte, and
// in a portable build, the rows are scanned one by one with the text
// helpers instead.
inline bool EntriesReadBytewise(const CodePage& cp) {
    if constexpr (!kWordPaths) return false;
    if (!cp.double_byte) return true;
    uint64_t shared = 0;
    for (size_t i = 0; i < 4; ++i) shared |= cp.lead_bytes[i] & kTableBytes[i];
    return shared == 0;
}

// The plain path: the first row whose FriendlyName begins text, comparing
// the rows in order with the text helper. Equal characters begin with
// equal bytes, so a row whose first byte differs from the text's is passed
// over without a call.
inline int ScanFriendlyRows(const CodePage& cp, const char* text) {
    const char first = text[0];
    for (size_t i = 0; i < FriendlyNameTable.size(); ++i) {
        const char* name = FriendlyNameTable[i].FriendlyName;
        if (name[0] != first) continue;
        if (TextPrefixEquals(cp, text, name, kFriendlyIndex[i].name_length)) {
            return static_cast<int>(i);
        }
    }
    return kNoRow;
}

// The row of a group that a text beginning with the group's key reaches.
// tail points at what follows the key in the text, when the text has
// kMappedNameLength characters or more; otherwise it is null.
inline int GroupRow(const KeyGroup& group, const char* tail) {
    if (group.long_row != kNoGroupRow && tail != nullptr &&
        LoadBytes<kFriendlyTailLength>(tail) == group.tail) {
        return group.long_row;
    }
    return group.short_row == kNoGroupRow ? kNoRow : group.short_row;
}

// Fast path of ScanFriendlyRows, through the key hash.
//   On entry: the entries read byte-wise (EntriesReadBytewise); length is
//     the text's, counted up to kMappedNameLength, and that many bytes of
//     text are readable.
//   On return: the row that ScanFriendlyRows gives; no byte past length is
//     read.
//   Held equal to the plain scan by LookupEquivalence.ParamsAgreeWithThePlainReading
//   and LookupEquivalence.MappingAgreesWithThePlainReading.
inline int HashFriendlyRow(const char* text, size_t length) {
    if (length < kFriendlyKeyLength) return kNoRow;
    const uint64_t key = LoadBytes<kFriendlyKeyLength>(text);
    const uint8_t slot = kFriendlySlots[SlotOf(key, kSlotMultiplier)];
    if (slot == 0) return kNoRow;
    const KeyGroup& group = kFriendlyGroups.groups[slot - 1];
    if (group.key != key) return kNoRow;
    return GroupRow(group, length == kMappedNameLength ? text + kFriendlyKeyLength : nullptr);
}

// The first FriendlyNameTable row whose name begins text, or kNoRow.
inline int FindFriendlyRow(const CodePage& cp, const char* text) {
    if (!EntriesReadBytewise(cp)) return ScanFriendlyRows(cp, text);
    return HashFriendlyRow(text, BoundedLength(text, kMappedNameLength));
}

// The first ModelPrefixTable row whose LongPrefix begins id, or kNoRow;
// bytewise as EntriesReadBytewise(cp). The fast path needs an id of at
// least kPrefixedIdMinLength characters; the plain scan reads any text.
inline int FindPrefixRow(const CodePage& cp, const char* id, bool bytewise) {
    if (bytewise) {
        // Fast path: each prefix compared as one word and one byte.
        //   On entry: the entries read byte-wise; id has at least nine
        //     readable bytes.
        //   On return: the row that the plain scan below gives.
        //   Held equal to it by LookupEquivalence.MappingAgreesWithThePlainReading.
        const uint64_t head = LoadBytes<8>(id);
        for (size_t row = 0; row < kPackedPrefixes.size(); ++row) {
            if (kPackedPrefixes[row].head == head && kPackedPrefixes[row].last == id[8]) {
                return static_cast<int>(row);
            }
        }
        return kNoRow;
    }
    for (size_t row = 0; row < ModelPrefixTable.size(); ++row) {
        if (TextPrefixEquals(cp, id, ModelPrefixTable[row].LongPrefix, kLongPrefixLength)) {
            return static_cast<int>(row);
        }
    }
    return kNoRow;
}

}  // namespace kestrova
