// SPDX-License-Identifier: MIT
// Letter case and blanks, as the tool's suggestions set them aside: "did
// you mean HostName?", a string without the blanks around it. ASCII
// letters only, byte by byte, as keys, names and identification strings
// are compared.
#pragma once

#include <string>
#include <string_view>

#include "char_class.hpp"

namespace kestrova::cli {

constexpr char LowerLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether a and b differ at most in the case of their letters.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerLetter(a[i]) != LowerLetter(b[i])) return false;
    }
    return true;
}

inline std::string UpperCase(std::string_view s) {
    std::string u(s);
    for (char& c : u) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return u;
}

// s without the spaces and tabs around it.
constexpr std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace kestrova::cli
