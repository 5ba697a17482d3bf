// SPDX-License-Identifier: MIT
// Both parameter lookups, into records of exactly 496 bytes filled from the
// input: success writes each text field up to and including its terminator
// and Name at most 39 bytes and a NUL, leaving every byte after a written
// terminator as the host had it; failure writes nothing.
#include <cstring>

#include "fuzz_common.hpp"
#include "kestrova.h"
#include "model_lookups.hpp"
#include "oracles/model_lookups.hpp"
#include "text_helpers.hpp"

using namespace kestrova;
using namespace kestrova::fuzz;

namespace {

// The record a successful lookup leaves: the host's bytes, with the family
// row written over them as the oracle writes it.
void CheckRecord(const HeapBuffer& record, int family_row, const char* name) {
    FUZZ_CHECK(family_row >= 0 && static_cast<size_t>(family_row) < FamilyParamTable.size());
    ServerParam expected;
    std::memcpy(&expected, record.before(), sizeof expected);
    oracle::FillParamPlainly(family_row, name, &expected);
    FUZZ_CHECK(std::memcmp(record.bytes(), &expected, sizeof expected) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static_assert(sizeof(ServerParam) == 496);
    const InputText text(data, size);
    const int family_row = oracle::ReachFamilyPlainly(kSingleByteCodePage, text.c_str()).family_row;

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
        char mapped[KESTROVA_FRIENDLY_NAME_SIZE] = {};
        const oracle::PlainMapping mapping =
            oracle::MapPlainly(ActiveCodePage(), text.c_str(), mapped);
        FUZZ_CHECK(status == mapping.status);
        if (status != KESTROVA_STATUS_OK) {
            FUZZ_CHECK(record.Unchanged());
        } else {
            // Every mapped name reaches a family.
            const int mapped_family =
                oracle::ReachFamilyPlainly(ActiveCodePage(), mapped).family_row;
            FUZZ_CHECK(mapped_family >= 0);
            CheckRecord(record, mapped_family, mapped);
        }
    }

    // Under a double-byte code page the table names, being ASCII, still
    // match exactly the texts they begin byte for byte.
    for (const oracle::NamedCodePage& page : oracle::kDoubleByteCodePages) {
        HeapBuffer record(sizeof(ServerParam), data, size);
        const ParamDecision decision =
            FindParamByFriendlyName(page.page, text.c_str(), record.as<ServerParam>());
        FUZZ_CHECK(decision.family_row == family_row);
        FUZZ_CHECK(decision.family_row ==
                   oracle::ReachFamilyPlainly(page.page, text.c_str()).family_row);
        if (decision.status != KESTROVA_STATUS_OK) {
            FUZZ_CHECK(decision.status == KESTROVA_STATUS_NOT_FOUND);
            FUZZ_CHECK(record.Unchanged());
        } else {
            CheckRecord(record, decision.family_row, text.c_str());
        }
    }
    return 0;
}
