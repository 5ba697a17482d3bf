// SPDX-License-Identifier: MIT
// The model lookups written out plainly, read straight off the tables:
// every row tried in order from row 0, the first match wins, every text
// compared and copied by the plain text rules, every field of a family
// copied up to its terminator. The lookups take short cuts derived from the
// tables; the equivalence test and the fuzz targets hold them to this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kestrova.h"
#include "model_tables.hpp"
#include "text_rules.hpp"

namespace kestrova::oracle {

inline constexpr int kNoRow = -1;

// The two shapes of an identification string: a long prefix and the
// characters after it, from 14 characters on; or a friendly name, whose
// first 11 characters the mapping keeps, from 11 characters on.
inline constexpr size_t kCharactersAfterLongPrefix = 5;
inline constexpr size_t kPrefixedShapeMinLength = 14;
inline constexpr size_t kMappedNameLength = KESTROVA_FRIENDLY_NAME_SIZE - 1;  // 11

struct PlainMapping {
    int32_t status = KESTROVA_STATUS_NOT_FOUND;
    size_t length = 0;  // the id's length, counted up to the 14 that decide its shape
    int prefix_row = kNoRow;
    int friendly_row = kNoRow;
};

// Maps id into out[0..11]; writes nothing unless the status is OK. Bytes
// are written in the order the rules give, which matters when out overlaps
// id.
inline PlainMapping MapPlainly(const CodePage& page, const char* id, char* out) {
    PlainMapping mapping;
    const size_t length = std::strlen(id);
    mapping.length = length < kPrefixedShapeMinLength ? length : kPrefixedShapeMinLength;
    if (length >= kPrefixedShapeMinLength) {
        for (size_t row = 0; row < ModelPrefixTable.size(); ++row) {
            const ModelPrefix& prefix = ModelPrefixTable[row];
            const size_t prefix_length = std::strlen(prefix.LongPrefix);
            if (!PlainPrefixEquals(page, id, prefix.LongPrefix, prefix_length)) continue;
            const size_t model_length = std::strlen(prefix.ShortModel);
            std::memcpy(out, prefix.ShortModel, model_length + 1);
            PlainCopyBytes(page, out + model_length, id + prefix_length,
                           kCharactersAfterLongPrefix);
            out[model_length + kCharactersAfterLongPrefix] = '\0';
            mapping.prefix_row = static_cast<int>(row);
            mapping.status = KESTROVA_STATUS_OK;
            return mapping;
        }
    }
    if (length < kMappedNameLength) return mapping;
    for (size_t row = 0; row < FriendlyNameTable.size(); ++row) {
        const char* friendly_name = FriendlyNameTable[row].FriendlyName;
        if (!PlainPrefixEquals(page, id, friendly_name, std::strlen(friendly_name))) continue;
        PlainCopyBytes(page, out, id, kMappedNameLength);
        out[kMappedNameLength] = '\0';
        mapping.friendly_row = static_cast<int>(row);
        mapping.status = KESTROVA_STATUS_OK;
        return mapping;
    }
    return mapping;
}

struct PlainFamily {
    int32_t status = KESTROVA_STATUS_NOT_FOUND;
    int friendly_row = kNoRow;  // the first row whose friendly name begins the text
    int family_row = kNoRow;    // the family row of that row's family name
};

// The family a friendly name reaches, without writing anything.
inline PlainFamily ReachFamilyPlainly(const CodePage& page, const char* name) {
    PlainFamily family;
    const char* family_name = "";  // no family row has an empty name
    for (size_t row = 0; row < FriendlyNameTable.size(); ++row) {
        const FriendlyNameRow& entry = FriendlyNameTable[row];
        if (PlainPrefixEquals(page, name, entry.FriendlyName, std::strlen(entry.FriendlyName))) {
            family_name = entry.FamilyName;
            family.friendly_row = static_cast<int>(row);
            break;
        }
    }
    for (size_t row = 0; row < FamilyParamTable.size(); ++row) {
        if (!PlainEquals(page, FamilyParamTable[row].Name, family_name)) continue;
        family.family_row = static_cast<int>(row);
        family.status = KESTROVA_STATUS_OK;
        break;
    }
    return family;
}

// Writes a family row into the host's record as a lookup does: Name takes
// the name asked for, at most 39 characters and a terminator; every other
// field the row's value, each text up to and including its terminator.
// Bytes after a written terminator keep what the host had there.
inline void FillParamPlainly(int family_row, const char* name, ServerParam* out) {
    const ServerParam& family = FamilyParamTable[static_cast<size_t>(family_row)];
    size_t length = 0;
    for (; length < sizeof out->Name - 1 && name[length] != '\0'; ++length) {
        out->Name[length] = name[length];
    }
    out->Name[length] = '\0';
    out->CameraNumber = family.CameraNumber;
    out->UartNumber = family.UartNumber;
    out->DINumber = family.DINumber;
    out->DONumber = family.DONumber;
    out->VideoCodec = family.VideoCodec;
    out->AudioCodec = family.AudioCodec;
    const auto copy_text = [](char* destination, const char* source) {
        std::memcpy(destination, source, std::strlen(source) + 1);
    };
    copy_text(out->VideoPath, family.VideoPath);
    copy_text(out->DownstreamPath, family.DownstreamPath);
    copy_text(out->UpstreamPath, family.UpstreamPath);
    copy_text(out->QuadPath, family.QuadPath);
    copy_text(out->CameraControlPath, family.CameraControlPath);
    copy_text(out->RecallPath, family.RecallPath);
    copy_text(out->PresetPath, family.PresetPath);
    copy_text(out->GetDIPath, family.GetDIPath);
    copy_text(out->SetDOPath, family.SetDOPath);
    copy_text(out->SendDataPath, family.SendDataPath);
    out->FamilyCode = family.FamilyCode;
    copy_text(out->FamilyText, family.FamilyText);
    std::memcpy(out->FamilyValue, family.FamilyValue, sizeof out->FamilyValue);
}

// The parameter lookup by friendly name: fills *out only when a family is
// reached.
inline PlainFamily FindParamPlainly(const CodePage& page, const char* name, ServerParam* out) {
    const PlainFamily family = ReachFamilyPlainly(page, name);
    if (family.status == KESTROVA_STATUS_OK) FillParamPlainly(family.family_row, name, out);
    return family;
}

// The one-call lookup: the mapping, then the parameters of the mapped name.
inline int32_t FindParamForServerPlainly(const CodePage& page, const char* id, ServerParam* out) {
    char mapped[KESTROVA_FRIENDLY_NAME_SIZE];
    const PlainMapping mapping = MapPlainly(page, id, mapped);
    if (mapping.status != KESTROVA_STATUS_OK) return mapping.status;
    return FindParamPlainly(page, mapped, out).status;
}

}  // namespace kestrova::oracle
