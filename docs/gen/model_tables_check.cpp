// SPDX-License-Identifier: MIT
// The committed files against what the tables give: a check that names the
// first line that differs, and the writing of a file.
#include <cstdio>
#include <string>

#include "model_tables_view.hpp"

// The build tree this program was built in, whose target rewrites the file.
#ifndef KESTROVA_BUILD_DIR
#define KESTROVA_BUILD_DIR "build"
#endif

namespace kestrova_docs {
namespace {

std::string ReadFile(const char* path) {
    // Binary mode keeps line ends as they are on disk, which a byte-for-byte comparison needs.
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) Fail(std::string("cannot read ") + path);
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) != 0) text.append(buffer, got);
    std::fclose(file);
    return text;
}

// Lines count from 1. Each round moves start past one newline; a number beyond the last line gives
// "(end of file)", which shows that one text is shorter than the other.
std::string LineAt(const std::string& text, size_t number) {
    size_t start = 0;
    for (size_t n = 1; n < number && start != std::string::npos; ++n) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start >= text.size()) return "(end of file)";
    // On a last line without a newline, find gives npos and substr takes the rest of the text.
    return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

void WriteFile(const char* path, const std::string& text) {
    std::FILE* file = std::fopen(path, "wb");
    // The result of fclose counts too, because buffered bytes may reach the disk only then and
    // fail there.
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        Fail(std::string("cannot write ") + path);
    }
}

// The result is the program's exit code: 0 for equal, 1 for different. An unreadable file ends in
// Fail with 2 instead.
int Check(const char* path, const std::string& expected) {
    const std::string committed = ReadFile(path);
    if (committed == expected) return 0;
    size_t line = 1;
    for (size_t at = 0;
         at < committed.size() && at < expected.size() && committed[at] == expected[at]; ++at) {
        if (committed[at] == '\n') ++line;
    }
    std::fprintf(stderr,
                 "%s does not match the library's tables; first difference at line %zu:\n"
                 "  file:   %s\n"
                 "  tables: %s\n"
                 "If the tables changed on purpose, rewrite the file and commit it:\n"
                 "  cmake --build %s --target %s\n",
                 path, line, LineAt(committed, line).c_str(), LineAt(expected, line).c_str(),
                 KESTROVA_BUILD_DIR, KESTROVA_UPDATE_TARGET);
    return 1;
}

}  // namespace kestrova_docs
