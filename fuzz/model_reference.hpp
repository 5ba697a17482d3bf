// A plain byte-wise restatement of the model lookups, read straight off the
// tables, for the fuzz targets to hold the library against; and the
// double-byte code pages whose rules the core is also run under.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "kestrova.h"
#include "model_tables.hpp"
#include "text_helpers.hpp"

namespace kestrova::fuzz {

inline bool HasHighBytes(const char* text) {
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) return true;
    }
    return false;
}

inline bool BeginsWith(const char* text, const char* entry) {
    return std::strncmp(text, entry, std::strlen(entry)) == 0;
}

// The bounded copy of the text helpers, read from their rules: whole
// characters while they fit, a character with one byte of room left
// becomes a zero byte, a lead byte before the terminator ends the text,
// and zero bytes fill the rest.
inline void ReferenceCopy(const CodePage& cp, char* dst, const char* src, size_t n) {
    size_t pos = 0;
    while (pos < n && src[pos] != '\0') {
        if (!cp.IsLeadByte(static_cast<unsigned char>(src[pos]))) {
            dst[pos] = src[pos];
            ++pos;
        } else if (src[pos + 1] == '\0') {
            break;
        } else if (pos + 1 == n) {
            break;
        } else {
            dst[pos] = src[pos];
            dst[pos + 1] = src[pos + 1];
            pos += 2;
        }
    }
    for (; pos < n; ++pos) dst[pos] = '\0';
}

struct ExpectedMapping {
    int32_t status = KESTROVA_STATUS_NOT_FOUND;
    char name[KESTROVA_FRIENDLY_NAME_SIZE] = {};
};

// Table texts are ASCII and lead bytes are not, so whether an id maps does
// not depend on the code page; only the copy of its characters does.
inline ExpectedMapping ReferenceMapping(const CodePage& cp, const char* id) {
    ExpectedMapping e;
    const size_t length = std::strlen(id);
    if (length >= 14) {
        for (const ModelPrefix& m : ModelPrefixTable) {
            if (!BeginsWith(id, m.LongPrefix)) continue;
            std::memcpy(e.name, m.ShortModel, 6);
            ReferenceCopy(cp, e.name + 6, id + 9, 5);
            e.status = KESTROVA_STATUS_OK;
            return e;
        }
    }
    if (length < 11) return e;
    for (const FriendlyNameRow& row : FriendlyNameTable) {
        if (!BeginsWith(id, row.FriendlyName)) continue;
        ReferenceCopy(cp, e.name, id, 11);
        e.status = KESTROVA_STATUS_OK;
        return e;
    }
    return e;
}

// The family row that a friendly name reaches, or -1.
inline int ReferenceFamilyRow(const char* name) {
    for (const FriendlyNameRow& row : FriendlyNameTable) {
        if (!BeginsWith(name, row.FriendlyName)) continue;
        for (size_t f = 0; f < FamilyParamTable.size(); ++f) {
            if (std::strcmp(FamilyParamTable[f].Name, row.FamilyName) == 0) {
                return static_cast<int>(f);
            }
        }
        return -1;
    }
    return -1;
}

// The record a successful lookup leaves: the host's bytes, with each text
// field written up to and including its terminator, Name cut to 39 bytes.
inline ServerParam ExpectedRecord(const unsigned char* before, const ServerParam& family,
                                  const char* name) {
    ServerParam r;
    std::memcpy(&r, before, sizeof r);
    const size_t name_length = std::min(std::strlen(name), sizeof r.Name - 1);
    std::memcpy(r.Name, name, name_length);
    r.Name[name_length] = '\0';
    r.CameraNumber = family.CameraNumber;
    r.UartNumber = family.UartNumber;
    r.DINumber = family.DINumber;
    r.DONumber = family.DONumber;
    r.VideoCodec = family.VideoCodec;
    r.AudioCodec = family.AudioCodec;
    const auto copy = [](char* dst, const char* src) {
        std::memcpy(dst, src, std::strlen(src) + 1);
    };
    copy(r.VideoPath, family.VideoPath);
    copy(r.DownstreamPath, family.DownstreamPath);
    copy(r.UpstreamPath, family.UpstreamPath);
    copy(r.QuadPath, family.QuadPath);
    copy(r.CameraControlPath, family.CameraControlPath);
    copy(r.RecallPath, family.RecallPath);
    copy(r.PresetPath, family.PresetPath);
    copy(r.GetDIPath, family.GetDIPath);
    copy(r.SetDOPath, family.SetDOPath);
    copy(r.SendDataPath, family.SendDataPath);
    r.FamilyCode = family.FamilyCode;
    copy(r.FamilyText, family.FamilyText);
    std::memcpy(r.FamilyValue, family.FamilyValue, sizeof r.FamilyValue);
    return r;
}

// The double-byte code pages a host may run under, with their lead bytes.
inline const std::array<CodePage, 5>& DoubleByteCodePages() {
    static constexpr LeadByteRange k932[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
    static constexpr LeadByteRange k936[] = {{0x81, 0xFE}};
    static constexpr LeadByteRange k949[] = {{0x81, 0xFE}};
    static constexpr LeadByteRange k950[] = {{0x81, 0xFE}};
    static constexpr LeadByteRange k1361[] = {{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}};
    static const std::array<CodePage, 5> pages{
        MakeDoubleByteCodePage(k932, std::size(k932)),
        MakeDoubleByteCodePage(k936, std::size(k936)),
        MakeDoubleByteCodePage(k949, std::size(k949)),
        MakeDoubleByteCodePage(k950, std::size(k950)),
        MakeDoubleByteCodePage(k1361, std::size(k1361)),
    };
    return pages;
}

}  // namespace kestrova::fuzz
