// SPDX-License-Identifier: MIT
// The three exports of the explanation library. Each document is written
// by the same writers as the tool's --json --explain, into buffers of the
// library's, then put together in the C heap for the host. An exception,
// which only memory running out throws, stops at this boundary.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "document_copy.hpp"
#include "kestrova_explain.h"
#include "map_document.hpp"
#include "sysinfo_json.hpp"
#include "text_out.hpp"

using namespace kestrova::explain;

namespace kestrova::explain {

char* JoinDocument(std::string_view a, std::string_view b, std::string_view c) {
    const size_t size = a.size() + b.size() + c.size();
    char* copy = static_cast<char*>(std::malloc(size + 1));
    if (copy == nullptr) return nullptr;
    char* at = copy;
    for (const std::string_view piece : {a, b, c}) {
        if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    }
    *at = '\0';
    return copy;
}

char* CopyDocument(std::string_view document) {
    return JoinDocument(document, {}, {});
}

}  // namespace kestrova::explain

namespace {

// Hands a document over: nothing is written unless the copy was made.
int HandOver(char* copy, size_t length, char** json, size_t* json_length) {
    if (copy == nullptr) return KESTROVA_STATUS_OUT_OF_MEMORY;
    *json = copy;
    *json_length = length;
    return KESTROVA_STATUS_OK;
}

// Whether a text of n bytes is longer than the document's 32-bit offsets
// number (never, where a size is 32 bits).
bool BeyondOffsets(uint64_t n) {
    return n > UINT32_MAX;
}

int ExplainText(const char* text, size_t length, char** json, size_t* json_length) {
    const void* nul = std::memchr(text, '\0', length);
    const size_t read =
        nul == nullptr ? length : static_cast<size_t>(static_cast<const char*>(nul) - text);
    // The document numbers lines and bytes in 32 bits.
    if (BeyondOffsets(read)) return KESTROVA_STATUS_OUT_OF_MEMORY;
    // The parse reads a NUL-terminated text: a text without a NUL of its
    // own is read from a copy that has one.
    std::string copy;
    const char* z = text;
    if (nul == nullptr) {
        copy.assign(text, length);
        z = copy.c_str();
    }
    // The lines' objects take about eleven times the text's size.
    Document lines(read < (SIZE_MAX - 4096) / 16 ? read * 11 + 4096 : 0);
    std::string head;
    {
        SysInfoExplanation x(std::string_view(z, length));
        WriteSysInfoDocumentPieces(x, head, lines);
    }
    std::string().swap(copy);
    const std::string_view tail = "]}";
    return HandOver(JoinDocument(head, lines.text(), tail),
                    head.size() + lines.text().size() + tail.size(), json, json_length);
}

}  // namespace

extern "C" {

KESTROVA_EXPLAIN_EXPORT int KESTROVA_CALL KestrovaExplain_SysInfo(const char* text, size_t length,
                                                                  char** json,
                                                                  size_t* json_length) {
    if (text == nullptr || json == nullptr || json_length == nullptr) {
        return KESTROVA_STATUS_NOT_FOUND;
    }
    try {
        return ExplainText(text, length, json, json_length);
    } catch (...) {
        // std::bad_alloc, or std::length_error for a document larger than
        // a string may be: either way the memory it needs is not there.
        return KESTROVA_STATUS_OUT_OF_MEMORY;
    }
}

KESTROVA_EXPLAIN_EXPORT int KESTROVA_CALL KestrovaExplain_Id(const char* id, char** json,
                                                             size_t* json_length) {
    if (id == nullptr || json == nullptr || json_length == nullptr) {
        return KESTROVA_STATUS_NOT_FOUND;
    }
    try {
        std::string document;
        AppendMapDocument(document, id);
        return HandOver(CopyDocument(document), document.size(), json, json_length);
    } catch (...) {
        return KESTROVA_STATUS_OUT_OF_MEMORY;
    }
}

KESTROVA_EXPLAIN_EXPORT void KESTROVA_CALL KestrovaExplain_Free(char* json) {
    std::free(json);
}

}  // extern "C"
