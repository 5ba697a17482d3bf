// SPDX-License-Identifier: MIT
// Properties of the parser's tables, checked when the library is built.
#include "flag_name_tables.hpp"
#include "sysinfo_key_table.hpp"
#include "table_text.hpp"

namespace kestrova {
namespace {

constexpr bool KeyRowsAreConsistent() {
    for (const SysInfoKey& k : SysInfoKeyTable) {
        if (static_cast<size_t>(k.NameLength) != TableTextLength(k.Name)) return false;
        if (static_cast<size_t>(k.NameLength) >= kMaxSysInfoKeyLength) return false;
        const bool text = k.ValueType == ValueType::Text;
        if (!text && k.ValueType != ValueType::ModelKey && k.MaxLength != -1) return false;
        if (text && k.MaxLength <= 0) return false;
    }
    // Only the model pass handles a ModelKey row; the key pass tries every
    // other row and hands it to the store.
    for (size_t row = 1; row < SysInfoKeyTable.size(); ++row) {
        if (SysInfoKeyTable[row].ValueType == ValueType::ModelKey) return false;
    }
    const SysInfoKey& model = SysInfoKeyTable[kModelKeyRow];
    return TableTextsEqual(model.Name, "Model") && model.ValueType == ValueType::ModelKey &&
           model.MatchKind == KeyMatchKind::Exact && model.MaxLength == 40;
}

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

constexpr bool StreamingBitsFollowRows() {
    for (size_t i = 0; i < StreamingProtocolTable.size(); ++i) {
        if (StreamingProtocolTable[i].Bit != (int32_t{1} << i)) return false;
    }
    return true;
}

static_assert(KeyRowsAreConsistent(), "key rows: NameLength and MaxLength agree");
static_assert(FlagTableIsSound(VideoCodecTable));
static_assert(FlagTableIsSound(AudioCodecTable));
static_assert(FlagTableIsSound(StreamingProtocolTable));
static_assert(StreamingBitsFollowRows(), "row n of the protocol table has bit 2 to the n");

}  // namespace
}  // namespace kestrova
