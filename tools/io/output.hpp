// SPDX-License-Identifier: MIT
// The tool's two output streams, each gathered in a buffer of its own and
// written a block at a time: a fleet of inputs costs no system call per
// input. A stream that does not block is waited on while it is full.
// Standard output that cannot be written is an error that ends the tool
// (exit status kExitFailure, one line on standard error); a closed pipe
// ends it quietly, as SIGPIPE ends any filter.
#pragma once

#include <string>
#include <string_view>

#include "text_out.hpp"

namespace kestrova::cli {

// The explanation engine's names, which every layer of the tool reads.
using namespace kestrova::explain;

class Sink final : public TextOut {
  public:
    // On a terminal every call of Pending() writes, so that what a person
    // reads keeps its order; elsewhere a block at a time.
    Sink(int fd, bool errors_are_fatal);
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    Sink& operator<<(std::string_view s) {
        buffer_ += s;
        if (buffer_.size() >= kBlock) Flush();
        return *this;
    }
    Sink& operator<<(char c) {
        buffer_ += c;
        return *this;
    }
    // Marks the end of one input's result, then calls Pending().
    void EndInput() {
        complete_ = buffer_.size();
        Pending();
    }
    // Drops what was gathered after the last EndInput(): the part of a
    // result whose input failed half way, as when memory ran out.
    void DropPartial() { buffer_.resize(complete_); }
    // Appends bytes and calls Pending(); a whole block, with nothing
    // gathered before it, is written as it stands, without a copy.
    void Write(std::string_view bytes) override;
    // Writes everything gathered so far.
    void Flush() override;
    // Whether the stream is a terminal, which a person reads.
    [[nodiscard]] bool terminal() const { return block_ == 1; }

  private:
    void WriteAll(const char* p, size_t left);
    // Half of a pipe's 64 KiB: the reader takes one block while the next is
    // written, where a block the size of the pipe waits for it to empty
    // (map - through a pipe: 0.77 of awk's time in 32 KiB blocks, 1.05 in
    // 64 KiB ones).
    static constexpr size_t kBlock = 1 << 15;
    int fd_;
    bool fatal_;
    bool failed_ = false;
    size_t complete_ = 0;  // bytes of buffer_ that hold whole results
};

Sink& Out();
Sink& Err();

// Ends the tool if standard output is closed, before any work is done.
void CheckOutputOpen();

// Whether the locale's character set is UTF-8, so that the display reads
// UTF-8 (always false on Windows, whose console code page the tool does not
// follow). The tool is left in the C locale, where every program starts.
bool LocaleReadsUtf8();

// Flushes both streams; the last step of every command.
void FlushAll();

}  // namespace kestrova::cli
