// SPDX-License-Identifier: MIT
// Where an explanation is written: a buffer that the writers append to.
// A document kept whole, as the library hands it to a host, holds it all;
// a stream, as the tool's standard output, passes it on a block at a time,
// so that the memory of a long text's explanation does not follow its
// length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova::explain {

class TextOut {
  public:
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // Append to text(), then call Pending() to pass a full block on.
    std::string& text() { return buffer_; }
    void Pending() {
        if (buffer_.size() >= block_) Flush();
    }
    // Appends bytes and calls Pending().
    virtual void Write(std::string_view bytes) {
        buffer_ += bytes;
        Pending();
    }
    // Passes on what was gathered; a document kept whole keeps it.
    virtual void Flush() {}
    // Whether everything written stays in text() to the end, so that a
    // writer may gather a part of it aside and put it in later.
    [[nodiscard]] bool kept_whole() const { return block_ == SIZE_MAX; }

  protected:
    TextOut() = default;
    explicit TextOut(size_t block) : block_(block) {}
    ~TextOut() = default;

    std::string buffer_;
    size_t block_ = SIZE_MAX;  // bytes gathered before Pending() flushes
};

// A document kept whole, for a host.
class Document final : public TextOut {
  public:
    Document() = default;
    explicit Document(size_t expected) { buffer_.reserve(expected); }
};

}  // namespace kestrova::explain
