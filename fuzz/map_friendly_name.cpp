// SPDX-License-Identifier: MIT
// Identification string to friendly name, through the export (the code
// page the library loaded with) and through the core under each double-byte
// code page a host may run with, held to the plain model oracle. The
// friendly name goes into a buffer of exactly 12 bytes: success writes
// bytes 0 to 11, failure none.
#include <cstring>

#include "fuzz_common.hpp"
#include "kestrova.h"
#include "model_lookups.hpp"
#include "oracles/model_lookups.hpp"
#include "text_helpers.hpp"

using namespace kestrova;
using namespace kestrova::fuzz;

namespace {

void CheckMapping(int32_t status, const HeapBuffer& out, const CodePage& page, const char* id) {
    char expected[KESTROVA_FRIENDLY_NAME_SIZE] = {};
    FUZZ_CHECK(status == oracle::MapPlainly(page, id, expected).status);
    if (status == KESTROVA_STATUS_OK) {
        FUZZ_CHECK(std::memcmp(out.bytes(), expected, KESTROVA_FRIENDLY_NAME_SIZE) == 0);
    } else {
        FUZZ_CHECK(out.Unchanged());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const InputText id(data, size);
    {
        HeapBuffer out(KESTROVA_FRIENDLY_NAME_SIZE, data, size);
        const int32_t status = Kestrova_GetMappingFriendlyName(id.c_str(), out.chars());
        CheckMapping(status, out, ActiveCodePage(), id.c_str());
    }
    for (const oracle::NamedCodePage& page : oracle::kDoubleByteCodePages) {
        HeapBuffer out(KESTROVA_FRIENDLY_NAME_SIZE, data, size);
        const MapDecision decision = MapFriendlyName(page.page, id.c_str(), out.chars());
        CheckMapping(decision.status, out, page.page, id.c_str());
    }
    return 0;
}
