// SPDX-License-Identifier: MIT
#include "escape.hpp"

#include <array>
#include <bit>
#include <cstdint>

#include "fast_paths.hpp"

namespace kestrova::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Bytes that stand for themselves in display and in JSON.
constexpr std::array<bool, 256> MakePlain() {
    std::array<bool, 256> plain{};
    for (unsigned c = 0x20; c < 0x7F; ++c) plain[c] = c != '\\' && c != '"';
    return plain;
}
constexpr std::array<bool, 256> kPlain = MakePlain();

// The length of the run of plain bytes at the start of text: sixteen at a
// time where the vector paths are built (a portable build reads byte by
// byte), since nearly every byte of a device's text or an identification
// string is plain.
size_t PlainRun(std::string_view text) {
    const char* p = text.data();
    const size_t size = text.size();
#if defined(KESTROVA_VECTOR_PATHS)
    // One bit a byte that is not plain, of the 16 bytes at p.
    const auto bad_bytes = [](__m128i v) {
        // Signed: bytes from 0x80 up are below the space too.
        const __m128i bad = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
        return static_cast<unsigned>(_mm_movemask_epi8(bad));
    };
    const auto load16 = [](const char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    const auto load8 = [](const char* at) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    };
    // The last block overlaps the one before it, so no byte past the text
    // is read; the overlap is plain already.
    if (size >= 16) {
        size_t n = 0;
        for (; size - n >= 16; n += 16) {
            const unsigned mask = bad_bytes(load16(p + n));
            if (mask != 0) return n + static_cast<size_t>(std::countr_zero(mask));
        }
        if (n == size) return n;
        const unsigned mask = bad_bytes(load16(p + size - 16));
        return mask != 0 ? size - 16 + static_cast<size_t>(std::countr_zero(mask)) : size;
    }
    if (size >= 8) {
        unsigned mask = bad_bytes(load8(p)) & 0xFFu;
        if (mask != 0) return static_cast<size_t>(std::countr_zero(mask));
        mask = bad_bytes(load8(p + size - 8)) & 0xFFu;
        return mask != 0 ? size - 8 + static_cast<size_t>(std::countr_zero(mask)) : size;
    }
#endif
    size_t n = 0;
    while (n < size && kPlain[static_cast<uint8_t>(p[n])]) ++n;
    return n;
}

// Appends text, each run of plain bytes as it stands and every other byte
// as escape(out, byte) writes it.
template <class Escape>
void AppendEscaped(std::string& out, std::string_view text, Escape escape) {
    while (!text.empty()) {
        const size_t run = PlainRun(text);
        out.append(text.data(), run);
        text.remove_prefix(run);
        if (text.empty()) break;
        escape(out, static_cast<uint8_t>(text[0]));
        text.remove_prefix(1);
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
    AppendEscaped(out, text, [](std::string& to, uint8_t c) {
        switch (c) {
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
                AppendHex(to, "\\u00", c);
        }
    });
    out += '"';
}

void AppendPrintable(std::string& out, std::string_view text) {
    AppendEscaped(out, text, [](std::string& to, uint8_t c) {
        if (c == '"') {
            to += '"';
        } else {
            AppendHex(to, "\\x", c);
        }
    });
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

}  // namespace kestrova::cli
