// The system-information scanner: splits a device's text into lines, each
// line into a trimmed key and value, takes the model and channel count in a
// first pass over the whole text, and in a second pass matches every other
// key and hands its value to the store.
//
// The scan works on spans of the caller's text: it finds line ends many
// bytes at a time and copies nothing but a value into its field. What it
// accepts, skips and stores is exactly what a 300-byte line buffer and a 25-byte key
// give, so the limits below are the visible ones.
//
// ScanSysInfo is a template over an observer that hears what became of each
// line. The exported parse uses SilentScan, whose empty members inline
// away; the tool's explain mode passes one that records, so it watches the
// very code that the export runs.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/text.hpp"
#include "kestrova.h"
#include "models/tables.hpp"
#include "sysinfo/store.hpp"
#include "sysinfo/tables.hpp"

namespace kestrova {

// A line of more characters than this is skipped whole, in both passes.
inline constexpr size_t kMaxSysInfoLineLength = 298;
// A trimmed key of more characters than this matches no row.
inline constexpr size_t kMaxSysInfoKeyLength = 24;
// A model value that no long prefix begins is taken only up to this length.
inline constexpr size_t kMaxModelLength = sizeof(SysInfo::Model) - 1;  // 40
// After a long prefix's model code, this many characters of the value follow.
inline constexpr size_t kModelTailLength = kMaxModelLength - kShortModelLength;  // 34
// The byte of Model whose hex digit is the device's channel count.
inline constexpr size_t kChannelDigitOffset = 3;

static_assert(kMaxModelLength == 40 && kModelTailLength == 34);
static_assert(SysInfoKeyTable[kModelKeyRow].MaxLength == static_cast<int32_t>(kMaxModelLength));

// One line of the text, without its terminator.
struct SysInfoLine {
    static constexpr size_t kNoEquals = SIZE_MAX;
    size_t offset = 0;  // of its first character in the text
    std::string_view text;
    size_t equals = kNoEquals;  // offset of the first equals sign in text
};

// Why a line is not usable. The empty line is one without an equals sign.
enum class LineSkip : uint8_t { None, TooLong, NoEqualsSign, BlanksOnlyValue };

enum class KeyState : uint8_t { Ok, Empty, TooLong };

// A usable line split at its first equals sign.
struct SysInfoPair {
    std::string_view key;    // trimmed; names a row only when key_state is Ok
    std::string_view value;  // trimmed; may be empty, holds no NUL
    KeyState key_state = KeyState::Empty;
};

// What the model pass made of a "Model" line.
struct ModelUpdate {
    int prefix_row = -1;   // ModelPrefixTable row whose long prefix begins the value
    bool written = false;  // false: a value of more than 40 characters that no prefix begins
    int32_t channel_count = 0;
};

enum class KeyVerdict : uint8_t { Accepted, EmptyKey, KeyTooLong, NoRow, RejectedByMatchKind };

struct KeyMatch {
    KeyVerdict verdict = KeyVerdict::NoRow;
    int row = -1;  // the first row whose name begins the key (Accepted or Rejected)
    int32_t channel_index = 0;
    int32_t preset_index = 0;
};

// The observer of the exported parse: hears nothing, costs nothing.
struct SilentScan {
    // The model pass, which hears only of the usable "Model" lines.
    void ModelLine(const SysInfoLine&, const SysInfoPair&, const ModelUpdate&) {}
    // The key pass, which hears of every line once.
    void KeysBegin(int32_t /*channel_count*/) {}
    void LineSkipped(const SysInfoLine&, LineSkip) {}
    void KeyNotAccepted(const SysInfoLine&, const SysInfoPair&, const KeyMatch&) {}
    void ValueHandled(const SysInfoLine&, const SysInfoPair&, const KeyMatch&, const StoreReport&) {
    }
};

constexpr bool IsSysInfoBlank(char c) {
    return c == ' ' || c == '\t';
}

// 0 to 15 for "0"-"9", "A"-"F", "a"-"f"; -1 for every other byte.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

constexpr int DecimalDigitValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

namespace scan_detail {

// Byte-parallel search, eight bytes at a time, never reading past the end
// that strlen found. ZeroBytes flags every zero byte of v; a flag above a
// real zero may be false, so only the lowest flag is read.
constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

inline uint64_t ZeroBytes(uint64_t v) {
    return (v - kEveryByte) & ~v & kHighBits;
}

inline uint64_t Load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The first carriage return or line feed in [p, end), or end; with
// kEquals also the first equals sign. Sixteen bytes at a time where SSE2
// is there (every x86-64), then eight, then one.
template <bool kEquals>
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i eq = _mm_set1_epi8('=');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
        if constexpr (kEquals) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, eq));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) return p + std::countr_zero(mask);
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            const uint64_t v = Load8(p);
            uint64_t hits = ZeroBytes(v ^ (kEveryByte * '\r')) | ZeroBytes(v ^ (kEveryByte * '\n'));
            if constexpr (kEquals) hits |= ZeroBytes(v ^ (kEveryByte * '='));
            if (hits != 0) return p + (std::countr_zero(hits) >> 3);
        }
    }
    while (p < end && !IsLineEnd(*p) && (!kEquals || *p != '=')) ++p;
    return p;
}

}  // namespace scan_detail

