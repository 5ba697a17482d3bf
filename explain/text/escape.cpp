// SPDX-License-Identifier: MIT
#include "escape.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>

#include "fast_paths.hpp"
#include "unicode_ranges.hpp"
#include "vector_search.hpp"

namespace kestrova::explain {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Bytes that stand for themselves in display and in JSON.
constexpr std::array<bool, 256> MakePlain() {
    std::array<bool, 256> plain{};
    for (unsigned c = 0x20; c < 0x7F; ++c) plain[c] = c != '\\' && c != '"';
    return plain;
}
constexpr std::array<bool, 256> kPlain = MakePlain();

bool display_utf8 = false;

template <size_t N>
bool InRanges(uint32_t c, const CodePointRange (&ranges)[N]) {
    const auto* r =
        std::upper_bound(std::begin(ranges), std::end(ranges), c,
                         [](uint32_t v, const CodePointRange& x) { return v < x.first; });
    return r != std::begin(ranges) && c <= (r - 1)->last;
}

}  // namespace

size_t PlainRun(std::string_view text) {
#if defined(KESTROVA_VECTOR_PATHS)
    // Fast path: sixteen bytes at a time, or two overlapping eight for a
    // text of 8 to 15 bytes, since nearly every byte of an identification
    // string or a name is plain; for the target of `kestrova map -` over a
    // fleet of which a sixth is unsupported, in scripts/dev/bench-tool.sh.
    //   On entry: text's size bytes are readable; nothing past them is read.
    //   On return: the length of the plain run, as the plain loop below
    //     gives it; a text of fewer than 8 bytes goes to the plain loop.
    //   Held equal to the plain loop by EscapePaths.RunEndsAtEveryByteThatIsEscaped.
    const char* p = text.data();
    const size_t size = text.size();
    // One bit a byte that is not plain, of the 16 bytes of v.
    const auto escaped = [](Bytes16 v) {
        // Signed: bytes from 0x80 up are below the space too.
        return ByteBits(Either(Either(BytesBelow(v, 0x20), BytesEqual(v, 0x7F)),
                               Either(BytesEqual(v, '\\'), BytesEqual(v, '"'))));
    };
    // The last block overlaps the one before it, so no byte past the text
    // is read; the overlap is plain already.
    if (size >= 16) {
        size_t n = 0;
        for (; size - n >= 16; n += 16) {
            const unsigned mask = escaped(Load16(p + n));
            if (mask != 0) return n + static_cast<size_t>(std::countr_zero(mask));
        }
        if (n == size) return n;
        const unsigned mask = escaped(Load16(p + size - 16));
        return mask != 0 ? size - 16 + static_cast<size_t>(std::countr_zero(mask)) : size;
    }
    if (size >= 8) {
        unsigned mask = escaped(Load8(p)) & 0xFFu;
        if (mask != 0) return static_cast<size_t>(std::countr_zero(mask));
        mask = escaped(Load8(p + size - 8)) & 0xFFu;
        return mask != 0 ? size - 8 + static_cast<size_t>(std::countr_zero(mask)) : size;
    }
#endif
    // The plain loop.
    size_t n = 0;
    while (n < text.size() && kPlain[static_cast<uint8_t>(text[n])]) ++n;
    return n;
}

