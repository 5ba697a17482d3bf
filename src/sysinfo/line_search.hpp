// SPDX-License-Identifier: MIT
// Finding the line ends and equals signs of a device's text: the one search
// that runs over every byte of it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytes.hpp"
#include "fast_paths.hpp"
#include "vector_search.hpp"
#include "word_search.hpp"

namespace kestrova {

// A line ends at every carriage return, every line feed and the text's
// terminating NUL.
constexpr bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

#if defined(KESTROVA_VECTOR_PATHS)
// The line ends and the equals signs of the sixteen bytes at p, one bit a
// byte.
struct SixteenMarks {
    unsigned ends;
    unsigned equals;
};

inline SixteenMarks MarkSixteen(const char* p) {
    const Bytes16 v = Load16(p);
    return {ByteBits(Either(BytesEqual(v, '\r'), BytesEqual(v, '\n'))),
            ByteBits(BytesEqual(v, '='))};
}
#endif

// The first carriage return or line feed in [p, end), or end; with
// kEquals also the first equals sign.
template <bool kEquals>
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(KESTROVA_VECTOR_PATHS)
    // Fast path: sixteen bytes at a time.
    //   On entry: [p, end) is readable; nothing past end is read.
    //   On return: the first hit, as the plain loop below finds it; on
    //     fall-through, no hit before p and fewer than 16 bytes left.
    //   Held equal to the plain loop by
    //   SysInfoReference.EveryRecordByteAgreesWithAPlainParser and
    //   ScannerFastPaths.LinesAroundTheLimitAcrossBlockBoundaries.
    for (; end - p >= 16; p += 16) {
        const SixteenMarks marks = MarkSixteen(p);
        const unsigned mask = kEquals ? marks.ends | marks.equals : marks.ends;
        if (mask != 0) return p + std::countr_zero(mask);
    }
#endif
    if constexpr (kWordPaths) {
        // Fast path: eight bytes at a time, with the same entry and return
        // conditions as the one above (fewer than 8 bytes left on
        // fall-through), held equal by the same test.
        for (; end - p >= 8; p += 8) {
            const uint64_t v = LoadBytes<8>(p);
            uint64_t hits = BytesEqualTo(v, '\r') | BytesEqualTo(v, '\n');
            if constexpr (kEquals) hits |= BytesEqualTo(v, '=');
            if (hits != 0) return p + FirstFlaggedByte(hits);
        }
    }
    // The plain loop.
    while (p < end && !IsLineEnd(*p) && (!kEquals || *p != '=')) ++p;
    return p;
}

// Where the line ends and equals signs of the text stand, 64 bytes at a
// time: one bit a byte, found for a whole block at once, so a line is
// located with a few bit operations instead of a search of its own. Blocks
// are read as the key pass reaches them; the last, partial block is read
// from a zero-padded copy, since no byte past the terminator may be read.
class LineMarks {
  public:
    LineMarks(const char* text, const char* end)
        : text_(text), end_(end), size_(static_cast<size_t>(end - text)) {}

    // The first line end at or after p, or with kEquals the first line end
    // or equals sign; end when there is none.
    template <bool kEquals>
    const char* Next(const char* p) {
        size_t at = static_cast<size_t>(p - text_);
        while (at < size_) {
            Load(at / kBlock);
            const uint64_t marks = kEquals ? ends_ | equals_ : ends_;
            const uint64_t ahead = marks >> (at % kBlock);
            if (ahead != 0) return text_ + at + static_cast<size_t>(std::countr_zero(ahead));
            at = (at / kBlock + 1) * kBlock;
        }
        return end_;
    }

    // The line that begins at p: its length, to its line end or to the
    // text's end, and the offset of its first equals sign, SIZE_MAX for
    // none. Both come from the same marks of each block that the line
    // touches, where Next finds the one and then the other.
    //   On entry: p lies in the text, before its end.
    void FindLine(const char* p, size_t& length, size_t& equals) {
        const size_t start = static_cast<size_t>(p - text_);
        size_t at = start;  // where the marks below begin
        equals = SIZE_MAX;
        for (;;) {
            Load(at / kBlock);
            const uint64_t ends = ends_ >> (at % kBlock);
            uint64_t signs = equals_ >> (at % kBlock);
            if (ends != 0) {
                // Only the equals signs before the line's end count: the
                // bits below the lowest end.
                signs &= (ends & (0 - ends)) - 1;
                if (signs != 0 && equals == SIZE_MAX) {
                    equals = at - start + static_cast<size_t>(std::countr_zero(signs));
                }
                length = at - start + static_cast<size_t>(std::countr_zero(ends));
                return;
            }
            if (signs != 0 && equals == SIZE_MAX) {
                equals = at - start + static_cast<size_t>(std::countr_zero(signs));
            }
            at = (at / kBlock + 1) * kBlock;
            if (at >= size_) break;
        }
        length = size_ - start;
    }

    // The first byte at or after p that is no line end; end when there is
    // none.
    const char* SkipLineEnds(const char* p) {
        size_t at = static_cast<size_t>(p - text_);
        while (at < size_) {
            Load(at / kBlock);
            const uint64_t ahead = ~ends_ >> (at % kBlock);
            if (ahead != 0) {
                at += static_cast<size_t>(std::countr_zero(ahead));
                return at < size_ ? text_ + at : end_;
            }
            at = (at / kBlock + 1) * kBlock;
        }
        return end_;
    }

  private:
    static constexpr size_t kBlock = 64;

    void Load(size_t block) {
        if (block == block_) return;
        block_ = block;
        const size_t start = block * kBlock;
        const char* bytes = text_ + start;
        alignas(16) char padded[kBlock];
        if (size_ - start < kBlock) {
            std::memset(padded, 0, sizeof padded);
            std::memcpy(padded, bytes, size_ - start);
            bytes = padded;
        }
        ends_ = 0;
        equals_ = 0;
#if defined(KESTROVA_VECTOR_PATHS)
        // Fast path: the block's marks sixteen bytes at a time.
        //   On entry: bytes[0, 64) is readable (the text, or its padded
        //     last block).
        //   On return: ends_ and equals_ as the plain loop below sets them.
        //   Held equal to it by
        //   SysInfoReference.EveryRecordByteAgreesWithAPlainParser and
        //   ScannerFastPaths.TheTextEndsAtEveryPlaceOfItsLastBlock.
        for (size_t i = 0; i < kBlock; i += 16) {
            const SixteenMarks marks = MarkSixteen(bytes + i);
            ends_ |= uint64_t{marks.ends} << i;
            equals_ |= uint64_t{marks.equals} << i;
        }
#else
        // The plain loop.
        for (size_t i = 0; i < kBlock; ++i) {
            ends_ |= uint64_t{IsLineEnd(bytes[i])} << i;
            equals_ |= uint64_t{bytes[i] == '='} << i;
        }
#endif
    }

    const char* text_;
    const char* end_;
    size_t size_;
    size_t block_ = SIZE_MAX;
    uint64_t ends_ = 0;
    uint64_t equals_ = 0;
};

}  // namespace kestrova
