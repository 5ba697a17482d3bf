// SPDX-License-Identifier: MIT
// The explanation of a system-information text, of bytes that end where
// the input does, with no NUL after them (an exact-size block, so that a
// read past the length is caught). Each document is held to what the text
// and the parser give:
//  - the call succeeds, and the document is a NUL-terminated text of its
//    length, printable ASCII, JSON whose first member is "schema_version";
//  - its Model is the one Kestrova_ParseSysInfo gives for the same bytes;
//  - the line counts add up to the lines listed, each line's "text" is the
//    text's own bytes at its "offset", and the lines stand in order;
//  - a NUL in the input is named by a warning, and nothing after it counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "explain/json_reader.hpp"
#include "fuzz_common.hpp"
#include "kestrova.h"
#include "kestrova_explain.h"

using kestrova::testing::Json;
using kestrova::testing::JsonReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text in a block of exactly its size: no NUL after it.
    char* text = static_cast<char*>(std::malloc(size != 0 ? size : 1));
    FUZZ_CHECK(text != nullptr);
    if (size != 0) std::memcpy(text, data, size);
    char* json = nullptr;
    size_t length = 0;
    FUZZ_CHECK(KestrovaExplain_SysInfo(text, size, &json, &length) == KESTROVA_STATUS_OK);
    FUZZ_CHECK(json != nullptr && json[length] == '\0' && std::strlen(json) == length);
    for (size_t i = 0; i < length; ++i) {
        FUZZ_CHECK(json[i] >= 0x20 && json[i] <= 0x7E);
    }
    const std::string_view doc(json, length);
    FUZZ_CHECK(doc.substr(0, 22) == "{\"schema_version\": 1, ");

    const std::string_view bytes(text, size);
    const std::string parsed_text(bytes.substr(0, bytes.find('\0')));
    SysInfo parsed{};
    FUZZ_CHECK(Kestrova_ParseSysInfo(parsed_text.c_str(), &parsed) == KESTROVA_STATUS_OK);

    Json d;
    try {
        d = JsonReader::Read(doc);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "not JSON: %s\n", e.what());
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(d.names.at(0) == "schema_version" && d["schema_version"].number == 1);
    FUZZ_CHECK(d["Model"]["value"].text ==
               std::string_view(parsed.Model, strnlen(parsed.Model, sizeof parsed.Model)));
    const Json& counts = d["line_counts"];
    const Json& lines = d["lines"];
    FUZZ_CHECK(static_cast<size_t>(counts["taken"].number + counts["skipped"].number +
                                   counts["refused"].number + counts["ignored"].number) ==
               lines.items.size());
    int64_t last = 0;
    for (const Json& line : lines.items) {
        const size_t offset = static_cast<size_t>(line["offset"].number);
        const std::string& shown = line["text"].text;
        FUZZ_CHECK(line["line"].number > last);
        last = line["line"].number;
        FUZZ_CHECK(offset + shown.size() <= parsed_text.size());
        FUZZ_CHECK(parsed_text.compare(offset, shown.size(), shown) == 0);
    }
    const bool cut = parsed_text.size() != size;
    const Json& warnings = d["warnings"];
    FUZZ_CHECK(cut == (!warnings.items.empty() && warnings.items[0]["code"].text == "nul-byte"));

    KestrovaExplain_Free(json);
    std::free(text);
    return 0;
}
