/*
 * Turns device text and bit masks into output for the command line, and handles usage errors and
 * help requests. Text takes one of two escape paths, one for JSON and one for display, and both
 * work byte by byte without decoding any character encoding. Masks are matched against a table of
 * names, and the result is either joined behind the number for display or written as a JSON array.
 * Nothing here keeps state between calls.
 */
#include "cli.hpp"

#include <cstdio>

#include "flag_name_tables.hpp"
#include "sysinfo_key_table.hpp"

namespace kestrova::cli {

int UsageError(std::string_view command, const std::string& message) {
    // The precision bounds the read, since a string_view need not end in NUL. An empty command
    // also drops the space, giving 'kestrova --help'.
    std::fprintf(stderr, "kestrova: %s (see 'kestrova %.*s%s--help')\n", message.c_str(),
                 static_cast<int>(command.size()), command.data(), command.empty() ? "" : " ");
    return kExitUsage;
}

bool WantsHelp(Args args) {
    for (const char* a : args) {
        const std::string_view s(a);
        if (s == "-h" || s == "--help") return true;
    }
    return false;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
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
                if (c < 0x20 || c >= 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string Printable(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Escaping the backslash as \x5c keeps a literal \x41 in the text distinct from an escaped
        // byte.
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Built by appending: GCC 12 mistakes the operator+ chain for an
// overlapping copy at -O3 (-Wrestrict).
std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted += Printable(text);
    quoted += '"';
    return quoted;
}

std::vector<std::string> FlagNames(int32_t mask, std::span<const FlagNameView> table) {
    std::vector<std::string> names;
    for (const FlagNameView& f : table) {
        // Bits that no table entry covers add no name and raise no error.
        if ((mask & f.bit) != 0) names.emplace_back(f.name);
    }
    return names;
}

namespace {
template <size_t N>
std::vector<FlagNameView> View(const std::array<FlagName, N>& table) {
    std::vector<FlagNameView> v;
    // Copies the pointer, not the characters, so the names must outlive the view.
    for (const FlagName& f : table) v.push_back({f.Name, f.Bit});
    return v;
}
}  // namespace

std::vector<FlagNameView> VideoCodecNames() {
    return View(VideoCodecTable);
}
std::vector<FlagNameView> AudioCodecNames() {
    return View(AudioCodecTable);
}
std::vector<FlagNameView> StreamingProtocolNames() {
    return View(StreamingProtocolTable);
}

std::string MaskWithNames(int32_t mask, std::span<const FlagNameView> table) {
    std::string out = std::to_string(mask);
    const auto names = FlagNames(mask, table);
    // A mask with only unnamed bits shows as the bare number, without empty parentheses.
    if (names.empty()) return out;
    out += " (";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i != 0) out += ", ";
        out += names[i];
    }
    out += ")";
    return out;
}

std::string JsonNameList(const std::vector<std::string>& names) {
    std::string out = "[";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i != 0) out += ",";
        out += JsonString(names[i]);
    }
    return out + "]";
}

}  // namespace kestrova::cli
