// SPDX-License-Identifier: MIT
// The standard library that emscripten ships here predates
// std::make_unique_for_overwrite (C++20). The page's build includes this
// header before every file of the tool, so the tool's sources stay as the
// native build compiles them.
#pragma once

#include <memory>

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
#include <cstddef>
#include <type_traits>

namespace std {

template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n) {
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}

}  // namespace std
#endif
