// SPDX-License-Identifier: MIT
#include "output.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <string>
#endif

#include "exit_status.hpp"

namespace kestrova::cli {
namespace {

long WriteSome(int fd, const char* data, size_t size) {
#if defined(_WIN32)
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    return _write(fd, data, chunk);
#else
    return static_cast<long>(write(fd, data, size));
#endif
}

// Waits until fd can take more, after a write that would have blocked a
// descriptor opened without blocking (O_NONBLOCK, which a parent may leave
// on a pipe it shares); false when it cannot wait.
bool WaitWritable(int fd) {
#if defined(_WIN32)
    (void)fd;
    return false;
#else
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
        const int n = poll(&p, 1, -1);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
#endif
}

[[noreturn]] void OutputFailed(int error) {
#if !defined(_WIN32)
    if (error == EPIPE) {
        // The reader has gone: end as a filter ends, without a word.
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
#endif
    Err().Flush();
    Err() << "kestrova: cannot write the output: " << std::strerror(error) << '\n';
    Err().Flush();
    std::_Exit(kExitFailure);
}

bool IsTerminal(int fd) {
#if defined(_WIN32)
    return _isatty(fd) != 0;
#else
    return isatty(fd) != 0;
#endif
}

}  // namespace

Sink::Sink(int fd, bool errors_are_fatal) : TextOut(kBlock), fd_(fd), fatal_(errors_are_fatal) {
    buffer_.reserve(kBlock);
    if (IsTerminal(fd)) block_ = 1;
}

void Sink::Write(std::string_view bytes) {
    if (!buffer_.empty() || bytes.size() < block_) {
        buffer_ += bytes;
        Pending();
        return;
    }
    WriteAll(bytes.data(), bytes.size());
    complete_ = 0;
}

void Sink::Flush() {
    WriteAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    complete_ = 0;
}

void Sink::WriteAll(const char* p, size_t left) {
    while (left != 0 && !failed_) {
        const long n = WriteSome(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable(fd_)) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            failed_ = true;
            if (fatal_) OutputFailed(error);
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

Sink& Out() {
    static Sink out(1, true);
    return out;
}

Sink& Err() {
    static Sink err(2, false);
    return err;
}

void CheckOutputOpen() {
#if !defined(_WIN32)
    if (fcntl(1, F_GETFL) < 0) OutputFailed(errno);
#endif
}

bool LocaleReadsUtf8() {
#if defined(_WIN32)
    return false;
#else
    if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
    const std::string codeset = nl_langinfo(CODESET);
    // Back to the locale every program starts in, which the tool keeps.
    std::setlocale(LC_CTYPE, "C");
    return codeset == "UTF-8";
#endif
}

void FlushAll() {
    Out().Flush();
    Err().Flush();
}

}  // namespace kestrova::cli
