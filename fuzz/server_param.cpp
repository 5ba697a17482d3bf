// Both parameter lookups, into records of exactly 496 bytes filled from the
// input: success writes each text field up to and including its terminator
// and Name at most 39 bytes and a NUL, leaving every byte after a written
// terminator as the host had it; failure writes nothing.
#include <cstring>

#include "fuzz_common.hpp"
#include "kestrova.h"
#include "model_lookups.hpp"
#include "model_reference.hpp"
#include "text_helpers.hpp"

using namespace kestrova;
using namespace kestrova::fuzz;

namespace {

void CheckRecord(const HeapBuffer& record, int family_row, const char* name) {
    FUZZ_CHECK(family_row >= 0 && static_cast<size_t>(family_row) < FamilyParamTable.size());
    const ServerParam expected =
        ExpectedRecord(record.before(), FamilyParamTable[static_cast<size_t>(family_row)], name);
    FUZZ_CHECK(std::memcmp(record.bytes(), &expected, sizeof expected) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static_assert(sizeof(ServerParam) == 496);
    const InputText text(data, size);
    const int family_row = ReferenceFamilyRow(text.c_str());

    {  // the input as a friendly name
        HeapBuffer record(sizeof(ServerParam), data, size);
        const int32_t status =
            Kestrova_GetParamForServerByFriendlyName(text.c_str(), record.as<ServerParam>());
        if (family_row < 0) {
            FUZZ_CHECK(status == KESTROVA_STATUS_NOT_FOUND);
            FUZZ_CHECK(record.Unchanged());
        } else {
            FUZZ_CHECK(status == KESTROVA_STATUS_OK);
            CheckRecord(record, family_row, text.c_str());
        }
    }

    {  // the input as an identification string
        HeapBuffer record(sizeof(ServerParam), data, size);
        const int32_t status = Kestrova_GetParamForServer(text.c_str(), record.as<ServerParam>());
        const ExpectedMapping mapped = ReferenceMapping(ActiveCodePage(), text.c_str());
        FUZZ_CHECK(status == mapped.status);
        if (status != KESTROVA_STATUS_OK) {
            FUZZ_CHECK(record.Unchanged());
        } else {
            // Every mapped name reaches a family.
            const int mapped_family = ReferenceFamilyRow(mapped.name);
            FUZZ_CHECK(mapped_family >= 0);
            CheckRecord(record, mapped_family, mapped.name);
        }
    }

    // Under a double-byte code page the table names, being ASCII, still
    // match exactly the texts they begin byte for byte.
    for (const CodePage& cp : DoubleByteCodePages()) {
        HeapBuffer record(sizeof(ServerParam), data, size);
        const ParamDecision d = FindParamByFriendlyName(cp, text.c_str(), record.as<ServerParam>());
        FUZZ_CHECK(d.family_row == family_row);
        if (d.status != KESTROVA_STATUS_OK) {
            FUZZ_CHECK(d.status == KESTROVA_STATUS_NOT_FOUND);
            FUZZ_CHECK(record.Unchanged());
        } else {
            CheckRecord(record, d.family_row, text.c_str());
        }
    }
    return 0;
}
