// What the tool reads: whole texts from files or standard input, and
// identification strings one a line. Every read is bounded: a text or a
// line larger than kMaxInputSize is refused without reading the rest.
#pragma once

#include <cstddef>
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

// Says on standard error that the tool waits for what is typed, when
// standard input is a terminal.
void NoticeTerminal(const char* what);

// Calls each(line) for every line of standard input without its line end
// (LF or CR LF); empty lines are passed over. Returns false on a read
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
    constexpr size_t kBlock = size_t{1} << 16;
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
        size_t at = start;
        for (;;) {
            const size_t lf = buffer.find('\n', at);
            if (lf == std::string::npos) break;
            std::string_view line(buffer.data() + start, lf - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!line.empty()) each(line);
            start = at = lf + 1;
        }
        if (at_end) {
            std::string_view line(buffer.data() + start, buffer.size() - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!line.empty()) each(line);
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
