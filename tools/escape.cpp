#include "escape.hpp"

#include <array>
#include <cstdint>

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

// The length of the run of plain bytes at the start of text.
size_t PlainRun(std::string_view text) {
    size_t n = 0;
    while (n < text.size() && kPlain[static_cast<uint8_t>(text[n])]) ++n;
    return n;
}

}  // namespace

void AppendJson(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        const size_t run = PlainRun(text);
        out.append(text.data(), run);
        text.remove_prefix(run);
        if (text.empty()) break;
        const auto c = static_cast<uint8_t>(text[0]);
        text.remove_prefix(1);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    out += '"';
}

void AppendPrintable(std::string& out, std::string_view text) {
    while (!text.empty()) {
        const size_t run = PlainRun(text);
        out.append(text.data(), run);
        text.remove_prefix(run);
        if (text.empty()) break;
        const auto c = static_cast<uint8_t>(text[0]);
        text.remove_prefix(1);
        if (c == '"') {
            out += '"';
            continue;
        }
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
}

std::string Printable(std::string_view text) {
    std::string out;
    AppendPrintable(out, text);
    return out;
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
