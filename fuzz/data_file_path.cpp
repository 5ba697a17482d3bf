// SPDX-License-Identifier: MIT
// The stored data-file path. The input is a run of paths separated by NUL
// bytes; each is stored and read back into a 260-byte buffer of its own.
// The reader writes the stored text and its terminator and nothing after
// it; the stored text is the path's first 259 bytes at most; and each path
// replaces the one before it entirely.
#include <algorithm>
#include <cstring>

#include "fuzz_common.hpp"
#include "kestrova.h"

using namespace kestrova::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t offset = 0;
    do {
        const InputText path(data + offset, size - offset);
        FUZZ_CHECK(Kestrova_SetDataFilePath(path.c_str()) == KESTROVA_STATUS_OK);

        HeapBuffer out(KESTROVA_DATA_FILE_PATH_SIZE, data, size);
        const int32_t status = Kestrova_GetDataFilePath(out.chars());
        const size_t stored = std::min(path.length(), size_t{KESTROVA_DATA_FILE_PATH_SIZE - 1});
        if (stored == 0) {
            FUZZ_CHECK(status == KESTROVA_STATUS_NOT_FOUND);
            FUZZ_CHECK(out.Unchanged());
        } else {
            FUZZ_CHECK(status == KESTROVA_STATUS_OK);
            FUZZ_CHECK(std::memcmp(out.bytes(), path.c_str(), stored) == 0);
            FUZZ_CHECK(out.bytes()[stored] == 0);
            FUZZ_CHECK(out.UnchangedIn(stored + 1, out.size()));
        }
        offset += path.length() + 1;
    } while (offset < size);
    return 0;
}
