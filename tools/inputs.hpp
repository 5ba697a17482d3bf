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

// Calls each(line, nul) for every line of standard input without its line
// end (LF, CR LF or a lone CR), as a text in the tool's buffer followed by
// a NUL; nul is the offset of the line's first NUL byte, or npos. Lines
// that are empty or blanks (spaces and tabs) alone are passed over. Returns
// false on a read error or a line longer than kMaxInputSize, with error set.
template <class Each>
bool ForEachStdinLine(Each&& each, std::string& error);

// The blocks of standard input, for ForEachStdinLine.
class StdinBlocks {
  public:
    // Appends what the next read gives; 0 at the end, -1 on an error.
    long ReadInto(std::string& buffer, size_t max);
    // The system's word on the last failed read.
    [[nodiscard]] std::string Error() const;

  private:
    int errno_ = 0;
};

// Whether a line holds nothing but spaces and tabs.
inline bool IsBlankLine(const char* line, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (line[i] != ' ' && line[i] != '\t') return false;
    }
    return true;
}

template <class Each>
bool ForEachStdinLine(Each&& each, std::string& error) {
    constexpr size_t kBlock = size_t{1} << 18;
    constexpr size_t npos = std::string_view::npos;
    std::string buffer;
    StdinBlocks in;
    size_t start = 0;
    for (;;) {
        const long n = in.ReadInto(buffer, kBlock);
        if (n < 0) {
            error = "cannot read standard input: " + in.Error();
            return false;
        }
        const bool at_end = n == 0;
        char* const data = buffer.data();
        const size_t size = buffer.size();
        // The next LF, CR and NUL at or after start; each is searched for
        // again only once the lines have passed it, so that a text of
        // another line end is still read in one sweep. The NULs that end
        // the lines passed stand before start, where no search looks.
        auto next = [&](char c, size_t from) {
            const void* found = std::memchr(data + from, c, size - from);
            return found == nullptr ? size
                                    : static_cast<size_t>(static_cast<const char*>(found) - data);
        };
        size_t lf = next('\n', start);
        size_t cr = next('\r', start);
        size_t nul = next('\0', start);
        auto line = [&](size_t stop) {
            if (stop == start) return;
            if ((data[start] == ' ' || data[start] == '\t') &&
                IsBlankLine(data + start, stop - start))
                return;
            if (nul < start) nul = next('\0', start);
            data[stop] = '\0';
            each(std::string_view(data + start, stop - start), nul < stop ? nul - start : npos);
        };
        // Every complete line of the buffer. A CR at the buffer's end ends
        // its line; an LF that the next read brings then ends an empty one.
        for (;;) {
            const size_t stop = lf < cr ? lf : cr;
            if (stop == size) break;
            const size_t after = stop == cr && cr + 1 == lf && lf < size ? lf + 1 : stop + 1;
            line(stop);
            start = after;
            if (lf < start) lf = next('\n', start);
            if (cr < start) cr = next('\r', start);
        }
        if (at_end) {
            line(size);  // its NUL is the string's own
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
