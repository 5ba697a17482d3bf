/* SPDX-License-Identifier: MIT */
/* The package's one helper beside the library's nine functions: where each
 * text field of a record ends, so that JavaScript reads a record without
 * walking its bytes one at a time. It reads a record the library wrote and
 * changes nothing. */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

static const uint64_t kOnes = 0x0101010101010101u;
static const uint64_t kHighs = 0x8080808080808080u;

/* Writes into lengths[i] the length of text field i of the record at base
 * (fields[2i] its offset, fields[2i + 1] its width): up to the first NUL,
 * or the whole width when there is none, with bit 15 set when a byte of it
 * is not ASCII. Eight bytes are read at a time, and may reach up to seven
 * bytes past a field's end, which the record holds for every field of
 * both records (numbers follow the last text); bytes past the width count
 * as NULs. */
__attribute__((used, visibility("default"))) void kestrova_js_text_lengths(
    const unsigned char* base, const uint16_t* fields, uint32_t count, uint16_t* lengths) {
    for (uint32_t i = 0; i < count; i++) {
        const unsigned char* text = base + fields[2 * i];
        const size_t width = fields[2 * i + 1];
        size_t n = 0;
        uint64_t high = 0;
        while (n < width) {
            uint64_t v;
            memcpy(&v, text + n, sizeof v);
            const size_t left = width - n;
            if (left < 8) v &= (UINT64_C(1) << (8 * left)) - 1;
            /* The lowest byte whose bit is set here is the first NUL. */
            const uint64_t zero = (v - kOnes) & ~v & kHighs;
            if (zero != 0) {
                const size_t k = (size_t)__builtin_ctzll(zero) / 8;
                if (k != 0) high |= v & (~UINT64_C(0) >> (64 - 8 * k)) & kHighs;
                n += k;
                break;
            }
            high |= v & kHighs;
            n += 8;
        }
        lengths[i] = (uint16_t)(n | (high != 0 ? 0x8000u : 0u));
    }
}
