// SPDX-License-Identifier: MIT
// The explanation of an identification string's mapping, of the input up
// to its first NUL. Each document is held to the mapping itself: the call
// succeeds; the document is printable ASCII JSON whose first member is
// "schema_version"; "supported" and "FriendlyName" are what
// Kestrova_GetMappingFriendlyName gives; a string that is not supported has
// a "suggestion", null or a string that is supported; the explanation has
// sentences.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "explain/json_reader.hpp"
#include "fuzz_common.hpp"
#include "kestrova.h"
#include "kestrova_explain.h"

using kestrova::testing::Json;
using kestrova::testing::JsonReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string id(reinterpret_cast<const char*>(data), size);
    char* json = nullptr;
    size_t length = 0;
    FUZZ_CHECK(KestrovaExplain_Id(id.c_str(), &json, &length) == KESTROVA_STATUS_OK);
    FUZZ_CHECK(json != nullptr && std::strlen(json) == length);
    for (size_t i = 0; i < length; ++i) {
        FUZZ_CHECK(json[i] >= 0x20 && json[i] <= 0x7E);
    }
    Json d;
    try {
        d = JsonReader::Read(std::string_view(json, length));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "not JSON: %s\n", e.what());
        FUZZ_CHECK(false);
    }
    KestrovaExplain_Free(json);
    FUZZ_CHECK(d.names.at(0) == "schema_version" && d["schema_version"].number == 1);

    char name[KESTROVA_FRIENDLY_NAME_SIZE] = {};
    const bool supported = Kestrova_GetMappingFriendlyName(id.c_str(), name) == KESTROVA_STATUS_OK;
    FUZZ_CHECK(d["supported"].boolean == supported);
    if (supported) {
        FUZZ_CHECK(d["FriendlyName"].text == name);
    } else {
        const Json& s = d["suggestion"];
        if (s.kind == Json::Kind::String) {
            char checked[KESTROVA_FRIENDLY_NAME_SIZE] = {};
            FUZZ_CHECK(Kestrova_GetMappingFriendlyName(s.text.c_str(), checked) ==
                       KESTROVA_STATUS_OK);
        } else {
            FUZZ_CHECK(s.kind == Json::Kind::Null);
        }
    }
    FUZZ_CHECK(!d["explanation"].items.empty());
    return 0;
}
