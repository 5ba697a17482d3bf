/* SPDX-License-Identifier: MIT */
/* The package's helpers beside the library's nine functions: the texts of
 * a record that are not empty, found in one pass, so that JavaScript reads
 * a record without walking its bytes or its empty fields one at a time;
 * the parse with its record cleared and its texts listed in the same call;
 * and the lookups with the family of their answer named by a slot, so that
 * JavaScript makes each family's texts once. */
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <wasm_simd128.h>

#include "kestrova.h"

/* The texts listed so far: found[2j] the field's number, found[2j + 1]
 * its length, with bit 15 set when a byte of it is not ASCII; the ASCII
 * ones copied one after another into packed. */
typedef struct {
    uint16_t* found;
    unsigned char* packed;
    uint32_t listed;
    uint32_t total;
} TextList;

/* Lists field `index`, the text at `text` of `width` bytes whose first byte
 * is not a NUL: its length up to the first NUL, or the whole width when
 * there is none. Sixteen bytes are read at a time, and may reach up to
 * fifteen bytes past the field's end, which the record holds for every
 * field of both records (numbers follow the last text); bytes past the
 * width count as NULs. */
static void list_text(TextList* list, const unsigned char* text, uint32_t width, uint32_t index) {
    const v128_t zero = wasm_i8x16_splat(0);
    unsigned char* packed = list->packed + list->total;
    uint32_t n = 0;
    uint32_t high = 0;
    while (n < width) {
        const v128_t v = wasm_v128_load(text + n);
        /* Copied as it is read; bytes past the text's end, and a text
         * that is not ASCII, are written over by the next text. */
        wasm_v128_store(packed + n, v);
        uint32_t nuls = wasm_i8x16_bitmask(wasm_i8x16_eq(v, zero));
        const uint32_t highs = wasm_i8x16_bitmask(v);
        if (width - n < 16) nuls |= 0xffffu << (width - n);
        if (nuls != 0) {
            const uint32_t k = (uint32_t)__builtin_ctz(nuls);
            high |= highs & ((1u << k) - 1u);
            n += k;
            break;
        }
        high |= highs;
        n += 16;
    }
    list->found[2 * list->listed] = (uint16_t)index;
    if (high != 0) {
        list->found[2 * list->listed + 1] = (uint16_t)(n | 0x8000u);
    } else {
        list->found[2 * list->listed + 1] = (uint16_t)n;
        list->total += n;
    }
    list->listed++;
}

/* The number of texts listed, and in bits 16 to 31 the number of bytes
 * copied. */
static uint32_t listed(const TextList* list) {
    return list->listed | (list->total << 16);
}

/* Lists the text fields of the record at base that are not empty (fields[2i]
 * the offset of field i, fields[2i + 1] its width), in field order, into
 * found and packed (TextList), packed holding the record's text bytes and
 * 16 more. Returns the number of texts listed, and in bits 16 to 31 the
 * number of bytes copied. */
__attribute__((used, visibility("default"))) uint32_t kestrova_js_record_texts(
    const unsigned char* base, const uint16_t* fields, uint32_t count, uint16_t* found,
    unsigned char* packed) {
    TextList list = {found, packed, 0, 0};
    for (uint32_t i = 0; i < count; i++) {
        const unsigned char* text = base + fields[2 * i];
        if (text[0] != 0) list_text(&list, text, fields[2 * i + 1], i);
    }
    return listed(&list);
}

/* The parse as the package makes it: the record cleared, the text parsed
 * into it, and its texts listed as kestrova_js_record_texts lists them, in
 * the order Model, HostName, Location[16], Preset[16][20], RTSPAccessName
 * (0 to 338), whose result this returns; or the library's status, which is
 * negative. Most of the 320 preset slots are empty on a device's text:
 * four of them are passed over at once. */
