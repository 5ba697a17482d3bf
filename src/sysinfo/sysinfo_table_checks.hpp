// SPDX-License-Identifier: MIT
// Compile-time checks over the parser's tables: the key rows, the flag
// tables and the header's named bits for them, and the field each key row
// stores into. Each takes the table it checks, so that a test can hand it
// a bad one; the library asserts them over its own tables
// (sysinfo_table_checks.cpp, flag_constants.cpp, store_sysinfo_value.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "flag_name_tables.hpp"
#include "kestrova.h"
#include "store_sysinfo_value.hpp"
#include "sysinfo_key_table.hpp"
#include "table_text.hpp"

namespace kestrova::sysinfo_checks {

// Each row's NameLength is its name's length, with room for the terminator
// in the field; only a Text row has a MaxLength, and only row 0 is the
// model key, "Model", matched exactly and stored in 40 bytes. A name is
// measured inside its field, so one without a terminator is refused, not
// read past.
template <size_t N>
constexpr bool KeyRowsAreConsistent(const std::array<SysInfoKey, N>& table) {
    for (const SysInfoKey& k : table) {
        const size_t length = BoundedLength(k.Name, kMaxSysInfoKeyLength);
        if (static_cast<size_t>(k.NameLength) != length) return false;
        if (length >= kMaxSysInfoKeyLength) return false;
        const bool text = k.ValueType == ValueType::Text;
        if (!text && k.ValueType != ValueType::ModelKey && k.MaxLength != -1) return false;
        if (text && k.MaxLength <= 0) return false;
    }
    // Only the model pass handles a ModelKey row; the key pass tries every
    // other row and hands it to the store.
    for (size_t row = 1; row < N; ++row) {
        if (table[row].ValueType == ValueType::ModelKey) return false;
    }
    const SysInfoKey& model = table[kModelKeyRow];
    return TableTextsEqual(model.Name, "Model") && model.ValueType == ValueType::ModelKey &&
           model.MatchKind == KeyMatchKind::Exact && model.MaxLength == 40;
}

// Every bit is a single bit, every name is a token the parser can match,
// and no two rows share a name or a bit.
template <size_t N>
constexpr bool FlagTableIsSound(const std::array<FlagName, N>& table) {
    for (size_t i = 0; i < N; ++i) {
        const int32_t bit = table[i].Bit;
        if (bit <= 0 || (bit & (bit - 1)) != 0) return false;
        if (TableTextLength(table[i].Name) == 0 ||
            TableTextLength(table[i].Name) > kMaxFlagTokenLength) {
            return false;
        }
        for (size_t j = i + 1; j < N; ++j) {
            if (TableTextsEqual(table[i].Name, table[j].Name) || table[i].Bit == table[j].Bit)
                return false;
        }
    }
    return true;
}

// Row n has bit 1 << n (the streaming protocols).
template <size_t N>
constexpr bool BitsFollowRows(const std::array<FlagName, N>& table) {
    for (size_t i = 0; i < N; ++i) {
        if (table[i].Bit != (int32_t{1} << i)) return false;
    }
    return true;
}

struct NamedBit {
    std::string_view name;  // as a device writes it
    int32_t constant;       // the header's constant for it
};

// One constant a row, each equal to the bit of the row with its name: as
// many constants as rows, each naming a row and no row named twice, so the
// constants and the rows correspond one to one.
template <size_t N, size_t M>
constexpr bool ConstantsMatchTable(const std::array<FlagName, N>& table,
                                   const NamedBit (&constants)[M]) {
    if (N != M) return false;
    for (size_t i = 0; i < M; ++i) {
        bool found = false;
        for (const FlagName& row : table) {
            if (std::string_view(row.Name) == constants[i].name) {
                found = row.Bit == constants[i].constant;
            }
        }
        if (!found) return false;
        for (size_t j = i + 1; j < M; ++j) {
            if (constants[i].name == constants[j].name) return false;
        }
    }
    return true;
}

// A Text row's store stays inside a field of field_size bytes.
template <size_t N>
constexpr bool TextRowFits(const std::array<SysInfoKey, N>& table, int row, size_t field_size) {
    const SysInfoKey& key = table[static_cast<size_t>(row)];
    return key.ValueType == ValueType::Text && key.MaxLength > 0 &&
           static_cast<size_t>(key.MaxLength) <= field_size;
}

// Every row of the key pass has the field that its type writes: a Text row
// a text field, an Integer or FlagList row an integer. A row added to the
// table without its field in SysInfoTextField or SysInfoIntegerField would
// otherwise be stored through a null pointer.
template <size_t N>
constexpr bool EveryRowHasItsField(const std::array<SysInfoKey, N>& table) {
    SysInfo record{};
    for (size_t row = 1; row < N; ++row) {
        const int r = static_cast<int>(row);
        switch (table[row].ValueType) {
            case ValueType::Text:
                if (SysInfoTextField(r, 0, 0, &record) == nullptr) return false;
                break;
            case ValueType::Integer:
            case ValueType::FlagList:
                if (SysInfoIntegerField(r, 0, &record) == nullptr) return false;
                break;
            case ValueType::Version:
                if (r != kCapVersionRow) return false;
                break;
            case ValueType::ModelKey:
                return false;
        }
    }
    return true;
}

}  // namespace kestrova::sysinfo_checks
