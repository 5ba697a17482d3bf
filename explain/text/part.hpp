// SPDX-License-Identifier: MIT
// A part of a text, as std::string_view::substr gives it, but with a start
// past the end taken as the end instead of thrown. The engine asks for no
// such start; the bounds-checked substr (and std::string's insert and
// replace at a position) would make the explanation library need a newer
// C++ runtime (GLIBCXX_3.4.20) than the oldest that its hosts may load it
// beside, which the release holds it to.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kestrova::explain {

constexpr std::string_view Part(std::string_view s, size_t at, size_t n = std::string_view::npos) {
    at = std::min(at, s.size());
    return std::string_view(s.data() + at, std::min(n, s.size() - at));
}

}  // namespace kestrova::explain