namespace {

// Appends text, each run of plain bytes as it stands and what follows a
// run as escape(out, rest, at_start) writes it; escape returns how many
// bytes of rest it took (at least one), and at_start says whether rest is
// the whole text.
template <class Escape>
void AppendEscaped(std::string& out, std::string_view text, Escape escape) {
    const char* const start = text.data();
    while (!text.empty()) {
        const size_t run = PlainRun(text);
        out.append(text.data(), run);
        text.remove_prefix(run);
        if (text.empty()) break;
        text.remove_prefix(escape(out, text, text.data() == start));
    }
}

void AppendHex(std::string& out, const char* prefix, uint8_t c) {
    out += prefix;
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

}  // namespace

void AppendJson(std::string& out, std::string_view text) {
    out += '"';
    AppendEscaped(out, text, [](std::string& to, std::string_view rest, bool) -> size_t {
        switch (static_cast<uint8_t>(rest[0])) {
            case '"':
                to += "\\\"";
                break;
            case '\\':
                to += "\\\\";
                break;
            case '\n':
                to += "\\n";
                break;
            case '\r':
                to += "\\r";
                break;
            case '\t':
                to += "\\t";
                break;
            default:
                AppendHex(to, "\\u00", static_cast<uint8_t>(rest[0]));
        }
        return 1;
    });
    out += '"';
}

void SetDisplayUtf8(bool utf8) {
    display_utf8 = utf8;
}

size_t ShownUtf8Length(std::string_view text, bool at_start) {
    if (text.empty()) return 0;
    const auto at = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : 0; };
    const auto tail = [&](size_t i) { return (at(i) & 0xC0) == 0x80; };
    const uint8_t b = at(0);
    size_t length;
    uint32_t c;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        c = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        c = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        c = b & 0x07u;
    } else {
        return 0;  // ASCII, a lone continuation byte, or a byte no sequence begins with
    }
    for (size_t i = 1; i < length; ++i) {
        if (!tail(i)) return 0;
        c = c << 6 | (at(i) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are invalid.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    // What does not print, or moves or reorders the text around it: the C1
    // controls, the line and paragraph separators, the format characters
    // (the marks of direction and their embeddings and isolates, the
    // zero-width space and joiners, the byte-order mark...), the marks and
    // Hangul fillers that show as nothing (the variation selectors, the
    // combining grapheme joiner), the noncharacters, and a combining
    // mark with nothing before it to combine with, which would join the
    // quote or the blank before the text.
    if (c < 0xA0 || c == 0x2028 || c == 0x2029 || InRanges(c, kFormatCharacters) ||
        InRanges(c, kInvisibleMarks) || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 ||
        (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE ||
        (at_start && InRanges(c, kCombiningMarks))) {
        return 0;
    }
    return length;
}

namespace {

// AppendPrintable; with quote_escaped the double quote as \x22 too, with
// path a backslash as it is.
void AppendShown(std::string& out, std::string_view text, bool quote_escaped, bool path) {
    AppendEscaped(out, text, [&](std::string& to, std::string_view rest, bool at_start) -> size_t {
        const size_t shown = display_utf8 ? ShownUtf8Length(rest, at_start) : 0;
        if (shown != 0) {
            to.append(rest.data(), shown);
            return shown;
        }
        const auto c = static_cast<uint8_t>(rest[0]);
        if ((c == '"' && !quote_escaped) || (c == '\\' && path)) {
            to += static_cast<char>(c);
        } else {
            AppendHex(to, "\\x", c);
        }
        return 1;
    });
}

}  // namespace

void AppendPrintable(std::string& out, std::string_view text) {
    AppendShown(out, text, false, false);
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    AppendShown(out, text, true, false);
    out += '"';
}

void AppendPath(std::string& out, std::string_view path) {
#if defined(_WIN32)
    AppendShown(out, path, false, true);
#else
    AppendShown(out, path, false, false);
#endif
}

std::string QuotedPath(std::string_view path) {
    std::string quoted(1, '"');
    AppendPath(quoted, path);
    quoted += '"';
    return quoted;
}

std::string Printable(std::string_view text) {
    std::string out;
    AppendPrintable(out, text);
    return out;
}

void AppendIndex(std::string& out, size_t n) {
    out += '[';
    out += std::to_string(n);
    out += ']';
}

void PadColumn(std::string& out, size_t start, size_t width) {
    if (out.size() - start < width) out.resize(start + width, ' ');
}

void AppendColumn(std::string& out, std::string_view text, size_t width) {
    const size_t start = out.size();
    out += text;
    PadColumn(out, start, width);
}

// Built by appending: GCC 12 mistakes an operator+ chain for an
// overlapping copy at -O3 (-Wrestrict).
std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    AppendPrintable(quoted, text);
    quoted += '"';
    return quoted;
}

}  // namespace kestrova::explain