__attribute__((used, visibility("default"))) int32_t kestrova_js_parse(const char* text,
                                                                       SysInfo* info,
                                                                       uint16_t* found,
                                                                       unsigned char* packed) {
    memset(info, 0, sizeof *info);
    const int32_t status = Kestrova_ParseSysInfo(text, info);
    if (status != KESTROVA_STATUS_OK) return status;
    enum { kChannels = KESTROVA_SYSINFO_CHANNELS, kSlots = KESTROVA_SYSINFO_PRESET_SLOTS };
    TextList list = {found, packed, 0, 0};
    if (info->Model[0] != 0) list_text(&list, (const unsigned char*)info->Model, 41, 0);
    if (info->HostName[0] != 0) list_text(&list, (const unsigned char*)info->HostName, 33, 1);
    for (uint32_t c = 0; c < kChannels; c++) {
        if (info->Location[c][0] != 0) {
            list_text(&list, (const unsigned char*)info->Location[c], 33, 2 + c);
        }
    }
    const char(*slots)[32] = &info->Preset[0][0];
    _Static_assert(kChannels * kSlots % 4 == 0, "the preset slots go four at a time");
    for (uint32_t p = 0; p < kChannels * kSlots; p += 4) {
        if ((slots[p][0] | slots[p + 1][0] | slots[p + 2][0] | slots[p + 3][0]) == 0) continue;
        for (uint32_t q = p; q < p + 4; q++) {
            if (slots[q][0] != 0) {
                list_text(&list, (const unsigned char*)slots[q], 32, 2 + kChannels + q);
            }
        }
    }
    if (info->RTSPAccessName[0] != 0) {
        list_text(&list, (const unsigned char*)info->RTSPAccessName, 256,
                  2 + kChannels + kChannels * kSlots);
    }
    return (int32_t)listed(&list);
}

/* The package's lookups: the record cleared, so that two records of one
 * family are the same bytes, then the library's lookup (by_name: by
 * friendly name, else by identification string). On success the family's
 * part of the record, every byte after Name, is found among the families
 * seen before or stored as a new one, and its slot returned: 0 to 63, with
 * bit 8 set when the slot was (re)filled, so that the caller's answer for
 * the slot must be made again. A slot is only ever reported for a family
 * whose bytes equal the stored ones. Otherwise the library's status, which
 * is negative. */
enum { kParamSize = 496, kFamilyAt = 40, kFamilySlots = 64 };
static unsigned char family_bytes[kFamilySlots][kParamSize - kFamilyAt];
static unsigned char family_used[kFamilySlots];

/* memset(param, 0, 496), sixteen bytes at a time: memory.fill costs more
 * than this for a record of this size. */
static void clear_param(ServerParam* param) {
    unsigned char* p = (unsigned char*)param;
    const v128_t zero = wasm_i64x2_splat(0);
    for (size_t at = 0; at < kParamSize; at += 16) wasm_v128_store(p + at, zero);
}

/* memcmp(a, b, 456) == 0, sixteen bytes at a time. */
static int same_family(const unsigned char* a, const unsigned char* b) {
    v128_t differ = wasm_v128_xor(wasm_v128_load(a + kParamSize - kFamilyAt - 16),
                                  wasm_v128_load(b + kParamSize - kFamilyAt - 16));
    for (size_t at = 0; at + 16 <= kParamSize - kFamilyAt; at += 16) {
        differ =
            wasm_v128_or(differ, wasm_v128_xor(wasm_v128_load(a + at), wasm_v128_load(b + at)));
    }
    return !wasm_v128_any_true(differ);
}

__attribute__((used, visibility("default"))) int32_t kestrova_js_server_param(int32_t by_name,
                                                                              const char* text,
                                                                              ServerParam* param) {
    clear_param(param);
    const int32_t status = by_name ? Kestrova_GetParamForServerByFriendlyName(text, param)
                                   : Kestrova_GetParamForServer(text, param);
    if (status != KESTROVA_STATUS_OK) return status;
    const unsigned char* family = (const unsigned char*)param + kFamilyAt;
    /* The slot to look first: the counts, masks and first path bytes
     * (40 to 72) and the family's own fields (464 to 496) mixed. */
    uint64_t h = 0;
    for (size_t at = 0; at < 32; at += 8) {
        uint64_t a, b;
        memcpy(&a, family + at, 8);
        memcpy(&b, family + (464 - kFamilyAt) + at, 8);
        h = (h ^ a ^ (b << 1)) * UINT64_C(0x9e3779b97f4a7c15);
    }
    const uint32_t first = (uint32_t)(h >> 58);
    for (uint32_t i = 0; i < kFamilySlots; i++) {
        const uint32_t slot = (first + i) % kFamilySlots;
        if (!family_used[slot]) {
            memcpy(family_bytes[slot], family, sizeof family_bytes[slot]);
            family_used[slot] = 1;
            return (int32_t)(slot | 0x100u);
        }
        if (same_family(family_bytes[slot], family)) return (int32_t)slot;
    }
    /* Every slot holds another family: the first is given to this one. */
    memcpy(family_bytes[first], family, sizeof family_bytes[first]);
    return (int32_t)(first | 0x100u);
}
