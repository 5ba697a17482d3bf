// SPDX-License-Identifier: MIT
// The model pass: the first pass over a device's text, which applies every
// "Model" line: it writes Model and derives the channel count that the key
// pass uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bytes.hpp"
#include "char_class.hpp"
#include "code_page.hpp"
#include "find_byte_pair.hpp"
#include "kestrova.h"
#include "line_search.hpp"
#include "model_tables.hpp"
#include "read_sysinfo_line.hpp"
#include "sysinfo_key_table.hpp"
#include "text_helpers.hpp"

namespace kestrova {

// A model value that no long prefix begins is taken only up to this length.
inline constexpr size_t kMaxModelLength = sizeof(SysInfo::Model) - 1;  // 40
// After a long prefix's model code, this many characters of the value follow.
inline constexpr size_t kModelTailLength = kMaxModelLength - kShortModelLength;  // 34
// The byte of Model whose hex digit is the device's channel count.
inline constexpr size_t kChannelDigitOffset = 3;

static_assert(kMaxModelLength == 40 && kModelTailLength == 34);
static_assert(SysInfoKeyTable[kModelKeyRow].MaxLength == static_cast<int32_t>(kMaxModelLength));

// What the model pass made of a "Model" line.
struct ModelUpdate {
    int prefix_row = -1;   // ModelPrefixTable row whose long prefix begins the value
    bool written = false;  // false: a value of more than 40 characters that no prefix begins
    int32_t channel_count = 0;
};

// Finds, from from on, the next line that can hold a "Model" key: one that
// begins, after blanks, with the name. Every other line the model pass
// passes over, which is all that reading and splitting it would come to;
// so the pass looks only at the lines on which the name stands first.
// Returns false when no further line does.
//   On entry: text[0, end) is the whole text, from lies in it at a line's
//     start or terminator.
//   On return: line is the first line after from that reading the text
//     line by line would give with a key that begins with "Model" after
//     blanks; every line it passes over has no such key.
//   Held equal to reading every line by
//   ScannerFastPaths.TheModelLineIsFoundAfterAnyNumberOfDecoys.
inline bool FindModelLine(const char* text, const char* from, const char* end, SysInfoLine& line) {
    const SysInfoKey& model = SysInfoKeyTable[kModelKeyRow];
    const size_t n = static_cast<size_t>(model.NameLength);
    for (const char* at = from; static_cast<size_t>(end - at) >= n; ++at) {
        at = FindBytePair(at, end, model.Name[0], model.Name[1]);
        if (at == nullptr || static_cast<size_t>(end - at) < n) return false;
        if (!SameBytes(at, model.Name, n)) continue;
        const char* start = at;
        while (start > text && IsBlank(start[-1])) --start;
        if (start != text && !IsLineEnd(start[-1])) continue;
        const char* stop = FindLineEnd<false>(at, end);
        line.offset = static_cast<size_t>(start - text);
        line.text = std::string_view(start, static_cast<size_t>(stop - start));
        const void* eq = std::memchr(line.text.data(), '=', line.text.size());
        line.equals = eq != nullptr
                          ? static_cast<size_t>(static_cast<const char*>(eq) - line.text.data())
                          : SysInfoLine::kNoEquals;
        return true;
    }
    return false;
}

// Whether the key is the name of row 0, compared whole, byte for byte.
inline bool IsModelKey(const SysInfoPair& pair) {
    const SysInfoKey& model = SysInfoKeyTable[kModelKeyRow];
    return pair.key_state == KeyState::Ok &&
           pair.key.size() == static_cast<size_t>(model.NameLength) &&
           std::memcmp(pair.key.data(), model.Name, pair.key.size()) == 0;
}

// Writes Model from a "Model" value and gives the channel count that the
// field's fourth byte now announces. A long prefix is replaced by its short
// model code, which carries the channel count that the long code lacks.
inline ModelUpdate ApplyModelLine(const CodePage& cp, std::string_view value, SysInfo* record) {
    ModelUpdate update;
    // The prefix test reads at most the first 9 bytes of the value.
    char head[kLongPrefixLength + 1] = {};
    std::memcpy(head, value.data(),
                value.size() < kLongPrefixLength ? value.size() : kLongPrefixLength);
    for (size_t row = 0; row < ModelPrefixTable.size(); ++row) {
        const ModelPrefix& prefix = ModelPrefixTable[row];
        if (!TextPrefixEquals(cp, prefix.LongPrefix, head, kLongPrefixLength)) continue;
        const size_t rest = value.size() > kLongPrefixLength ? value.size() - kLongPrefixLength : 0;
        const size_t tail = rest < kModelTailLength ? rest : kModelTailLength;
        std::memset(record->Model, 0, sizeof record->Model);
        std::memcpy(record->Model, prefix.ShortModel, kShortModelLength);
        std::memcpy(record->Model + kShortModelLength, value.data() + kLongPrefixLength, tail);
        update.prefix_row = static_cast<int>(row);
        update.written = true;
        break;
    }
    if (!update.written && value.size() <= kMaxModelLength) {
        std::memset(record->Model, 0, sizeof record->Model);
        std::memcpy(record->Model, value.data(), value.size());
        update.written = true;
    }
    // Only a byte that is not a hex digit, the NUL of a short model
    // included, means a single channel; "0" means none.
    const int digit = HexDigitValue(record->Model[kChannelDigitOffset]);
    update.channel_count = digit >= 0 ? digit : 1;
    return update;
}

}  // namespace kestrova
