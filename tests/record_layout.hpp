// SPDX-License-Identifier: MIT
// A record's field table (record_fields.hpp) against the C compiler's
// layout of the same record (sysinfo_layout_c.c): the two are written
// independently, and a field that stands elsewhere, is sized otherwise or
// is missing from either side is named.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "record_fields.hpp"
#include "record_layout_c.h"

namespace kestrova::testing {

// Every difference, one line each; empty when the two agree. cpp_size is
// the C++ compiler's size of the record, where the table ends.
template <size_t N>
std::string LayoutDifferences(const kestrova_c_record& c, const std::array<RecordField, N>& table,
                              size_t cpp_size) {
    std::string out;
    auto note = [&out](std::string_view field, std::string_view what, size_t c_value,
                       size_t table_value) {
        out += std::string(field) + ": " + std::string(what) + " " + std::to_string(c_value) +
               " in C, " + std::to_string(table_value) + " in the table\n";
    };
    if (c.size != cpp_size) note("the record", "size", c.size, cpp_size);
    if (c.count != N) note("the record", "fields", c.count, N);
    for (size_t i = 0; i < c.count && i < N; ++i) {
        const kestrova_c_field& cf = c.fields[i];
        const RecordField& tf = table[i];
        if (tf.name != cf.name) {
            out += "field " + std::to_string(i) + ": " + cf.name + " in C, " +
                   std::string(tf.name) + " in the table\n";
            continue;
        }
        if (cf.offset != tf.offset) note(tf.name, "offset", cf.offset, tf.offset);
        if (cf.size != tf.size) note(tf.name, "size", cf.size, tf.size);
        if (cf.element_size != tf.element_size()) {
            note(tf.name, "element size", cf.element_size, tf.element_size());
        }
    }
    return out;
}

}  // namespace kestrova::testing
