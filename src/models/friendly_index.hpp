// SPDX-License-Identifier: MIT
// Data derived from the model tables when the library is built, so that a
// lookup neither measures table entries nor scans the rows one by one:
// each friendly name's length and family row, the names grouped by their
// first six characters with a collision-free hash over them, and the long
// prefixes packed into words. The rows still decide every result; these
// are short cuts to the row that a scan of the rows would find.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bytes.hpp"
#include "model_tables.hpp"
#include "table_text.hpp"

namespace kestrova {

inline constexpr size_t kFriendlyKeyLength =
    kShortModelLength;  // every friendly name begins with a key

// Name lengths and each friendly name's family row.
struct FriendlyIndex {
    uint8_t name_length;
    uint8_t family_row;
};

constexpr std::array<FriendlyIndex, FriendlyNameTable.size()> MakeFriendlyIndex() {
    std::array<FriendlyIndex, FriendlyNameTable.size()> index{};
    for (size_t i = 0; i < FriendlyNameTable.size(); ++i) {
        index[i].name_length =
            static_cast<uint8_t>(TableTextLength(FriendlyNameTable[i].FriendlyName));
        for (size_t f = 0; f < FamilyParamTable.size(); ++f) {
            if (TableTextsEqual(FriendlyNameTable[i].FamilyName, FamilyParamTable[f].Name)) {
                index[i].family_row = static_cast<uint8_t>(f);
                break;
            }
        }
    }
    return index;
}

inline constexpr auto kFriendlyIndex = MakeFriendlyIndex();

constexpr bool NamesAreAKeyOrAMappedName() {
    for (const FriendlyIndex& r : kFriendlyIndex) {
        if (r.name_length != kFriendlyKeyLength && r.name_length != kMappedNameLength) return false;
    }
    return true;
}
static_assert(NamesAreAKeyOrAMappedName(),
              "every friendly name is a key alone or as long as a mapped name");

// The rows grouped by their first six characters, the key. A text that
// begins with a group's key can match no row of another group, and within
// the group the first row in table order that matches is the answer: the
// group's first key-only name matches every such text, so of the longer
// names only those that stand before it can decide, and the table has at
// most one of them in each group (checked below).
inline constexpr size_t kFriendlyTailLength = kMappedNameLength - kFriendlyKeyLength;
inline constexpr uint8_t kNoGroupRow = 0xFF;

struct KeyGroup {
    uint64_t key;
    uint64_t tail;      // what follows the key in long_row's name
    uint8_t long_row;   // an eleven-character name before short_row, or kNoGroupRow
    uint8_t short_row;  // the first key-only name, or kNoGroupRow
};

struct FriendlyGroups {
    std::array<KeyGroup, FriendlyNameTable.size()> groups{};
    size_t group_count = 0;
    bool one_long_name_decides = true;
};

constexpr FriendlyGroups MakeFriendlyGroups() {
    FriendlyGroups g;
    std::array<uint64_t, FriendlyNameTable.size()> keys{};
    for (size_t i = 0; i < FriendlyNameTable.size(); ++i) {
        keys[i] = PackBytes(FriendlyNameTable[i].FriendlyName, kFriendlyKeyLength);
    }
    for (size_t i = 0; i < FriendlyNameTable.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i; ++j) seen = seen || keys[j] == keys[i];
        if (seen) continue;
        KeyGroup& group = g.groups[g.group_count++];
        group = {keys[i], 0, kNoGroupRow, kNoGroupRow};
        for (size_t j = i; j < FriendlyNameTable.size() && group.short_row == kNoGroupRow; ++j) {
            if (keys[j] != keys[i]) continue;
            if (kFriendlyIndex[j].name_length == kFriendlyKeyLength) {
                group.short_row = static_cast<uint8_t>(j);
            } else if (group.long_row == kNoGroupRow) {
                group.long_row = static_cast<uint8_t>(j);
                group.tail = PackBytes(FriendlyNameTable[j].FriendlyName + kFriendlyKeyLength,
                                       kFriendlyTailLength);
            } else {
                g.one_long_name_decides = false;
            }
        }
    }
    return g;
}

inline constexpr FriendlyGroups kFriendlyGroups = MakeFriendlyGroups();
static_assert(kFriendlyGroups.one_long_name_decides,
              "at most one eleven-character name stands before the key-only name it begins with");
static_assert(FriendlyNameTable.size() < kNoGroupRow, "row numbers fit a group");

