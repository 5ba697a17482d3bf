// SPDX-License-Identifier: MIT
// Reading a device's text line by line, and splitting a line into its
// trimmed key and value.
//
// The reading works on spans of the caller's text and copies nothing: no
// line buffer stands between the text and the record, so the only limit on
// a line is the length below, the one the header states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "char_class.hpp"
#include "fast_paths.hpp"
#include "line_search.hpp"
#include "sysinfo_key_table.hpp"

namespace kestrova {

// A line of more characters than this is skipped whole, in both passes.
inline constexpr size_t kMaxSysInfoLineLength = 298;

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

// The read position of a pass. A line ends at every carriage return, every
// line feed and the terminating NUL, so CR LF ends a line and then an empty
// one; exactly one terminator is consumed per line.
struct SysInfoLineCursor {
    const char* text;
    const char* pos;
    const char* end;  // the terminating NUL
    LineMarks marks;

    SysInfoLineCursor(const char* start, const char* stop)
        : text(start), pos(start), end(stop), marks(start, stop) {}

    [[nodiscard]] bool AtEnd() const { return pos == end; }
};

// Takes the line at the cursor and steps past its terminator (the NUL is
// not stepped past), finding the line's first equals sign on the way. A
// line of more than kMaxSysInfoLineLength characters is not usable.
inline LineSkip ReadSysInfoLine(SysInfoLineCursor& c, SysInfoLine& line) {
    line.offset = static_cast<size_t>(c.pos - c.text);
    if constexpr (kWordPaths) {
        // Fast path: the line's end and its equals sign found in one walk
        // over the marks of its blocks, most often one block.
        //   On entry: the cursor stands at a line's start, before the end.
        //   On return: line and the cursor as the plain search below
        //     leaves them.
        //   Held equal to it by ScannerFastPaths.EveryLineAsAPlainSearchFindsIt.
        if (c.pos != c.end) {
            size_t length;
            c.marks.FindLine(c.pos, length, line.equals);
            line.text = std::string_view(c.pos, length);
            c.pos += length;
            if (c.pos != c.end) ++c.pos;  // past the line end; the terminator stays
            return length > kMaxSysInfoLineLength ? LineSkip::TooLong : LineSkip::None;
        }
    }
    // The plain search.
    const char* stop = c.marks.Next<true>(c.pos);
    line.equals = SysInfoLine::kNoEquals;
    if (stop != c.end && *stop == '=') {
        line.equals = static_cast<size_t>(stop - c.pos);
        stop = c.marks.Next<false>(stop + 1);
    }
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
    while (first < last && IsBlank(line[first])) ++first;
    while (last > first && IsBlank(line[last - 1])) --last;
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
    while (first < last && IsBlank(line[first])) ++first;
    if (first == last) return LineSkip::BlanksOnlyValue;
    while (IsBlank(line[last - 1])) --last;
    pair.value = std::string_view(line.data() + first, last - first);
    return LineSkip::None;
}

}  // namespace kestrova
