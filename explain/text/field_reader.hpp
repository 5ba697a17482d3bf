// SPDX-License-Identifier: MIT
// The one reader of a record's fields through its field table
// (record_fields.hpp): an element's text, up to its NUL or the element's
// end, and an element's number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core.hpp"

namespace kestrova::explain {

// The bytes of element `element` of field f (0 for a field of one).
template <class Record>
const char* FieldElement(const Record& r, const RecordField& f, size_t element = 0) {
    return reinterpret_cast<const char*>(&r) + f.offset + element * f.element_size();
}

template <class Record>
std::string_view FieldText(const Record& r, const RecordField& f, size_t element = 0) {
    const char* text = FieldElement(r, f, element);
    return {text, BoundedLength(text, f.element_size())};
}

template <class Record>
int32_t FieldNumber(const Record& r, const RecordField& f, size_t element = 0) {
    int32_t v;
    std::memcpy(&v, FieldElement(r, f, element), sizeof v);
    return v;
}

}  // namespace kestrova::explain
