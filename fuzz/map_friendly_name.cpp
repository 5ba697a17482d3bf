// Identification string to friendly name, through the export (the code
// page the library loaded with) and through the core under each double-byte
// code page a host may run with, held to a plain lookup that walks the
// tables row by row (model_reference.hpp). The friendly name goes into a
// buffer of exactly 12 bytes: success writes bytes 0 to 11, failure none.
#include <cstring>

#include "frame/text.hpp"
#include "fuzz_common.hpp"
#include "kestrova.h"
#include "model_reference.hpp"
#include "models/lookup.hpp"

using namespace kestrova;
using namespace kestrova::fuzz;

namespace {

void CheckMapping(int32_t status, const HeapBuffer& out, const ExpectedMapping& expected) {
    FUZZ_CHECK(status == expected.status);
    if (status == KESTROVA_STATUS_OK) {
        FUZZ_CHECK(std::memcmp(out.bytes(), expected.name, KESTROVA_FRIENDLY_NAME_SIZE) == 0);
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
        CheckMapping(status, out, ReferenceMapping(ActiveCodePage(), id.c_str()));
    }
    for (const CodePage& cp : DoubleByteCodePages()) {
        HeapBuffer out(KESTROVA_FRIENDLY_NAME_SIZE, data, size);
        const MapDecision d = MapFriendlyName(cp, id.c_str(), out.chars());
        CheckMapping(d.status, out, ReferenceMapping(cp, id.c_str()));
    }
    return 0;
}