// A hash of the key into a table of slots with no two groups in one slot,
// found when the library is built by trying multipliers in turn.
inline constexpr unsigned kSlotBits = 10;
inline constexpr size_t kSlotCount = size_t{1} << kSlotBits;

constexpr size_t SlotOf(uint64_t key, uint64_t multiplier) {
    return static_cast<size_t>((key * multiplier) >> (64 - kSlotBits));
}

constexpr uint64_t MixSeed(uint64_t seed) {
    seed += 0x9E3779B97F4A7C15u;
    seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9u;
    seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBu;
    return (seed ^ (seed >> 31)) | 1u;
}

constexpr uint64_t FindCollisionFreeMultiplier() {
    for (uint64_t seed = 0; seed < 4096; ++seed) {
        const uint64_t multiplier = MixSeed(seed);
        std::array<uint64_t, kSlotCount / 64> taken{};
        bool collides = false;
        for (size_t i = 0; i < kFriendlyGroups.group_count && !collides; ++i) {
            const size_t slot = SlotOf(kFriendlyGroups.groups[i].key, multiplier);
            collides = ((taken[slot / 64] >> (slot % 64)) & 1u) != 0;
            taken[slot / 64] |= uint64_t{1} << (slot % 64);
        }
        if (!collides) return multiplier;
    }
    return 0;
}

inline constexpr uint64_t kSlotMultiplier = FindCollisionFreeMultiplier();
static_assert(kSlotMultiplier != 0, "no collision-free hash of the friendly-name keys");

constexpr std::array<uint8_t, kSlotCount> MakeSlots() {
    std::array<uint8_t, kSlotCount> slots{};  // 0: empty, else group + 1
    for (size_t i = 0; i < kFriendlyGroups.group_count; ++i) {
        slots[SlotOf(kFriendlyGroups.groups[i].key, kSlotMultiplier)] = static_cast<uint8_t>(i + 1);
    }
    return slots;
}

inline constexpr auto kFriendlySlots = MakeSlots();
static_assert(FriendlyNameTable.size() < 255, "group numbers fit the slots");

// Which bytes occur in the table texts that identification strings are
// compared with.
constexpr std::array<uint64_t, 4> MakeTableBytes() {
    std::array<uint64_t, 4> bytes{};
    const auto add = [&bytes](const char* text) {
        for (size_t i = 0; text[i] != '\0'; ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            bytes[b >> 6] |= uint64_t{1} << (b & 63);
        }
    };
    for (const FriendlyNameRow& r : FriendlyNameTable) add(r.FriendlyName);
    for (const ModelPrefix& m : ModelPrefixTable) add(m.LongPrefix);
    return bytes;
}

inline constexpr auto kTableBytes = MakeTableBytes();

// The group of each long prefix's short model code, which begins every
// name mapped from that prefix.
constexpr std::array<uint8_t, ModelPrefixTable.size()> MakePrefixGroups() {
    std::array<uint8_t, ModelPrefixTable.size()> groups{};
    for (size_t i = 0; i < ModelPrefixTable.size(); ++i) {
        const uint64_t key = PackBytes(ModelPrefixTable[i].ShortModel, kFriendlyKeyLength);
        groups[i] = kNoGroupRow;
        for (size_t g = 0; g < kFriendlyGroups.group_count; ++g) {
            if (kFriendlyGroups.groups[g].key == key) groups[i] = static_cast<uint8_t>(g);
        }
    }
    return groups;
}

inline constexpr auto kPrefixGroups = MakePrefixGroups();

constexpr bool EveryShortModelHasAGroup() {
    for (uint8_t g : kPrefixGroups) {
        if (g == kNoGroupRow) return false;
    }
    return true;
}
static_assert(EveryShortModelHasAGroup(), "every short model code is a friendly-name key");

// The long prefixes as numbers: the first eight bytes and the ninth.
struct PackedPrefix {
    uint64_t head;
    char last;
};

static_assert(kLongPrefixLength == 9, "a long prefix packs into eight bytes and one");

constexpr std::array<PackedPrefix, ModelPrefixTable.size()> MakePackedPrefixes() {
    std::array<PackedPrefix, ModelPrefixTable.size()> packed{};
    for (size_t i = 0; i < ModelPrefixTable.size(); ++i) {
        packed[i] = {PackBytes(ModelPrefixTable[i].LongPrefix, 8),
                     ModelPrefixTable[i].LongPrefix[8]};
    }
    return packed;
}

inline constexpr auto kPackedPrefixes = MakePackedPrefixes();

}  // namespace kestrova
