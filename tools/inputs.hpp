// SPDX-License-Identifier: MIT
// What the tool reads: whole texts from files or standard input, and
// identification strings one a line. Every read is bounded: a text or a
// line larger than kMaxInputSize is refused without reading the rest.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kestrova::cli {

// 64 MiB: far beyond any device text, small enough to hold in memory.
inline constexpr size_t kMaxInputSize = size_t{64} << 20;

enum class ReadStatus { Ok, CannotOpen, CannotRead, TooLarge };

// A text as read, with a NUL after its last byte. It keeps its memory from
// input to input, and grows only as the largest input asks.
class InputText;
ReadStatus ReadInput(const char* path, InputText& text, std::string& error);
ReadStatus ReadAll(int fd, InputText& text, std::string& error);

class InputText {
  public:
    [[nodiscard]] const char* data() const { return data_.get(); }
    [[nodiscard]] size_t size() const { return size_; }
    [[nodiscard]] std::string_view view() const { return {data_.get(), size_}; }

  private:
    friend ReadStatus ReadInput(const char* path, InputText& text, std::string& error);
    friend ReadStatus ReadAll(int fd, InputText& text, std::string& error);
    std::unique_ptr<char[]> data_;
    size_t capacity_ = 0;  // bytes of data_, the NUL's included
    size_t size_ = 0;
};

// Reads the whole of path ("-": standard input) into text, replacing what
// it held; error receives the system's word on a failure.
ReadStatus ReadInput(const char* path, InputText& text, std::string& error);
ReadStatus ReadAll(int fd, InputText& text, std::string& error);

// One line of a usage or input error for ReadInput's result.
std::string ReadFailure(const char* path, ReadStatus status, const std::string& error);

// True when the name stands for standard input.
inline bool IsStdin(std::string_view name) {
    return name == "-";
}

// An input as messages name it: "standard input", or the quoted file name.
std::string InputName(const char* path);

// Says on standard error that the tool waits for what is typed, when
// standard input is a terminal.
void NoticeTerminal(const char* what);

// Calls each(line) for every line of standard input without its line end
// (LF or CR LF), as a NUL-terminated text in the tool's buffer; empty
// lines are passed over. Returns false on a read
// error or a line longer than kMaxInputSize, with error set.
template <class Each>
bool ForEachStdinLine(Each&& each, std::string& error);

// The blocks of standard input, for ForEachStdinLine.
class StdinBlocks {
  public:
    // Appends what the next read gives; 0 at the end, -1 on an error.
    long ReadInto(std::string& buffer, size_t max);
};

template <class Each>
bool ForEachStdinLine(Each&& each, std::string& error) {
    constexpr size_t kBlock = size_t{1} << 18;
    std::string buffer;
    StdinBlocks in;
    size_t start = 0;
    for (;;) {
        const long n = in.ReadInto(buffer, kBlock);
        if (n < 0) {
            error = "cannot read standard input";
            return false;
        }
        const bool at_end = n == 0;
        // Every complete line of the buffer; at the end, the last one too.
        char* const data = buffer.data();
        const size_t size = buffer.size();
        for (;;) {
            const void* found = std::memchr(data + start, '\n', size - start);
            if (found == nullptr) break;
            const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - data);
            size_t stop = lf;
            if (stop > start && data[stop - 1] == '\r') --stop;
            data[stop] = '\0';
            if (stop > start) each(std::string_view(data + start, stop - start));
            start = lf + 1;
        }
        if (at_end) {
            size_t stop = size;
            if (stop > start && data[stop - 1] == '\r') --stop;
            buffer.resize(stop);  // its NUL follows
            if (stop > start) each(std::string_view(buffer.data() + start, stop - start));
            return true;
        }
        if (buffer.size() - start > kMaxInputSize) {
            error = "a line of standard input is larger than 64 MiB";
            return false;
        }
        buffer.erase(0, start);
        start = 0;
    }
}

}  // namespace kestrova::cli