// The read position of a pass. A line ends at every carriage return, every
// line feed and the terminating NUL, so CR LF ends a line and then an empty
// one; exactly one terminator is consumed per line.
struct SysInfoLineCursor {
    const char* text;
    const char* pos;
    const char* end;  // the terminating NUL

    SysInfoLineCursor(const char* start, const char* stop) : text(start), pos(start), end(stop) {}

    [[nodiscard]] bool AtEnd() const { return pos == end; }
};

// Takes the line at the cursor and steps past its terminator (the NUL is
// not stepped past), finding the line's first equals sign on the way. A
// line that a 300-byte buffer cannot hold with its NUL is not usable.
inline LineSkip ReadSysInfoLine(SysInfoLineCursor& c, SysInfoLine& line) {
    const char* stop = scan_detail::FindLineEnd<true>(c.pos, c.end);
    line.equals = SysInfoLine::kNoEquals;
    if (stop != c.end && *stop == '=') {
        line.equals = static_cast<size_t>(stop - c.pos);
        stop = scan_detail::FindLineEnd<false>(stop + 1, c.end);
    }
    line.offset = static_cast<size_t>(c.pos - c.text);
    line.text = std::string_view(c.pos, static_cast<size_t>(stop - c.pos));
    c.pos = stop == c.end ? stop : stop + 1;
    return line.text.size() > kMaxSysInfoLineLength ? LineSkip::TooLong : LineSkip::None;
}

// Splits a usable line at its first equals sign (line.equals); later ones
// belong to the value. An empty value is usable, a value of blanks alone is
// not. A key that is empty or too long after trimming leaves the line
// usable but names no row.
inline LineSkip SplitSysInfoLine(const SysInfoLine& sysinfo_line, SysInfoPair& pair) {
    const std::string_view line = sysinfo_line.text;
    const size_t equals = sysinfo_line.equals;
    if (equals == SysInfoLine::kNoEquals) return LineSkip::NoEqualsSign;

    size_t first = 0;
    size_t last = equals;
    while (first < last && IsSysInfoBlank(line[first])) ++first;
    while (last > first && IsSysInfoBlank(line[last - 1])) --last;
    pair.key = std::string_view(line.data() + first, last - first);
    pair.key_state = pair.key.empty()                         ? KeyState::Empty
                     : pair.key.size() > kMaxSysInfoKeyLength ? KeyState::TooLong
                                                              : KeyState::Ok;

    first = equals + 1;
    last = line.size();
    if (first == last) {
        pair.value = std::string_view(line.data() + first, 0);
        return LineSkip::None;
    }
    while (first < last && IsSysInfoBlank(line[first])) ++first;
    if (first == last) return LineSkip::BlanksOnlyValue;
    while (IsSysInfoBlank(line[last - 1])) --last;
    pair.value = std::string_view(line.data() + first, last - first);
    return LineSkip::None;
}

