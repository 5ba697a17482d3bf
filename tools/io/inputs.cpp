// SPDX-License-Identifier: MIT
#include "inputs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(_WIN32)
#include <io.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#else
#include <unistd.h>
#endif

#include "escape.hpp"
#include "exit_status.hpp"
#include "output.hpp"

namespace kestrova::cli {
namespace {

#if defined(_WIN32)
// Whether the last part of a file operand holds a * or a ?, which Windows
// programs expand themselves.
bool HasWildcard(std::string_view path) {
    const size_t last = path.find_last_of("\\/:");
    return path.find_first_of("*?", last == std::string_view::npos ? 0 : last + 1) !=
           std::string_view::npos;
}
// Whether a folder part of a file operand holds a * or a ?, which no
// Windows file name can hold and which Windows programs do not expand
// there. The ? of a \\?\ or \\.\ prefix is the prefix's.
bool HasFolderWildcard(std::string_view path) {
    if (path.size() >= 4 && (path[0] == '\\' || path[0] == '/') && path[1] == path[0] &&
        (path[2] == '?' || path[2] == '.') && path[3] == path[0]) {
        path.remove_prefix(4);
    }
    const size_t last = path.find_last_of("\\/:");
    return last != std::string_view::npos &&
           path.substr(0, last).find_first_of("*?") != std::string_view::npos;
}
int OpenForReading(const char* path) {
    return _open(path, _O_RDONLY | _O_BINARY);
}
long ReadSome(int fd, char* into, size_t size) {
    return _read(fd, into, size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size));
}
void Close(int fd) {
    _close(fd);
}
bool IsTerminal(int fd) {
    return _isatty(fd) != 0;
}
void BinaryStdin() {
    _setmode(0, _O_BINARY);  // keep CR LF as the device sent it
}
long long RegularFileRest(int fd) {
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return -1;
    const long long at = _lseeki64(fd, 0, SEEK_CUR);
    return at < 0 || at > st.st_size ? -1 : st.st_size - at;
}
#else
// Elsewhere the shell has expanded the wildcards, and a * is a file name's.
bool HasWildcard(std::string_view) {
    return false;
}
bool HasFolderWildcard(std::string_view) {
    return false;
}
int OpenForReading(const char* path) {
    return open(path, O_RDONLY | O_CLOEXEC);
}
long ReadSome(int fd, char* into, size_t size) {
    for (;;) {
        const ssize_t n = read(fd, into, size);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}
void Close(int fd) {
    close(fd);
}
bool IsTerminal(int fd) {
    return isatty(fd) != 0;
}
void BinaryStdin() {}
long long RegularFileRest(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    return at < 0 || at > st.st_size ? -1 : static_cast<long long>(st.st_size - at);
}
#endif

// n bytes left as they are, for a read to fill: what
// std::make_unique_for_overwrite gives, which the standard library of the
// page's build (emscripten's) lacks.
std::unique_ptr<char[]> UnsetBytes(size_t n) {
    return std::unique_ptr<char[]>(new char[n]);
}

}  // namespace

// Reads fd to its end into text, at most kMaxInputSize bytes. A regular
// file larger than that is refused by its size, before any read; of a pipe
// or a device, one byte more says that the input is too large, and the
// rest is never read.
ReadStatus ReadAll(int fd, InputText& text, std::string& error) {
    constexpr size_t kFirst = size_t{1} << 16;
    constexpr size_t kLimit = kMaxInputSize + 1;
    text.size_ = 0;
    // A file's size (some, such as those of /proc, say 0) also sizes the
    // buffer at once, room for the read that finds the end included.
    const long long rest = RegularFileRest(fd);
    if (rest > static_cast<long long>(kMaxInputSize)) return ReadStatus::TooLarge;
    if (rest >= 0 && text.capacity_ < static_cast<size_t>(rest) + 2) {
        text.data_ = UnsetBytes(static_cast<size_t>(rest) + 2);
        text.capacity_ = static_cast<size_t>(rest) + 2;
    }
    for (;;) {
        if (text.capacity_ - 1 <= text.size_ || text.capacity_ == 0) {
            size_t grown = text.capacity_ == 0 ? kFirst : text.capacity_ * 2;
            if (grown > kLimit + 1) grown = kLimit + 1;
            auto bigger = UnsetBytes(grown);
            if (text.size_ != 0) std::memcpy(bigger.get(), text.data_.get(), text.size_);
            text.data_ = std::move(bigger);
            text.capacity_ = grown;
        }
        const long n = ReadSome(fd, text.data_.get() + text.size_, text.capacity_ - 1 - text.size_);
        if (n < 0) {
            error = std::strerror(errno);
            text.size_ = 0;
            return ReadStatus::CannotRead;
        }
        if (n == 0) break;
        text.size_ += static_cast<size_t>(n);
        if (text.size_ > kMaxInputSize) {
            text.size_ = 0;
            return ReadStatus::TooLarge;
        }
    }
    text.data_[text.size_] = '\0';
    return ReadStatus::Ok;
}

ReadStatus ReadInput(const char* path, InputText& text, std::string& error) {
    if (IsStdin(path)) {
        BinaryStdin();
        return ReadAll(0, text, error);
    }
    const int fd = OpenForReading(path);
    if (fd < 0) {
        // A wildcard that matched nothing, or one in a folder's part,
        // stays an operand as it stands, and the system would call its
        // name invalid.
        error = HasFolderWildcard(path)
                    ? "a wildcard (* or ?) is expanded in the file's name alone, not in a folder's"
                : HasWildcard(path) ? "no file matches it"
                                    : std::strerror(errno);
        return ReadStatus::CannotOpen;
    }
    const ReadStatus status = ReadAll(fd, text, error);
    Close(fd);
    return status;
}

std::string SizeLimitText() {
    static_assert(kMaxInputSize % (size_t{1} << 20) == 0, "the limit is named in whole MiB");
    return std::to_string(kMaxInputSize >> 20) + " MiB";
}

void AppendInputErrorJson(std::string& out, std::string_view input, size_t line, ReadStatus status,
                          std::string_view message) {
    out += "{\"input\": ";
    AppendJson(out, input);
    if (line != 0) out += ", \"line\": " + std::to_string(line);
    out += ", \"error\": {\"code\": \"";
    out += ReadStatusCode(status);
    out += "\", \"message\": ";
    AppendJson(out, message);
    out += "}}\n";
}

const char* ReadStatusCode(ReadStatus status) {
    switch (status) {
        case ReadStatus::CannotOpen:
        case ReadStatus::CannotRead:
            return "cannot-read";
        case ReadStatus::TooLarge:
            return "too-large";
        case ReadStatus::Ok:
            break;
    }
    return "";
}

std::string InputName(const char* path) {
    return IsStdin(path) ? "standard input" : QuotedPath(path);
}

std::string ReadFailure(const char* path, ReadStatus status, const std::string& error) {
    const std::string name = InputName(path);
    switch (status) {
        case ReadStatus::TooLarge:
            return name + " is larger than " + SizeLimitText() +
                   ", more than any device text; not read";
        case ReadStatus::CannotOpen:
        case ReadStatus::CannotRead:
            return "cannot read " + name + ": " + error;
        case ReadStatus::Ok:
            break;
    }
    return {};
}

void ReportUnread(bool json, std::string_view input, size_t line, ReadStatus status,
                  const std::string& message) {
    if (json) {
        AppendInputErrorJson(Out().text(), input, line, status, message);
        Out().EndInput();
    }
    Err() << "kestrova: " << message << '\n';
    Err().Pending();
}

namespace {

// The paths of a list as Gather reads them; false, with error set and no
// path kept, for a list of lines that holds a NUL byte, and for a list
// that names "-": a list names files, and standard input is none.
bool SplitPathList(std::string_view list, bool nul_separated, std::vector<std::string>& paths,
                   std::string& error) {
    const char end = nul_separated ? '\0' : '\n';
    const char* const entry = nul_separated ? "path " : "line ";
    size_t number = 0;
    while (!list.empty()) {
        const size_t stop = list.find(end);
        std::string_view path = list.substr(0, stop);
        list.remove_prefix(stop == std::string_view::npos ? list.size() : stop + 1);
        ++number;
        if (!nul_separated) {
            if (!path.empty() && path.back() == '\r') path.remove_suffix(1);
            if (path.find('\0') != std::string_view::npos) {
                error = "line " + std::to_string(number) +
                        " holds a NUL byte; a list of NUL-separated paths takes -0";
                paths.clear();
                return false;
            }
        }
        if (path == "-") {
            error = entry + std::to_string(number) +
                    " is \"-\": a list names files, and standard input is none (./- names a "
                    "file called -)";
            paths.clear();
            return false;
        }
        if (!path.empty()) paths.emplace_back(path);
    }
    return true;
}

// The files that an operand names. On Windows, where the shell hands a
// program its wildcards, a * or ? in the operand's last part is expanded
// as Windows programs expand it: to the files it matches, in name order,
// folders left out; an operand that matches nothing stays as it stands,
// so that its error names it. Elsewhere the shell has expanded them.
void AddOperand(const char* operand, std::vector<std::string>& into) {
#if defined(_WIN32)
    const std::string_view s(operand);
    if (IsStdin(operand) || !HasWildcard(s)) {
        into.emplace_back(s);
        return;
    }
    const size_t last = s.find_last_of("\\/:");
    const std::string folder(last == std::string_view::npos ? std::string_view()
                                                            : s.substr(0, last + 1));
    std::vector<std::string> matches;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(operand, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                matches.push_back(folder + found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    if (matches.empty()) {
        into.emplace_back(s);
        return;
    }
    std::sort(matches.begin(), matches.end());
    for (std::string& m : matches) into.push_back(std::move(m));
#else
    into.emplace_back(operand);
#endif
}

}  // namespace

int InputList::Gather(std::string_view command, const Options& options, bool json) {
    const char* list = options.Value("--files-from");
    if (options.Has("-0") && list == nullptr)
        return UsageError(command, "-0 goes with --files-from");
    int status = kExitOk;
    if (list != nullptr) {
        InputText text;
        std::string error;
        const ReadStatus read = ReadInput(list, text, error);
        if (read == ReadStatus::Ok &&
            !SplitPathList(text.view(), options.Has("-0"), listed_, error)) {
            ReportUnread(json, list, 0, ReadStatus::CannotRead,
                         InputName(list) + ", the list of files: " + error);
            status = kExitUsage;
        } else if (read != ReadStatus::Ok) {
            ReportUnread(json, list, 0, read,
                         ReadFailure(list, read, error) + " (the list of files)");
            status = kExitUsage;
        }
    }
    // The operands first, each expanded as the system expands file names,
    // then the list's paths; a name is its string's until all are in.
    // A "-" after "--" stays kLiteralDash, which no string of ours is; as
    // "-" it has no wildcard to expand.
    std::vector<std::string> listed;
    std::vector<bool> literal_dash;
    for (const char* o : options.operands()) {
        AddOperand(o, listed);
        literal_dash.resize(listed.size(), o == kLiteralDash);
    }
    for (std::string& path : listed_) listed.push_back(std::move(path));
    listed_ = std::move(listed);
    names_.clear();
    for (size_t i = 0; i < listed_.size(); ++i) {
        const bool dash = i < literal_dash.size() && literal_dash[i];
        names_.push_back(dash ? kLiteralDash : listed_[i].c_str());
    }
    if (names_.empty() && list == nullptr) names_.push_back("-");
    std::vector<const char*> readers = names_;
    if (list != nullptr) readers.push_back(list);
    if (StdinGivenTwice(readers)) {
        names_.clear();
        return UsageError(command, kStdinTwice);
    }
    return status;
}

void NoticeTerminal(const char* what) {
    if (!IsTerminal(0)) return;
#if defined(_WIN32)
    Err() << "kestrova: reading " << what << " from standard input; end it with Ctrl-Z, Enter\n";
#else
    Err() << "kestrova: reading " << what << " from standard input; end it with Ctrl-D\n";
#endif
    Err().Flush();
}

long StdinBlocks::ReadInto(std::string& buffer, size_t max) {
    BinaryStdin();
    const size_t used = buffer.size();
    buffer.resize(used + max);
    const long n = ReadSome(0, buffer.data() + used, max);
    errno_ = n < 0 ? errno : 0;
    buffer.resize(used + (n > 0 ? static_cast<size_t>(n) : 0));
    return n;
}

std::string StdinBlocks::Error() const {
    return std::strerror(errno_);
}

}  // namespace kestrova::cli
