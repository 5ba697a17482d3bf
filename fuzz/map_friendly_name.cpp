// Identification string to friendly name, through the export (the code
// page the library loaded with) and through the core under each double-byte
// code page a host may run with. The friendly name goes into a buffer of
// exactly 12 bytes: success writes bytes 0 to 11, failure none.
#include <cstring>

#include "frame/text.hpp"
#include "fuzz_common.hpp"
#include "kestrova.h"
#include "model_reference.hpp"
#include "models/lookup.hpp"

using namespace kestrova;
using namespace kestrova::fuzz;

namespace {

// The mapped name holds a copy of part of the id followed by zero bytes
// only: a double-byte character that does not fit, or a lead byte before
// the terminator, ends the copy early but never brings in other bytes.
void CheckCopiedPart(const unsigned char* out, const char* src, size_t n) {
    size_t k = 0;
    while (k < n && out[k] == static_cast<unsigned char>(src[k]) && src[k] != '\0') ++k;
    for (size_t i = k; i < n; ++i) FUZZ_CHECK(out[i] == 0);
}

void CheckMapping(const CodePage& cp, const InputText& id, const uint8_t* seed, size_t seed_size,
                  const ExpectedMapping& single_byte) {
    HeapBuffer out(KESTROVA_FRIENDLY_NAME_SIZE, seed, seed_size);
    const MapDecision d = MapFriendlyName(cp, id.c_str(), out.chars());
    // Table texts are ASCII and lead bytes are not, so whether an id maps
    // does not depend on the code page, and an id without high bytes maps
    // to the same name under every one.
    FUZZ_CHECK(d.status == single_byte.status);
    const bool ascii = !HasHighBytes(id.c_str());
    if (d.status != KESTROVA_STATUS_OK) {
        FUZZ_CHECK(d.status == KESTROVA_STATUS_NOT_FOUND);
        FUZZ_CHECK(out.Unchanged());
        return;
    }
    FUZZ_CHECK(out.bytes()[kMappedNameLength] == 0);
    if (d.prefix_row != kNoRow) {
        FUZZ_CHECK(id.length() >= kPrefixedIdMinLength);
        const ModelPrefix& m = ModelPrefixTable[static_cast<size_t>(d.prefix_row)];
        FUZZ_CHECK(std::memcmp(out.bytes(), m.ShortModel, kShortModelLength) == 0);
        CheckCopiedPart(out.bytes() + kShortModelLength, id.c_str() + kLongPrefixLength,
                        kPrefixTailLength);
    } else {
        FUZZ_CHECK(d.friendly_row != kNoRow && id.length() >= kMappedNameLength);
        CheckCopiedPart(out.bytes(), id.c_str(), kMappedNameLength);
    }
    if (ascii) {
        FUZZ_CHECK(std::memcmp(out.bytes(), single_byte.name, KESTROVA_FRIENDLY_NAME_SIZE) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const InputText id(data, size);
    const ExpectedMapping expected = ReferenceMapping(id.c_str());

    // The export, under the code page the library loaded with. Without a
    // double-byte code page that is the byte-wise reference.
    HeapBuffer out(KESTROVA_FRIENDLY_NAME_SIZE, data, size);
    const int32_t status = Kestrova_GetMappingFriendlyName(id.c_str(), out.chars());
    FUZZ_CHECK(status == expected.status);
    if (status == KESTROVA_STATUS_OK) {
        FUZZ_CHECK(out.bytes()[kMappedNameLength] == 0);
        if (!ActiveCodePage().double_byte) {
            FUZZ_CHECK(std::memcmp(out.bytes(), expected.name, KESTROVA_FRIENDLY_NAME_SIZE) == 0);
        }
    } else {
        FUZZ_CHECK(status == KESTROVA_STATUS_NOT_FOUND);
        FUZZ_CHECK(out.Unchanged());
    }

    for (const CodePage& cp : DoubleByteCodePages()) {
        CheckMapping(cp, id, data, size, expected);
    }
    return 0;
}
