// SPDX-License-Identifier: MIT
// What the tool reads: whole texts from files or standard input, lists of
// files, and identification strings one a line. Every read is bounded: a
// text larger than kMaxInputSize is refused without reading the rest, and
// a line of standard input larger than that is passed over to its end.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "char_class.hpp"
#include "options.hpp"

namespace kestrova::cli {

// Whether a line holds nothing but blanks (spaces and tabs).
inline bool IsBlankLine(std::string_view line) {
    for (const char c : line) {
        if (!IsBlank(c)) return false;
    }
    return true;
}

// 64 MiB: far beyond any device text, small enough to hold in memory.
inline constexpr size_t kMaxInputSize = size_t{64} << 20;

enum class ReadStatus { Ok, CannotOpen, CannotRead, TooLarge };

// "64 MiB", the limit as messages name it.
std::string SizeLimitText();

// A text as read, with a NUL after its last byte. It keeps its memory from
// input to input, and grows only as the largest input asks.
class InputText {
  public:
    [[nodiscard]] const char* data() const { return data_.get(); }
    [[nodiscard]] size_t size() const { return size_; }
    [[nodiscard]] std::string_view view() const { return {data_.get(), size_}; }

  private:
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

// The code of an input's "error" object: "cannot-read" or "too-large".
const char* ReadStatusCode(ReadStatus status);

// An input that gave no result, as its own JSON Lines object:
// {"input": ..., "error": {"code": ..., "message": ...}}, with the number
// of the line of standard input when line is not 0.
void AppendInputErrorJson(std::string& out, std::string_view input, size_t line, ReadStatus status,
                          std::string_view message);

// Says that an input gave no result: on standard error, and with json
// also as its own object on standard output, so that a JSON Lines stream
// holds every input. line is the line of standard input, or 0.
void ReportUnread(bool json, std::string_view input, size_t line, ReadStatus status,
                  const std::string& message);

// The texts a command reads: its operands, then the paths that
// --files-from LIST names (one a line, LF or CR LF, empty lines passed
// over; with -0 each ended by a NUL byte), or standard input when there
// are none.
class InputList {
  public:
    // Returns kExitOk; or kExitUsage after a usage error (names() is then
    // empty), or when the list cannot be read, which is reported and
    // leaves the operands.
    int Gather(std::string_view command, const Options& options, bool json);
    [[nodiscard]] const std::vector<const char*>& names() const { return names_; }

