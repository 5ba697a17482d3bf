// SPDX-License-Identifier: MIT
// What every fuzz target shares: exact-size heap buffers, so that a write or
// read one byte outside an output is caught by AddressSanitizer; the input
// as a NUL-terminated text in a block of its own; and a check that fails
// loudly both under libFuzzer and in the replay driver.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// An abort is what libFuzzer records as a crash and what fails the replay
// test; a plain assert would vanish in a release build.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

namespace kestrova::fuzz {

// A block of exactly n bytes from malloc (so records placed in it have a
// lifetime), filled from a seed and remembered, so that a test can tell
// which bytes a call wrote.
class HeapBuffer {
  public:
    HeapBuffer(size_t size, const uint8_t* seed, size_t seed_size)
        : size_(size),
          data_(static_cast<unsigned char*>(std::malloc(size))),
          before_(static_cast<unsigned char*>(std::malloc(size))) {
        if (data_ == nullptr || before_ == nullptr) throw std::bad_alloc();
        Fill(seed, seed_size);
    }
    HeapBuffer(const HeapBuffer&) = delete;
    HeapBuffer& operator=(const HeapBuffer&) = delete;
    ~HeapBuffer() {
        std::free(data_);
        std::free(before_);
    }

    // Fills the buffer by repeating the seed; an empty seed gives a pattern
    // that no call writes by chance.
    void Fill(const uint8_t* seed, size_t seed_size) {
        if (seed_size == 0) {
            for (size_t i = 0; i < size_; ++i) data_[i] = static_cast<unsigned char>(0xA5 ^ i);
        } else {
            for (size_t i = 0; i < size_; i += seed_size) {
                std::memcpy(data_ + i, seed, std::min(seed_size, size_ - i));
            }
        }
        Remember();
    }
    void Remember() { std::memcpy(before_, data_, size_); }

    template <typename T>
    T* as() {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        return reinterpret_cast<T*>(data_);
    }
    char* chars() { return reinterpret_cast<char*>(data_); }
    [[nodiscard]] size_t size() const { return size_; }
    [[nodiscard]] const unsigned char* bytes() const { return data_; }
    // The bytes as they were at the last Fill or Remember.
    [[nodiscard]] const unsigned char* before() const { return before_; }
    [[nodiscard]] bool Unchanged() const { return std::memcmp(data_, before_, size_) == 0; }
    [[nodiscard]] bool UnchangedIn(size_t from, size_t to) const {
        return from >= to || std::memcmp(data_ + from, before_ + from, to - from) == 0;
    }

  private:
    size_t size_;
    unsigned char* data_;
    unsigned char* before_;
};

// The input as a C text: its bytes up to the first NUL, in a block that
// ends right after the terminator, so that reading past it is caught.
class InputText {
  public:
    InputText(const uint8_t* data, size_t size)
        : length_(strnlen_bounded(data, size)),
          text_(static_cast<char*>(std::malloc(length_ + 1))) {
        if (text_ == nullptr) throw std::bad_alloc();
        if (length_ != 0) std::memcpy(text_, data, length_);
        text_[length_] = '\0';
    }
    explicit InputText(const std::string& s)
        : InputText(reinterpret_cast<const uint8_t*>(s.data()), s.size()) {}
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;
    ~InputText() { std::free(text_); }

    [[nodiscard]] const char* c_str() const { return text_; }
    [[nodiscard]] size_t length() const { return length_; }

  private:
    static size_t strnlen_bounded(const uint8_t* data, size_t size) {
        size_t n = 0;
        while (n < size && data[n] != 0) ++n;
        return n;
    }

    size_t length_;
    char* text_;
};

}  // namespace kestrova::fuzz
