// The system-information scanner: splits a device's text into lines, each
// line into a trimmed key and value, takes the model and channel count in a
// first pass over the whole text, and in a second pass matches every other
// key and hands its value to the store.
//
// The scan works on spans of the caller's text: it finds line ends with
// memchr and copies nothing but a value into its field. What it accepts,
// skips and stores is exactly what a 300-byte line buffer and a 25-byte key
// give, so the limits below are the visible ones.
//
// ScanSysInfo is a template over an observer that hears what became of each
// line. The exported parse uses SilentScan, whose empty members inline
// away; the tool's explain mode passes one that records, so it watches the
// very code that the export runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

enum class ScanPass : uint8_t { Model = 1, Keys = 2 };

// One line of the text, without its terminator.
struct SysInfoLine {
    size_t offset = 0;  // of its first character in the text
    std::string_view text;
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
    void LineSkipped(ScanPass, const SysInfoLine&, LineSkip) {}
    void ModelLine(const SysInfoLine&, const SysInfoPair&, const ModelUpdate&) {}
    void OtherKey(const SysInfoLine&, const SysInfoPair&) {}  // model pass, not a "Model" line
    void KeysBegin(int32_t /*channel_count*/) {}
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

// Where the next line ends. A line ends at every carriage return, every
// line feed and the terminating NUL, so CR LF ends a line and then an empty
// one. The next CR and the next LF are remembered and searched for again
// only once the scan has passed them, which keeps a pass linear whatever
// mix of terminators the text has.
struct SysInfoLineCursor {
    const char* text;
    const char* pos;
    const char* end;  // the terminating NUL
    const char* next_cr;
    const char* next_lf;

    static const char* FindOrEnd(const char* from, const char* end, char c) {
        const void* p = std::memchr(from, c, static_cast<size_t>(end - from));
        return p != nullptr ? static_cast<const char*>(p) : end;
    }

    SysInfoLineCursor(const char* start, const char* stop)
        : text(start),
          pos(start),
          end(stop),
          next_cr(FindOrEnd(start, stop, '\r')),
          next_lf(FindOrEnd(start, stop, '\n')) {}

    [[nodiscard]] bool AtEnd() const { return pos == end; }
};

// Takes the line at the cursor and steps past its terminator (one
// character; the NUL is not stepped past). A line that a 300-byte buffer
// cannot hold with its NUL is not usable.
inline LineSkip ReadSysInfoLine(SysInfoLineCursor& c, SysInfoLine& line) {
    const char* stop = c.next_cr < c.next_lf ? c.next_cr : c.next_lf;
    line.offset = static_cast<size_t>(c.pos - c.text);
    line.text = std::string_view(c.pos, static_cast<size_t>(stop - c.pos));
    if (stop == c.end) {
        c.pos = stop;
    } else {
        c.pos = stop + 1;
        if (stop == c.next_cr) {
            c.next_cr = SysInfoLineCursor::FindOrEnd(c.pos, c.end, '\r');
        } else {
            c.next_lf = SysInfoLineCursor::FindOrEnd(c.pos, c.end, '\n');
        }
    }
    return line.text.size() > kMaxSysInfoLineLength ? LineSkip::TooLong : LineSkip::None;
}

// Splits a usable line at its first equals sign; later ones belong to the
// value. An empty value is usable, a value of blanks alone is not. A key
// that is empty or too long after trimming leaves the line usable but names
// no row.
inline LineSkip SplitSysInfoLine(std::string_view line, SysInfoPair& pair) {
    const void* eq = std::memchr(line.data(), '=', line.size());
    if (eq == nullptr) return LineSkip::NoEqualsSign;
    const size_t equals = static_cast<size_t>(static_cast<const char*>(eq) - line.data());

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
    for (size_t row = 1; row < SysInfoKeyTable.size(); ++row) {
        const SysInfoKey& k = SysInfoKeyTable[row];
        const size_t n = static_cast<size_t>(k.NameLength);
        if (key.size() < n || key[0] != k.Name[0] || std::memcmp(key.data(), k.Name, n) != 0) {
            continue;
        }
        match.row = static_cast<int>(row);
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
                accepted = CheckChannelPresetKey(key, match.row, channel_count, match);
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

    for (SysInfoLineCursor cursor(text, end); !cursor.AtEnd();) {
        SysInfoLine line;
        SysInfoPair pair;
        LineSkip skip = ReadSysInfoLine(cursor, line);
        if (skip == LineSkip::None) skip = SplitSysInfoLine(line.text, pair);
        if (skip != LineSkip::None) {
            observer.LineSkipped(ScanPass::Model, line, skip);
        } else if (IsModelKey(pair)) {
            const ModelUpdate update = ApplyModelLine(cp, pair.value, record);
            channel_count = update.channel_count;
            observer.ModelLine(line, pair, update);
        } else {
            observer.OtherKey(line, pair);
        }
    }

    observer.KeysBegin(channel_count);
    for (SysInfoLineCursor cursor(text, end); !cursor.AtEnd();) {
        SysInfoLine line;
        SysInfoPair pair;
        LineSkip skip = ReadSysInfoLine(cursor, line);
        if (skip == LineSkip::None) skip = SplitSysInfoLine(line.text, pair);
        if (skip != LineSkip::None) {
            observer.LineSkipped(ScanPass::Keys, line, skip);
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
