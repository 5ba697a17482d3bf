#include "models/lookup.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "frame/bytes.hpp"
#include "models/tables.hpp"

namespace kestrova {
namespace {

// Every lookup runs on each device a host manages, often, so the rows are
// not scanned one by one: the tables are turned, when the library is built,
// into a hash over the first six characters of the friendly names and into
// one copy routine per family whose text lengths are known. The scans the
// rows describe still decide every result; these are short cuts to the row
// that the scan would find.

constexpr size_t kKeyLength = kShortModelLength;  // every friendly name begins with a key

// Name lengths and each friendly name's family row, derived from the
// tables, so a lookup neither measures table entries nor searches the
// family table.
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

constexpr auto kFriendlyIndex = MakeFriendlyIndex();

constexpr bool NamesAreAKeyOrAMappedName() {
    for (const FriendlyIndex& r : kFriendlyIndex) {
        if (r.name_length != kKeyLength && r.name_length != kMappedNameLength) return false;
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
constexpr size_t kTailLength = kMappedNameLength - kKeyLength;
constexpr uint8_t kNoGroupRow = 0xFF;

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
        keys[i] = PackBytes(FriendlyNameTable[i].FriendlyName, kKeyLength);
    }
    for (size_t i = 0; i < FriendlyNameTable.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i; ++j) seen = seen || keys[j] == keys[i];
        if (seen) continue;
        KeyGroup& group = g.groups[g.group_count++];
        group = {keys[i], 0, kNoGroupRow, kNoGroupRow};
        for (size_t j = i; j < FriendlyNameTable.size() && group.short_row == kNoGroupRow; ++j) {
            if (keys[j] != keys[i]) continue;
            if (kFriendlyIndex[j].name_length == kKeyLength) {
                group.short_row = static_cast<uint8_t>(j);
            } else if (group.long_row == kNoGroupRow) {
                group.long_row = static_cast<uint8_t>(j);
                group.tail = PackBytes(FriendlyNameTable[j].FriendlyName + kKeyLength, kTailLength);
            } else {
                g.one_long_name_decides = false;
            }
        }
    }
    return g;
}

constexpr FriendlyGroups kGroups = MakeFriendlyGroups();
static_assert(kGroups.one_long_name_decides,
              "at most one eleven-character name stands before the key-only name it begins with");
static_assert(FriendlyNameTable.size() < kNoGroupRow, "row numbers fit a group");

// A hash of the key into a table of slots with no two groups in one slot,
// found when the library is built by trying multipliers in turn.
constexpr unsigned kSlotBits = 10;
constexpr size_t kSlotCount = size_t{1} << kSlotBits;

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
        for (size_t i = 0; i < kGroups.group_count && !collides; ++i) {
            const size_t slot = SlotOf(kGroups.groups[i].key, multiplier);
            collides = ((taken[slot / 64] >> (slot % 64)) & 1u) != 0;
            taken[slot / 64] |= uint64_t{1} << (slot % 64);
        }
        if (!collides) return multiplier;
    }
    return 0;
}

constexpr uint64_t kMultiplier = FindCollisionFreeMultiplier();
static_assert(kMultiplier != 0, "no collision-free hash of the friendly-name keys");

constexpr std::array<uint8_t, kSlotCount> MakeSlots() {
    std::array<uint8_t, kSlotCount> slots{};  // 0: empty, else group + 1
    for (size_t i = 0; i < kGroups.group_count; ++i) {
        slots[SlotOf(kGroups.groups[i].key, kMultiplier)] = static_cast<uint8_t>(i + 1);
    }
    return slots;
}

constexpr auto kSlots = MakeSlots();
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

constexpr auto kTableBytes = MakeTableBytes();

// Whether the table entries read byte for byte under cp. They do unless
// one of their bytes is a lead byte: then a text character and an entry
// character are equal exactly when their bytes are, since a double-byte
// character never equals a single byte, and a lead byte that reads as the
// terminator never equals an entry's byte. Under a code page that makes an
// entry byte a lead byte the rows are compared one by one with the text
// helpers instead.
bool EntriesReadBytewise(const CodePage& cp) {
    if (!cp.double_byte) return true;
    uint64_t shared = 0;
    for (size_t i = 0; i < 4; ++i) shared |= cp.lead_bytes[i] & kTableBytes[i];
    return shared == 0;
}