// Finds, from from on, the next line that can hold a "Model" key: one that
// begins, after blanks, with the name. Every other line the model pass
// passes over, which is all that reading and splitting it would come to;
// so the pass looks only at the lines on which the name stands first.
// Returns false when no further line does.
inline bool FindModelLine(const char* text, const char* from, const char* end, SysInfoLine& line) {
    const SysInfoKey& model = SysInfoKeyTable[kModelKeyRow];
    const size_t n = static_cast<size_t>(model.NameLength);
    for (const char* at = from; static_cast<size_t>(end - at) >= n; ++at) {
        at =
            static_cast<const char*>(std::memchr(at, model.Name[0], static_cast<size_t>(end - at)));
        if (at == nullptr || static_cast<size_t>(end - at) < n) return false;
        if (std::memcmp(at, model.Name, n) != 0) continue;
        const char* start = at;
        while (start > text && IsSysInfoBlank(start[-1])) --start;
        if (start != text && !scan_detail::IsLineEnd(start[-1])) continue;
        const char* stop = scan_detail::FindLineEnd<false>(at, end);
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

// A preset key names its preset by one decimal digit: Preset0 to Preset9 on
// a single-channel device, Preset0-0 to PresetF-9 (channel, "-", preset) on
// one with several channels.
inline bool CheckChannelPresetKey(std::string_view key, int row, int32_t channel_count,
                                  KeyMatch& match) {
    const size_t n = static_cast<size_t>(SysInfoKeyTable[static_cast<size_t>(row)].NameLength);
    if (channel_count == 1) {
        if (key.size() != n + 1 || DecimalDigitValue(key[n]) < 0) return false;
        match.channel_index = 0;
        match.preset_index = DecimalDigitValue(key[n]);
        return true;
    }
    if (channel_count >= 2) {
        if (key.size() != n + 3 || HexDigitValue(key[n]) < 0 || key[n + 1] != '-' ||
            DecimalDigitValue(key[n + 2]) < 0) {
            return false;
        }
        match.channel_index = HexDigitValue(key[n]);
        match.preset_index = DecimalDigitValue(key[n + 2]);
        return true;
    }
    return false;
}

namespace scan_detail {

// For each first byte of a key, the rows of 1 to 16 whose name begins with
// it, one bit a row; the rows are still tried in table order.
constexpr std::array<uint32_t, 256> RowsByFirstByte() {
    std::array<uint32_t, 256> rows{};
    for (size_t row = 1; row < SysInfoKeyTable.size(); ++row) {
        rows[static_cast<unsigned char>(SysInfoKeyTable[row].Name[0])] |= uint32_t{1} << row;
    }
    return rows;
}
inline constexpr std::array<uint32_t, 256> kRowsByFirstByte = RowsByFirstByte();
static_assert(SysInfoKeyTable.size() <= 32);

}  // namespace scan_detail

// Finds the first of rows 1 to 16 whose name begins the key and applies
// that row's match kind; a rejection is final, no later row is tried. The
// channel digit is not checked against the channel count: any device with
// several channels takes the digits 0 to F.
inline KeyMatch MatchSysInfoKey(const SysInfoPair& pair, int32_t channel_count) {
    KeyMatch match;
    if (pair.key_state != KeyState::Ok) {
        match.verdict =
            pair.key_state == KeyState::Empty ? KeyVerdict::EmptyKey : KeyVerdict::KeyTooLong;
        return match;
    }
    const std::string_view key = pair.key;
    for (uint32_t rows = scan_detail::kRowsByFirstByte[static_cast<unsigned char>(key[0])];
         rows != 0; rows &= rows - 1) {
        const int row = std::countr_zero(rows);
        const SysInfoKey& k = SysInfoKeyTable[static_cast<size_t>(row)];
        const size_t n = static_cast<size_t>(k.NameLength);
        if (key.size() < n || std::memcmp(key.data(), k.Name, n) != 0) continue;
        match.row = row;
        bool accepted = false;
        switch (k.MatchKind) {
            case KeyMatchKind::Exact:
                accepted = key.size() == n;
                break;
            case KeyMatchKind::PerChannel:
                if (channel_count == 1) {
                    accepted = key.size() == n;
                } else if (channel_count >= 2 && key.size() == n + 1 &&
                           HexDigitValue(key[n]) >= 0) {
                    match.channel_index = HexDigitValue(key[n]);
                    accepted = true;
                }
                break;
            case KeyMatchKind::ChannelPreset:
                accepted = CheckChannelPresetKey(key, row, channel_count, match);
                break;
        }
        match.verdict = accepted ? KeyVerdict::Accepted : KeyVerdict::RejectedByMatchKind;
        if (!accepted) {
            match.channel_index = 0;
            match.preset_index = 0;
        }
        return match;
    }
    match.verdict = KeyVerdict::NoRow;
    return match;
}

// One parse: the defaults, the model pass over the whole text, then the key
// pass over the whole text with the channel count that the last model line
// left, so the model governs lines above it too.
template <class Observer>
void ScanSysInfo(const CodePage& cp, const char* text, SysInfo* record, Observer& observer) {
    InitSysInfoDefaults(record);
    int32_t channel_count = 0;
    const char* end = text + std::strlen(text);

    SysInfoLine model_line;
    for (const char* from = text; FindModelLine(text, from, end, model_line);) {
        from = model_line.text.data() + model_line.text.size();  // at the line's terminator
        SysInfoPair pair;
        if (model_line.text.size() > kMaxSysInfoLineLength) continue;
        if (SplitSysInfoLine(model_line, pair) != LineSkip::None || !IsModelKey(pair)) continue;
        const ModelUpdate update = ApplyModelLine(cp, pair.value, record);
        channel_count = update.channel_count;
        observer.ModelLine(model_line, pair, update);
    }

    observer.KeysBegin(channel_count);
    for (SysInfoLineCursor cursor(text, end); !cursor.AtEnd();) {
        SysInfoLine line;
        SysInfoPair pair;
        LineSkip skip = ReadSysInfoLine(cursor, line);
        if (skip == LineSkip::None) skip = SplitSysInfoLine(line, pair);
        if (skip != LineSkip::None) {
            observer.LineSkipped(line, skip);
            continue;
        }
        const KeyMatch match = MatchSysInfoKey(pair, channel_count);
        if (match.verdict != KeyVerdict::Accepted) {
            observer.KeyNotAccepted(line, pair, match);
            continue;
        }
        const StoreReport stored = StoreSysInfoValue(match.row, pair.value, match.channel_index,
                                                     match.preset_index, record);
        observer.ValueHandled(line, pair, match, stored);
    }
}

}  // namespace kestrova
