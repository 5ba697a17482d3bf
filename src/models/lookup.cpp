#include "models/lookup.hpp"

#include <cstdlib>
#include <cstring>

#include "models/table_checks.hpp"
#include "models/tables.hpp"

namespace kestrova {
namespace {

// Name lengths and each friendly name's family row, derived from the
// tables when the library is built, so a lookup does not measure table
// entries or search the family table at run time.
struct FriendlyIndex {
    uint8_t name_length;
    uint8_t family_row;
};

constexpr std::array<FriendlyIndex, FriendlyNameTable.size()> MakeFriendlyIndex() {
    std::array<FriendlyIndex, FriendlyNameTable.size()> index{};
    for (size_t i = 0; i < FriendlyNameTable.size(); ++i) {
        index[i].name_length =
            static_cast<uint8_t>(table_checks::Length(FriendlyNameTable[i].FriendlyName));
        for (size_t f = 0; f < FamilyParamTable.size(); ++f) {
            if (table_checks::Equal(FriendlyNameTable[i].FamilyName, FamilyParamTable[f].Name)) {
                index[i].family_row = static_cast<uint8_t>(f);
                break;
            }
        }
    }
    return index;
}

constexpr auto kFriendlyIndex = MakeFriendlyIndex();

// The first row whose FriendlyName begins text. The first bytes of table
// names are ASCII and so never lead bytes: a text whose first byte differs
// cannot begin the name under any code page, which lets most rows be
// passed over without a call.
int FindFriendlyRow(const CodePage& cp, const char* text) {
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

// Copies a table text up to and including its terminator; the bytes after
// it keep what the host had there.
template <size_t N>
void CopyTerminated(char (&dst)[N], const char (&src)[N]) {
    size_t i = 0;
    do {
        dst[i] = src[i];
    } while (src[i++] != '\0');
}

constexpr size_t kNameFieldSize = sizeof(ServerParam{}.Name);

void FillParam(const ServerParam& family, const char* name, ServerParam* out) {
    // Name takes the text that was asked for, cut to the field.
    size_t i = 0;
    for (; i + 1 < kNameFieldSize && name[i] != '\0'; ++i) out->Name[i] = name[i];
    out->Name[i] = '\0';

    out->CameraNumber = family.CameraNumber;
    out->UartNumber = family.UartNumber;
    out->DINumber = family.DINumber;
    out->DONumber = family.DONumber;
    out->VideoCodec = family.VideoCodec;
    out->AudioCodec = family.AudioCodec;
    CopyTerminated(out->VideoPath, family.VideoPath);
    CopyTerminated(out->DownstreamPath, family.DownstreamPath);
    CopyTerminated(out->UpstreamPath, family.UpstreamPath);
    CopyTerminated(out->QuadPath, family.QuadPath);
    CopyTerminated(out->CameraControlPath, family.CameraControlPath);
    CopyTerminated(out->RecallPath, family.RecallPath);
    CopyTerminated(out->PresetPath, family.PresetPath);
    CopyTerminated(out->GetDIPath, family.GetDIPath);
    CopyTerminated(out->SetDOPath, family.SetDOPath);
    CopyTerminated(out->SendDataPath, family.SendDataPath);
    out->FamilyCode = family.FamilyCode;
    CopyTerminated(out->FamilyText, family.FamilyText);
    for (size_t v = 0; v < 4; ++v) out->FamilyValue[v] = family.FamilyValue[v];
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

    // A long identification prefix stands for a short model code; the five
    // characters behind it are kept.
    if (d.length >= kPrefixedIdMinLength) {
        for (size_t row = 0; row < ModelPrefixTable.size(); ++row) {
            const ModelPrefix& m = ModelPrefixTable[row];
            if (!TextPrefixEquals(cp, id, m.LongPrefix, kLongPrefixLength)) continue;
            std::memcpy(out, m.ShortModel, kShortModelLength + 1);
            TextCopyBytes(cp, out + kShortModelLength, id + kLongPrefixLength, kPrefixTailLength);
            out[kShortModelLength + kPrefixTailLength] = '\0';
            d.prefix_row = static_cast<int>(row);
            d.status = KESTROVA_STATUS_OK;
            return d;
        }
    }
    if (d.length < kMappedNameLength) return d;

    // Otherwise the id must begin with a friendly name, and its own first
    // eleven characters are the result.
    d.friendly_row = FindFriendlyRow(cp, id);
    if (d.friendly_row == kNoRow) return d;
    TextCopyBytes(cp, out, id, kMappedNameLength);
    out[kMappedNameLength] = '\0';
    d.status = KESTROVA_STATUS_OK;
    return d;
}

ParamDecision FindParamByFriendlyName(const CodePage& cp, const char* name, ServerParam* param) {
    ParamDecision d;
    d.friendly_row = FindFriendlyRow(cp, name);
    if (d.friendly_row == kNoRow) return d;
    d.family_row = kFriendlyIndex[static_cast<size_t>(d.friendly_row)].family_row;
    FillParam(FamilyParamTable[static_cast<size_t>(d.family_row)], name, param);
    d.status = KESTROVA_STATUS_OK;
    return d;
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