// The first row whose FriendlyName begins text, comparing the rows in
// order with the text helper. Equal characters begin with equal bytes, so
// a row whose first byte differs from the text's is passed over without a
// call.
int ScanFriendlyRows(const CodePage& cp, const char* text) {
    const char first = text[0];
    for (size_t i = 0; i < FriendlyNameTable.size(); ++i) {
        const char* name = FriendlyNameTable[i].FriendlyName;
        if (name[0] != first) continue;
        if (TextPrefixEquals(cp, text, name, kFriendlyIndex[i].name_length)) {
            return static_cast<int>(i);
        }
    }
    return kNoRow;
}

// The row of a group that a text beginning with the group's key reaches.
// tail points at what follows the key in the text, when the text has
// kMappedNameLength characters or more; otherwise it is null.
int GroupRow(const KeyGroup& group, const char* tail) {
    if (group.long_row != kNoGroupRow && tail != nullptr &&
        LoadBytes<kTailLength>(tail) == group.tail) {
        return group.long_row;
    }
    return group.short_row == kNoGroupRow ? kNoRow : group.short_row;
}

// The same row as a scan of the rows finds, through the key hash, for
// texts compared byte for byte.
int HashFriendlyRow(const char* text, size_t length) {
    if (length < kKeyLength) return kNoRow;
    const uint64_t key = LoadBytes<kKeyLength>(text);
    const uint8_t slot = kSlots[SlotOf(key, kMultiplier)];
    if (slot == 0) return kNoRow;
    const KeyGroup& group = kGroups.groups[slot - 1];
    if (group.key != key) return kNoRow;
    return GroupRow(group, length == kMappedNameLength ? text + kKeyLength : nullptr);
}

// The group of each long prefix's short model code, which begins every
// name mapped from that prefix.
constexpr std::array<uint8_t, ModelPrefixTable.size()> MakePrefixGroups() {
    std::array<uint8_t, ModelPrefixTable.size()> groups{};
    for (size_t i = 0; i < ModelPrefixTable.size(); ++i) {
        const uint64_t key = PackBytes(ModelPrefixTable[i].ShortModel, kKeyLength);
        groups[i] = kNoGroupRow;
        for (size_t g = 0; g < kGroups.group_count; ++g) {
            if (kGroups.groups[g].key == key) groups[i] = static_cast<uint8_t>(g);
        }
    }
    return groups;
}

constexpr auto kPrefixGroups = MakePrefixGroups();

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

constexpr auto kPackedPrefixes = MakePackedPrefixes();

// The first ModelPrefixTable row whose LongPrefix begins id, which has at
// least kPrefixedIdMinLength characters.
int FindPrefixRow(const CodePage& cp, const char* id, bool bytewise) {
    if (bytewise) {
        const uint64_t head = LoadBytes<8>(id);
        for (size_t row = 0; row < kPackedPrefixes.size(); ++row) {
            if (kPackedPrefixes[row].head == head && kPackedPrefixes[row].last == id[8]) {
                return static_cast<int>(row);
            }
        }
        return kNoRow;
    }
    for (size_t row = 0; row < ModelPrefixTable.size(); ++row) {
        if (TextPrefixEquals(cp, id, ModelPrefixTable[row].LongPrefix, kLongPrefixLength)) {
            return static_cast<int>(row);
        }
    }
    return kNoRow;
}

// TextCopyBytes of n bytes from a text known to hold at least n characters
// before its terminator. Single-byte, that is a plain copy, unless the two
// buffers overlap (a host may pass one buffer for both), where the helper's
// byte order decides what is read.
void CopyKnownBytes(const CodePage& cp, char* dst, const char* src, size_t n) {
    const auto d = reinterpret_cast<uintptr_t>(dst);
    const auto s = reinterpret_cast<uintptr_t>(src);
    if (!cp.double_byte && (d + n <= s || s + n <= d)) {
        std::memcpy(dst, src, n);
    } else {
        TextCopyBytes(cp, dst, src, n);
    }
}

// One family's copy into the host's record. Each text goes up to and
// including its terminator, and the bytes after it keep what the host had
// there; the lengths are the table's, known when the library is built, so
// each copy is a few fixed moves.
constexpr size_t TextSize(const char* text) {
    return TableTextLength(text) + 1;
}

template <size_t Offset, size_t Size>
void CopyRange(ServerParam* out, const ServerParam& row) {
    std::memcpy(reinterpret_cast<char*>(out) + Offset, reinterpret_cast<const char*>(&row) + Offset,
                Size);
}

#define KESTROVA_COPY_TEXT(field) \
    CopyRange<offsetof(ServerParam, field), TextSize(row.field)>(out, row)

// The six counts and masks run on directly into VideoPath, and FamilyCode
// into FamilyText, so each pair is one copy.
static_assert(offsetof(ServerParam, CameraNumber) == sizeof(ServerParam{}.Name));
static_assert(offsetof(ServerParam, VideoPath) ==
              offsetof(ServerParam, CameraNumber) + 6 * sizeof(int32_t));
