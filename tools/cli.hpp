// Shared pieces of the kestrova command-line tool.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::cli {

enum ExitStatus : int { kExitOk = 0, kExitUnsupported = 1, kExitUsage = 2 };

using Args = std::span<char* const>;

// Prints "kestrova: <message>" and a hint to stderr; returns kExitUsage.
int UsageError(std::string_view command, const std::string& message);

// True when args hold -h or --help.
bool WantsHelp(Args args);

// A JSON string literal for an 8-bit text: bytes that are not printable
// ASCII are written as \u00XX, so any device text gives valid JSON.
std::string JsonString(std::string_view text);

// A text for display: printable ASCII as it stands, other bytes as \xHH.
std::string Printable(std::string_view text);

// Printable(text) in double quotes.
std::string Quoted(std::string_view text);

// The text of a fixed-width field, up to its first NUL or its end.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return {field, n};
}

struct FlagNameView {
    const char* name;
    int32_t bit;
};

// The names of the bits set in mask, in table order.
std::vector<std::string> FlagNames(int32_t mask, std::span<const FlagNameView> table);
std::vector<FlagNameView> VideoCodecNames();
std::vector<FlagNameView> AudioCodecNames();
std::vector<FlagNameView> StreamingProtocolNames();

// "5 (JPEG, MP4V)" or "0".
std::string MaskWithNames(int32_t mask, std::span<const FlagNameView> table);
// ["JPEG","MP4V"]
std::string JsonNameList(const std::vector<std::string>& names);

}  // namespace kestrova::cli
