#include "resolve_friendly_name.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "family_copy.hpp"
#include "find_friendly_row.hpp"
#include "friendly_index.hpp"
#include "model_tables.hpp"
#include "table_text.hpp"
#include "text_helpers.hpp"

namespace kestrova {
namespace {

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

// The family row that the mapped name of d reaches, or kNoRow.
int MappedNameFamily(const CodePage& cp, const char* id, const MapDecision& d, bool bytewise) {
    int name_row;
    if (bytewise && !cp.double_byte) {
        // Fast path: the mapped name's row, found without writing the name.
        //   On entry: single-byte, so the mapped name is the id's own first
        //     eleven bytes, or a short model code and the five bytes after
        //     its long prefix.
        //   On return: the row that FindFriendlyRow gives for the written
        //     name. Of a prefixed id only the short model code's group can
        //     hold it, and the tail may complete a longer name
        //     ("QN8167-MOVA"); of any other id, the row that begins the id
        //     begins its first eleven bytes too, and no earlier row does.
        //   Held equal to the plain path by
        //   LookupEquivalence.ParamForServerIsTheMappingThenTheParamsOfTheMappedName.
        if (d.prefix_row != kNoRow) {
            const KeyGroup& group =
                kFriendlyGroups.groups[kPrefixGroups[static_cast<size_t>(d.prefix_row)]];
            name_row = GroupRow(group, id + kLongPrefixLength);
        } else {
            name_row = d.friendly_row;
        }
    } else {
        // The plain path: the name is written, then looked up.
        char name[kMappedNameLength + 1];
        WriteMappedName(cp, id, d, name);
        name_row = FindFriendlyRow(cp, name);
    }
    return name_row == kNoRow ? kNoRow : kFriendlyIndex[static_cast<size_t>(name_row)].family_row;
}

}  // namespace

MapDecision ResolveFriendlyName(const CodePage& cp, const char* id) {
    MapDecision d;
    d.length = BoundedLength(id, kPrefixedIdMinLength);
    const bool bytewise = EntriesReadBytewise(cp);

    // A long identification prefix stands for a short model code.
    if (d.length >= kPrefixedIdMinLength) d.prefix_row = FindPrefixRow(cp, id, bytewise);
    if (d.prefix_row == kNoRow) {
        // Otherwise the id must begin with a friendly name.
        if (d.length < kMappedNameLength) return d;
        d.friendly_row =
            bytewise ? HashFriendlyRow(id, kMappedNameLength) : ScanFriendlyRows(cp, id);
        if (d.friendly_row == kNoRow) return d;
    }
    d.status = KESTROVA_STATUS_OK;
    d.family_row = MappedNameFamily(cp, id, d, bytewise);
    return d;
}

void WriteMappedName(const CodePage& cp, const char* id, const MapDecision& d, char* out) {
    if (d.prefix_row != kNoRow) {
        // The short model code, then the five characters behind the prefix.
        const ModelPrefix& m = ModelPrefixTable[static_cast<size_t>(d.prefix_row)];
        std::memcpy(out, m.ShortModel, kShortModelLength + 1);
        CopyKnownBytes(cp, out + kShortModelLength, id + kLongPrefixLength, kPrefixTailLength);
        out[kShortModelLength + kPrefixTailLength] = '\0';
        return;
    }
    // The id's own first eleven characters.
    CopyKnownBytes(cp, out, id, kMappedNameLength);
    out[kMappedNameLength] = '\0';
}

MapDecision MapFriendlyName(const CodePage& cp, const char* id, char* out) {
    const MapDecision d = ResolveFriendlyName(cp, id);
    if (d.status == KESTROVA_STATUS_OK) WriteMappedName(cp, id, d, out);
    return d;
}

int32_t FindParamForServer(const CodePage& cp, const char* id, ServerParam* param) {
    const MapDecision d = ResolveFriendlyName(cp, id);
    if (d.status != KESTROVA_STATUS_OK || d.family_row == kNoRow) {
        return KESTROVA_STATUS_NOT_FOUND;
    }
    const auto id_at = reinterpret_cast<uintptr_t>(id);
    const auto name_at = reinterpret_cast<uintptr_t>(param->Name);
    const bool apart =
        name_at + kMappedNameLength + 1 <= id_at || id_at + kPrefixedIdMinLength <= name_at;
    if (!cp.double_byte && apart) {
        // Single-byte, and the id does not lie in Name: the mapped name
        // goes straight into Name, with nothing waiting for a buffer to be
        // written and read back.
        WriteMappedName(cp, id, d, param->Name);
        CopyFamilyParams(static_cast<size_t>(d.family_row), param);
        return KESTROVA_STATUS_OK;
    }
    // Through a buffer of its own first, as the mapped name may be cut or
    // the id may lie in the host's Name.
    char name[kMappedNameLength + 1];
    WriteMappedName(cp, id, d, name);
    FillParam(static_cast<size_t>(d.family_row), name, param);
    return KESTROVA_STATUS_OK;
}

}  // namespace kestrova