  private:
    std::vector<std::string> listed_;
    std::vector<const char*> names_;
};

// True when the name stands for standard input: "-", but not the "-"
// given after "--" (kLiteralDash), which is a file or an identification
// string of that name.
inline bool IsStdin(const char* name) {
    return name != kLiteralDash && name[0] == '-' && name[1] == '\0';
}

// Whether more than one of the inputs is standard input, which can be
// read once only.
template <class Inputs>
bool StdinGivenTwice(const Inputs& inputs) {
    size_t dashes = 0;
    for (const auto& i : inputs) dashes += IsStdin(i) ? 1 : 0;
    return dashes > 1;
}
inline constexpr const char* kStdinTwice = "standard input (-) is given more than once";

// An input as messages name it: "standard input", or the quoted file name.
std::string InputName(const char* path);

// Says on standard error that the tool waits for what is typed, when
// standard input is a terminal.
void NoticeTerminal(const char* what);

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

// Calls each(line, nul) for every line of standard input without its line
// end (LF, CR LF or a lone CR), as a text in the tool's buffer followed by
// a NUL; nul is the offset of the line's first NUL byte, or npos. Lines
// that are empty or blanks (spaces and tabs) alone are passed over. A line
// longer than kMaxInputSize is passed over up to its line end, unread, and
// too_long(number) names it by its line number (from 1; every line end
// counts). Returns false on a read error, with error set.
//
// Each search for a line end, and for a NUL, goes on where the last one
// stopped, and the buffer keeps the line it has begun in place until it is
// half spent: a long line costs time in its length, not in its square.
template <class Each, class TooLong>
bool ForEachStdinLine(Each&& each, TooLong&& too_long, std::string& error) {
    constexpr size_t kBlock = size_t{1} << 18;
    constexpr size_t npos = std::string_view::npos;
    std::string buffer;
    StdinBlocks in;
    size_t start = 0;   // where the current line begins
    size_t number = 1;  // its line number
    // The next LF, CR and NUL at or after start, each as an offset in
    // buffer; an offset equal to the size searched so far means "none yet",
    // and only the bytes that a read adds are searched again. The NULs
    // that end the lines passed stand before start, where no search looks.
    size_t lf = 0;
    size_t cr = 0;
    size_t nul = 0;
    size_t searched = 0;    // bytes of buffer that the three offsets cover
    bool skipping = false;  // in a line too long to read, up to its end
    bool after_cr = false;  // the last line ended at a CR, the last byte read
    for (;;) {
        const long n = in.ReadInto(buffer, kBlock);
        if (n < 0) {
            error = "cannot read standard input: " + in.Error();
            return false;
        }
        const bool at_end = n == 0;
        char* const data = buffer.data();
        const size_t size = buffer.size();
        auto next = [&](char c, size_t from) {
            const void* found = std::memchr(data + from, c, size - from);
            return found == nullptr ? size
                                    : static_cast<size_t>(static_cast<const char*>(found) - data);
        };
        if (lf == searched) lf = next('\n', searched);
        if (cr == searched) cr = next('\r', searched);
        if (nul == searched) nul = next('\0', searched);
        searched = size;
        // A CR that ended the last read's bytes, and the LF of its CR LF.
        if (after_cr && start < size && data[start] == '\n') {
            ++start;
            lf = next('\n', start);
        }
        after_cr = false;
        auto line = [&](size_t stop) {
            if (skipping) {
                skipping = false;
                return;
            }
            if (stop == start) return;
            if (stop - start > kMaxInputSize) {
                too_long(number);
                return;
            }
            if ((data[start] == ' ' || data[start] == '\t') &&
                IsBlankLine(std::string_view(data + start, stop - start)))
                return;
            if (nul < start) nul = next('\0', start);
            data[stop] = '\0';
            each(std::string_view(data + start, stop - start), nul < stop ? nul - start : npos);
        };
        // Every complete line of the buffer. A CR at the buffer's end ends
        // its line; an LF that the next read brings is its CR LF's.
        for (;;) {
            const size_t stop = lf < cr ? lf : cr;
            if (stop == size) break;
            const size_t after = stop == cr && cr + 1 == lf && lf < size ? lf + 1 : stop + 1;
            line(stop);
            start = after;
            after_cr = stop == cr && after == size;
            ++number;
            if (lf < start) lf = next('\n', start);
            if (cr < start) cr = next('\r', start);
        }
        if (at_end) {
            line(size);  // its NUL is the string's own
            return true;
        }
        if (!skipping && size - start > kMaxInputSize) {
            too_long(number);
            skipping = true;
        }
        // What the lines have passed, or the whole of a line being passed
        // over, leaves the buffer; the line begun stays in place until it
        // fills half of the buffer, so that a long one moves only a few
        // times.
        const size_t drop = skipping ? size : start;
        if (drop != 0 && (skipping || drop >= size - drop)) {
            // No NUL of the bytes dropped counts; the line begun is searched
            // for one at once, as the search has passed what it holds.
            if (skipping) {
                nul = size;
            } else if (nul < start) {
                nul = next('\0', start);
            }
            buffer.erase(0, drop);
            start = skipping ? 0 : start - drop;
            lf -= drop;
            cr -= drop;
            nul -= drop;
            searched -= drop;
        }
    }
}

}  // namespace kestrova::cli