static_assert(offsetof(ServerParam, FamilyText) ==
              offsetof(ServerParam, FamilyCode) + sizeof(int32_t));

template <size_t F>
void CopyFamily(ServerParam* out) {
    constexpr const ServerParam& row = FamilyParamTable[F];
    CopyRange<offsetof(ServerParam, CameraNumber), offsetof(ServerParam, VideoPath) -
                                                       offsetof(ServerParam, CameraNumber) +
                                                       TextSize(row.VideoPath)>(out, row);
    KESTROVA_COPY_TEXT(DownstreamPath);
    KESTROVA_COPY_TEXT(UpstreamPath);
    KESTROVA_COPY_TEXT(QuadPath);
    KESTROVA_COPY_TEXT(CameraControlPath);
    KESTROVA_COPY_TEXT(RecallPath);
    KESTROVA_COPY_TEXT(PresetPath);
    KESTROVA_COPY_TEXT(GetDIPath);
    KESTROVA_COPY_TEXT(SetDOPath);
    KESTROVA_COPY_TEXT(SendDataPath);
    CopyRange<offsetof(ServerParam, FamilyCode), sizeof(int32_t) + TextSize(row.FamilyText)>(out,
                                                                                             row);
    CopyRange<offsetof(ServerParam, FamilyValue), sizeof(row.FamilyValue)>(out, row);
}

#undef KESTROVA_COPY_TEXT

using FamilyCopy = void (*)(ServerParam*);

template <size_t... F>
constexpr std::array<FamilyCopy, sizeof...(F)> MakeFamilyCopies(std::index_sequence<F...>) {
    return {&CopyFamily<F>...};
}

constexpr auto kFamilyCopies =
    MakeFamilyCopies(std::make_index_sequence<FamilyParamTable.size()>{});

constexpr size_t kNameFieldSize = sizeof(ServerParam{}.Name);

void FillParam(size_t family_row, const char* name, ServerParam* out) {
    // Name takes the text that was asked for, cut to the field. The name
    // may lie in the host's record itself, so it is copied first and in
    // byte order.
    size_t i = 0;
    for (; i + 1 < kNameFieldSize && name[i] != '\0'; ++i) out->Name[i] = name[i];
    out->Name[i] = '\0';
    kFamilyCopies[family_row](out);
}

void* HeapAllocateZeroed(void*, size_t size) {
    return std::calloc(1, size);
}
void HeapRelease(void*, void* block) {
    std::free(block);
}

constexpr Allocator kHeapAllocator{HeapAllocateZeroed, HeapRelease, nullptr};

constexpr size_t kListSize = FriendlyNameTable.size();

}  // namespace

MapDecision MapFriendlyName(const CodePage& cp, const char* id, char* out) {
    MapDecision d;
    d.length = BoundedLength(id, kPrefixedIdMinLength);
    const bool bytewise = EntriesReadBytewise(cp);

    // A long identification prefix stands for a short model code; the five
    // characters behind it are kept.
    if (d.length >= kPrefixedIdMinLength) {
        d.prefix_row = FindPrefixRow(cp, id, bytewise);
        if (d.prefix_row != kNoRow) {
            const ModelPrefix& m = ModelPrefixTable[static_cast<size_t>(d.prefix_row)];
            std::memcpy(out, m.ShortModel, kShortModelLength + 1);
            CopyKnownBytes(cp, out + kShortModelLength, id + kLongPrefixLength, kPrefixTailLength);
            out[kShortModelLength + kPrefixTailLength] = '\0';
            d.status = KESTROVA_STATUS_OK;
            return d;
        }
    }
    if (d.length < kMappedNameLength) return d;

    // Otherwise the id must begin with a friendly name, and its own first
    // eleven characters are the result.
    d.friendly_row = bytewise ? HashFriendlyRow(id, kMappedNameLength) : ScanFriendlyRows(cp, id);
    if (d.friendly_row == kNoRow) return d;
    CopyKnownBytes(cp, out, id, kMappedNameLength);
    out[kMappedNameLength] = '\0';
    d.status = KESTROVA_STATUS_OK;
    return d;
}

int FindFriendlyRow(const CodePage& cp, const char* text) {
    if (!EntriesReadBytewise(cp)) return ScanFriendlyRows(cp, text);
    return HashFriendlyRow(text, BoundedLength(text, kMappedNameLength));
}

int FillParamFromFriendlyRow(int friendly_row, const char* name, ServerParam* param) {
    const size_t family_row = kFriendlyIndex[static_cast<size_t>(friendly_row)].family_row;
    FillParam(family_row, name, param);
    return static_cast<int>(family_row);
}

