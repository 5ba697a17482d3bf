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
#else
#include <unistd.h>
#endif

#include "escape.hpp"
#include "output.hpp"

namespace kestrova::cli {
namespace {

#if defined(_WIN32)
int OpenForReading(const char* path) {
    return _open(path, _O_RDONLY | _O_BINARY);
}
// _read takes an unsigned count and rejects one above INT_MAX, so a larger request is cut to 1
// GiB. The short read does no harm, since ReadAll keeps reading until it gets 0.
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
// Counts from the current offset, because standard input may be a file that is already partly
// read: 100 bytes at offset 40 leave 60. -1 means the size is unknown, and ReadAll then finds the
// end by reading alone.
long long RegularFileRest(int fd) {
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return -1;
    const long long at = _lseeki64(fd, 0, SEEK_CUR);
    return at < 0 || at > st.st_size ? -1 : st.st_size - at;
}
#else
int OpenForReading(const char* path) {
    return open(path, O_RDONLY | O_CLOEXEC);
}
long ReadSome(int fd, char* into, size_t size) {
    for (;;) {
        // A signal that interrupts the read before any byte arrives is no failure, so the read is
        // tried again.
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
    // One spare byte is for the NUL, the other for the read that finds the end. A 10-byte file
    // gets 12: the first read asks for 11 and gets 10, the next asks for 1 and gets 0, and nothing
    // has to grow.
    if (rest >= 0 && text.capacity_ < static_cast<size_t>(rest) + 2) {
        text.data_ = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(rest) + 2);
        text.capacity_ = static_cast<size_t>(rest) + 2;
    }
    for (;;) {
        // With no buffer yet, capacity_ - 1 wraps to the largest size_t and the first test fails,
        // so the second is needed. Growing here also keeps the read's count above 0; a read of 0
        // bytes would look like the end of the input.
        if (text.capacity_ - 1 <= text.size_ || text.capacity_ == 0) {
            size_t grown = text.capacity_ == 0 ? kFirst : text.capacity_ * 2;
            // The cap holds kMaxInputSize, the one byte that proves an input too large, and the
            // NUL.
            if (grown > kLimit + 1) grown = kLimit + 1;
            auto bigger = std::make_unique_for_overwrite<char[]>(grown);
            if (text.size_ != 0) std::memcpy(bigger.get(), text.data_.get(), text.size_);
            // Frees the old block, so pointers from an earlier data() or view() no longer hold.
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
    // There is always room, as each read stops one byte short of capacity_. An empty input becomes
    // a lone NUL.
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
        error = std::strerror(errno);
        return ReadStatus::CannotOpen;
    }
    const ReadStatus status = ReadAll(fd, text, error);
    // The descriptor is closed whatever the status; error already holds its text, so a change of
    // errno here cannot alter it.
    Close(fd);
    return status;
}

std::string InputName(const char* path) {
    return IsStdin(path) ? "standard input" : Quoted(path);
}

std::string ReadFailure(const char* path, ReadStatus status, const std::string& error) {
    const std::string name = InputName(path);
    switch (status) {
        case ReadStatus::TooLarge:
            // The 64 MiB is spelled out here and must change along with kMaxInputSize.
            return name + " is larger than 64 MiB, more than any device text; not read";
        case ReadStatus::CannotOpen:
        case ReadStatus::CannotRead:
            return "cannot read " + name + ": " + error;
        case ReadStatus::Ok:
            break;
    }
    return {};
}

void NoticeTerminal(const char* what) {
    if (!IsTerminal(0)) return;
#if defined(_WIN32)
    Err() << "kestrova: reading " << what << " from standard input; end it with Ctrl-Z, Enter\n";
#else
    Err() << "kestrova: reading " << what << " from standard input; end it with Ctrl-D\n";
#endif
    // The tool is about to block on the terminal, so the notice has to be out before that.
    Err().Flush();
}

// Grows the buffer by max, reads into the new tail, then trims it to what came: 10 bytes held and
// 100 read leave 110. At the end or on an error the buffer keeps its old contents. The resize may
// move the bytes, so callers must fetch data() again.
long StdinBlocks::ReadInto(std::string& buffer, size_t max) {
    BinaryStdin();
    const size_t used = buffer.size();
    buffer.resize(used + max);
    const long n = ReadSome(0, buffer.data() + used, max);
    // Kept at once, since later calls may overwrite errno before Error() is asked.
    errno_ = n < 0 ? errno : 0;
    buffer.resize(used + (n > 0 ? static_cast<size_t>(n) : 0));
    return n;
}

std::string StdinBlocks::Error() const {
    return std::strerror(errno_);
}

}  // namespace kestrova::cli
