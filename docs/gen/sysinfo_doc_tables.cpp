// SPDX-License-Identifier: MIT
// Writes the tables of docs/system-information.md from the library itself:
// the keys from the parser's key table, the flag names from its flag
// tables, and the defaults from what a parse of an empty text leaves in a
// record. Between each pair of markers
//
//   <!-- generated: NAME -->  ...  <!-- end generated: NAME -->
//
// the document holds exactly what this program writes for NAME.
//
//   sysinfo_doc_tables DOC           rewrites DOC's tables where they differ
//   sysinfo_doc_tables --check DOC   exit status 1 when any table is stale
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "doc_sections.hpp"
#include "kestrova.h"
// The one internal header: the parser's tables as the library builds them.
#include "flag_name_tables.hpp"
#include "sysinfo_key_table.hpp"
// The words for key forms and value formats, which the tool's key listing
// also writes.
#include "key_words.hpp"

namespace {

using kestrova::docgen::Code;

using kestrova::FlagName;
using kestrova::KeyMatchKind;

// The build tree this program was built in, whose target rewrites the doc.
#ifndef KESTROVA_BUILD_DIR
#define KESTROVA_BUILD_DIR "build"
#endif
constexpr const char* kRegenerate =
    "cmake --build " KESTROVA_BUILD_DIR " --target system-information-doc";

// How a device writes the key.
std::string KeyForms(const kestrova::SysInfoKey& key) {
    const kestrova::explain::KeyForms f = kestrova::explain::FormsOf(key);
    auto range = [](const std::string& first, const std::string& last) {
        return last.empty() ? Code(first) : Code(first) + " to " + Code(last);
    };
    if (f.several_first.empty()) return range(f.one_first, f.one_last);
    return "1 channel: " + range(f.one_first, f.one_last) +
           "; 2 or more: " + range(f.several_first, f.several_last);
}

std::string Field(const kestrova::SysInfoKey& key) {
    const std::string name = key.Name;
    switch (key.MatchKind) {
        case KeyMatchKind::Exact:
            return Code(name);
        case KeyMatchKind::PerChannel:
            return Code(name + "[c]");
        case KeyMatchKind::ChannelPreset:
            return Code(name + "[c][p]");
    }
    return "";
}

std::string ValueFormat(const kestrova::SysInfoKey& key) {
    return kestrova::explain::ValueFormat(key);
}

std::string KeysTable() {
    std::ostringstream out;
    out << "| Key | Written as | Value | Fills |\n|---|---|---|---|\n";
    for (size_t row = 0; row < kestrova::SysInfoKeyTable.size(); ++row) {
        const kestrova::SysInfoKey& key = kestrova::SysInfoKeyTable[row];
        out << "| " << Code(key.Name) << " | " << KeyForms(key) << " | " << ValueFormat(key)
            << " | " << Field(key) << " |\n";
    }
    return out.str();
}

template <size_t N>
std::string FlagTable(const std::array<FlagName, N>& table, const char* prefix) {
    std::ostringstream out;
    out << "| Name | Bit | Constant in `kestrova.h` |\n|---|---|---|\n";
    for (const FlagName& f : table) {
        out << "| " << Code(f.Name) << " | " << f.Bit << " (0x" << std::hex << f.Bit << std::dec
            << ") | " << Code(std::string(prefix) + f.Name) << " |\n";
    }
    return out.str();
}

// The record's fields, as the header declares them; Reserved, which no
// parse writes, aside.
struct RecordField {
    const char* name;
    size_t offset;
    size_t size;
    bool integer;
};

#define KESTROVA_TEXT_FIELD(f) \
    { #f, offsetof(SysInfo, f), sizeof(SysInfo::f), false }
#define KESTROVA_INT_FIELD(f) \
    { #f, offsetof(SysInfo, f), sizeof(SysInfo::f), true }
const RecordField kFields[] = {
    KESTROVA_TEXT_FIELD(Model),
    KESTROVA_TEXT_FIELD(HostName),
    KESTROVA_TEXT_FIELD(Location),
    KESTROVA_TEXT_FIELD(Preset),
    KESTROVA_TEXT_FIELD(RTSPAccessName),
    KESTROVA_INT_FIELD(PTZEnabled),
    KESTROVA_INT_FIELD(CapVersion),
    KESTROVA_INT_FIELD(Event),
    KESTROVA_INT_FIELD(RTSPPort),
    KESTROVA_INT_FIELD(CameraNumber),
    KESTROVA_INT_FIELD(UartNumber),
    KESTROVA_INT_FIELD(DINumber),
    KESTROVA_INT_FIELD(DONumber),
    KESTROVA_INT_FIELD(VideoCodec),
    KESTROVA_INT_FIELD(AudioCodec),
    KESTROVA_INT_FIELD(MotionDetectionMethod),
    KESTROVA_INT_FIELD(StreamingProtocol),
};

// What every parse writes before it reads the text: the fields that an
// empty text changes in a record of marker bytes.
std::string DefaultsTable() {
    constexpr unsigned char kMarker = 0x55;
    SysInfo record;
    std::memset(&record, kMarker, sizeof record);
    Kestrova_ParseSysInfo("", &record);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    std::ostringstream out;
    std::string untouched;
    out << "| Field | After every parse, before the text is read |\n|---|---|\n";
    for (const RecordField& f : kFields) {
        bool changed = false;
        for (size_t i = 0; i < f.size; ++i) changed |= bytes[f.offset + i] != kMarker;
        if (!changed) {
            untouched += (untouched.empty() ? "" : ", ") + Code(f.name);
            continue;
        }
        // A defaulted array holds one value in every element.
        int32_t first;
        std::memcpy(&first, bytes + f.offset, sizeof first);
        const std::string value = std::to_string(first);
        out << "| " << Code(f.name) << " | "
            << (f.size > sizeof(int32_t)
                    ? value + " in all " + std::to_string(f.size / sizeof(int32_t))
                    : value)
            << " |\n";
    }
    out << "\nNot written unless the text sets them: " << untouched << ".\n";
    return out.str();
}

std::vector<kestrova::docgen::Section> Sections() {
    return {
        {"keys", KeysTable()},
        {"video-codecs", FlagTable(kestrova::VideoCodecTable, "KESTROVA_VIDEO_CODEC_")},
        {"audio-codecs", FlagTable(kestrova::AudioCodecTable, "KESTROVA_AUDIO_CODEC_")},
        {"streaming-protocols", FlagTable(kestrova::StreamingProtocolTable, "KESTROVA_STREAMING_")},
        {"defaults", DefaultsTable()},
    };
}

}  // namespace

int main(int argc, char** argv) {
    return kestrova::docgen::RunSections(argc, argv, "sysinfo_doc_tables", "the library's",
                                         kRegenerate, Sections);
}