int32_t FindParamForServer(const CodePage& cp, const char* id, ServerParam* param) {
    const auto id_at = reinterpret_cast<uintptr_t>(id);
    const auto name_at = reinterpret_cast<uintptr_t>(param->Name);
    const bool apart =
        name_at + kMappedNameLength + 1 <= id_at || id_at + kPrefixedIdMinLength <= name_at;
    if (cp.double_byte || !apart) {
        // The mapping goes through a buffer of its own first, as the
        // mapped name may be cut or the id may lie in the host's Name.
        char name[kMappedNameLength + 1];
        const MapDecision mapped = MapFriendlyName(cp, id, name);
        if (mapped.status != KESTROVA_STATUS_OK) return mapped.status;
        const int row = FindFriendlyRow(cp, name);
        if (row == kNoRow) return KESTROVA_STATUS_NOT_FOUND;
        FillParamFromFriendlyRow(row, name, param);
        return KESTROVA_STATUS_OK;
    }

    // Single-byte, the mapped name is the id's own first eleven bytes, or
    // a short model code and the five bytes after its long prefix, and
    // goes straight from there into Name: nothing waits for a buffer to be
    // written and read back. Only the bytes that the mapping reads, the
    // first kPrefixedIdMinLength, are read, and all of them before Name is
    // written.
    const size_t length = BoundedLength(id, kPrefixedIdMinLength);
    int row = kNoRow;
    if (length >= kPrefixedIdMinLength) {
        const int prefix_row = FindPrefixRow(cp, id, true);
        if (prefix_row != kNoRow) {
            // Only the short model code's group can hold the mapped name's
            // row; the tail may complete a longer name ("QN8167-MOVA").
            const size_t group = kPrefixGroups[static_cast<size_t>(prefix_row)];
            row = GroupRow(kGroups.groups[group], id + kLongPrefixLength);
            if (row == kNoRow) return KESTROVA_STATUS_NOT_FOUND;
            std::memcpy(param->Name, ModelPrefixTable[static_cast<size_t>(prefix_row)].ShortModel,
                        kShortModelLength);
            std::memcpy(param->Name + kShortModelLength, id + kLongPrefixLength, kPrefixTailLength);
        }
    }
    if (row == kNoRow) {
        if (length < kMappedNameLength) return KESTROVA_STATUS_NOT_FOUND;
        // The row that begins the id begins the mapped name, its first
        // eleven bytes, too, and no earlier row does.
        row = HashFriendlyRow(id, kMappedNameLength);
        if (row == kNoRow) return KESTROVA_STATUS_NOT_FOUND;
        std::memcpy(param->Name, id, kMappedNameLength);
    }
    param->Name[kMappedNameLength] = '\0';
    kFamilyCopies[kFriendlyIndex[static_cast<size_t>(row)].family_row](param);
    return KESTROVA_STATUS_OK;
}

const Allocator& HeapAllocator() {
    return kHeapAllocator;
}

int32_t EnumerateFriendlyNames(const Allocator& alloc, char*** list, int32_t* count) {
    auto** slots =
        static_cast<char**>(alloc.allocate_zeroed(alloc.context, kListSize * sizeof(char*)));
    if (slots == nullptr) return KESTROVA_STATUS_OUT_OF_MEMORY;
    for (size_t i = 0; i < kListSize; ++i) {
        slots[i] = static_cast<char*>(alloc.allocate_zeroed(alloc.context, kFriendlyNameBlockSize));
        if (slots[i] == nullptr) {
            for (size_t j = 0; j < kListSize; ++j) {
                if (slots[j] != nullptr) alloc.release(alloc.context, slots[j]);
            }
            alloc.release(alloc.context, slots);
            return KESTROVA_STATUS_OUT_OF_MEMORY;
        }
        static_assert(sizeof(FriendlyNameRow{}.FriendlyName) <= kFriendlyNameBlockSize);
        std::memcpy(slots[i], FriendlyNameTable[i].FriendlyName,
                    sizeof(FriendlyNameRow{}.FriendlyName));
    }
    *list = slots;
    *count = static_cast<int32_t>(kListSize);
    return KESTROVA_STATUS_OK;
}

void FreeFriendlyNames(const Allocator& alloc, char*** list) {
    char** slots = *list;
    if (slots == nullptr) return;
    for (size_t i = 0; i < kListSize; ++i) alloc.release(alloc.context, slots[i]);
    alloc.release(alloc.context, slots);
    *list = nullptr;
}

}  // namespace kestrova
