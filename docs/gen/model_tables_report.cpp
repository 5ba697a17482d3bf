// SPDX-License-Identifier: MIT
// Writes, or checks, the two files made from the built-in model tables:
//
//   tests/golden/model_tables.txt  every value a host can read: each family's
//                                  whole record, each friendly name with its
//                                  family, each identification prefix
//   docs/models.md                 the support matrix for host developers and
//                                  support engineers
//
// After an intended change of the tables, rewrite both from a configured
// build tree with
//
//   cmake --build build --target update_model_tables
//
// and commit them with the change. The model_tables_golden and
// models_doc_current tests run this program with --check, which compares a
// committed file with what it would write, byte for byte.
//
// The values are read the way a host reads them, through the exports: the
// friendly-name list, and the record the lookup by friendly name fills for
// each name. Only what no export shows comes from the tables themselves:
// the identification prefixes, the family that a friendly name reaches, and
// the names of the codec bits.
//
// usage: model_tables_report --write|--check dump|markdown FILE
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flag_name_tables.hpp"
#include "kestrova.h"
#include "model_lookups.hpp"
#include "model_tables.hpp"
#include "text_helpers.hpp"

namespace {

using kestrova::FlagName;

// The command as the files and the README give it, for a build tree in
// build/; a failed check names the tree it ran in.
#define KESTROVA_UPDATE_TARGET "update_model_tables"
#define KESTROVA_REGENERATE_COMMAND "cmake --build build --target " KESTROVA_UPDATE_TARGET
#ifndef KESTROVA_BUILD_DIR
#define KESTROVA_BUILD_DIR "build"
#endif

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "model_tables_report: %s\n", message.c_str());
    std::exit(2);
}

// A text as the dump shows it: in double quotes, with quotes, backslashes
// and bytes outside printable ASCII escaped, so that blanks at either end
// and any byte a table should not hold show.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            out += '\\';
            out += character;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += character;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out + "\"";
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// --- What the library gives a host -----------------------------------------

struct FriendlyName {
    std::string name;
    std::string family;  // the family the name reaches
};

struct Family {
    std::string name;
    int row = 0;           // its row of the family table, which orders the families
    ServerParam record{};  // as the lookup by friendly name fills a cleared record
    std::vector<std::string> friendly_names;
};

struct Prefix {
    std::string long_prefix;
    std::string model;
};

struct ModelTables {
    std::vector<FriendlyName> friendly_names;  // in list order
    std::vector<Family> families;              // in table order
    std::vector<Prefix> prefixes;
};

// The record's text fields other than Name, in record order.
std::vector<std::pair<const char*, std::string>> Paths(const ServerParam& record) {
    return {{"VideoPath", FieldText(record.VideoPath)},
            {"DownstreamPath", FieldText(record.DownstreamPath)},
            {"UpstreamPath", FieldText(record.UpstreamPath)},
            {"QuadPath", FieldText(record.QuadPath)},
            {"CameraControlPath", FieldText(record.CameraControlPath)},
            {"RecallPath", FieldText(record.RecallPath)},
            {"PresetPath", FieldText(record.PresetPath)},
            {"GetDIPath", FieldText(record.GetDIPath)},
            {"SetDOPath", FieldText(record.SetDOPath)},
            {"SendDataPath", FieldText(record.SendDataPath)}};
}

// The requests of the support matrix, named as a support engineer knows
// them, in record order.
const char* const kRequestLabels[] = {"video",           "downstream", "upstream", "quad view",
                                      "camera control",  "recall",     "preset",   "digital inputs",
                                      "digital outputs", "send data"};

bool SameRecordButName(const ServerParam& left, const ServerParam& right) {
    constexpr size_t kAfterName = sizeof left.Name;
    return std::memcmp(reinterpret_cast<const char*>(&left) + kAfterName,
                       reinterpret_cast<const char*>(&right) + kAfterName,
                       sizeof left - kAfterName) == 0;
}

struct ReachedFamily {
    std::string name;  // "" for none
    int row = kestrova::kNoRow;
};

// The family that a friendly name reaches, by the lookup's own decision.
ReachedFamily FamilyReachedBy(const char* name) {
    ServerParam scratch{};
    const kestrova::ParamDecision decision =
        kestrova::FindParamByFriendlyName(kestrova::ActiveCodePage(), name, &scratch);
    if (decision.status != KESTROVA_STATUS_OK) return {};
    return {kestrova::FriendlyNameTable[static_cast<size_t>(decision.friendly_row)].FamilyName,
            decision.family_row};
}

ModelTables ReadModelTables() {
    ModelTables tables;
    char** list = nullptr;
    int32_t count = 0;
    if (Kestrova_EnumerateSupportingMode(&list, &count) != KESTROVA_STATUS_OK) {
        Fail("the friendly-name list could not be made");
    }
    for (int32_t slot = 0; slot < count; ++slot) {
        const std::string name = list[slot];
        ServerParam record{};
        if (Kestrova_GetParamForServerByFriendlyName(name.c_str(), &record) != KESTROVA_STATUS_OK) {
            Fail("the listed name " + Quoted(name) + " reaches no family");
        }
        if (FieldText(record.Name) != name) {
            Fail("the record of " + Quoted(name) + " is named " + Quoted(FieldText(record.Name)));
        }
        const ReachedFamily reached = FamilyReachedBy(name.c_str());
        const std::string& family = reached.name;
        tables.friendly_names.push_back({name, family});

        Family* known = nullptr;
        for (Family& candidate : tables.families) {
            if (candidate.name == family) known = &candidate;
        }
        if (known == nullptr) {
            tables.families.push_back({family, reached.row, record, {}});
            known = &tables.families.back();
        } else if (!SameRecordButName(known->record, record)) {
            Fail("the names of family " + family + " give different records");
        }
        if (std::find(known->friendly_names.begin(), known->friendly_names.end(), name) ==
            known->friendly_names.end()) {
            known->friendly_names.push_back(name);
        }
    }
    Kestrova_FreeFriendlyNameList(&list);
    std::sort(tables.families.begin(), tables.families.end(),
              [](const Family& left, const Family& right) { return left.row < right.row; });

    // A long prefix is seen through the mapping of a string that begins
    // with it; the rows themselves come from the table.
    for (const kestrova::ModelPrefix& row : kestrova::ModelPrefixTable) {
        const std::string id = std::string(row.LongPrefix) + "ABCDE";
        char mapped[KESTROVA_FRIENDLY_NAME_SIZE];
        if (Kestrova_GetMappingFriendlyName(id.c_str(), mapped) != KESTROVA_STATUS_OK ||
            std::string(mapped) != std::string(row.ShortModel) + "ABCDE") {
            Fail("the long prefix " + Quoted(row.LongPrefix) + " does not map to its model code");
        }
        tables.prefixes.push_back({row.LongPrefix, row.ShortModel});
    }
    return tables;
}

// --- The dump ----------------------------------------------------------------

std::string Dump(const ModelTables& tables) {
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\n"; };
    auto field = [&](const char* name, const std::string& value) {
        std::string text = "  ";
        text += name;
        text.resize(21, ' ');
        line(text + value);
    };
    line("# Every value of the built-in model tables that a host can read. Written by");
    line("# tests/golden/model_tables_report.cpp and compared with the library byte for");
    line("# byte by the model_tables_golden test. After an intended change of the");
    line("# tables, rewrite this file and docs/models.md with");
    line("#   " KESTROVA_REGENERATE_COMMAND);
    line("");
    line("identification prefixes " + std::to_string(tables.prefixes.size()));
    for (const Prefix& prefix : tables.prefixes) {
        line("  " + Quoted(prefix.long_prefix) + " -> " + Quoted(prefix.model));
    }
    line("");
    line("friendly names " + std::to_string(tables.friendly_names.size()));
    for (size_t slot = 0; slot < tables.friendly_names.size(); ++slot) {
        std::string text = "  " + std::to_string(slot);
        text.resize(7, ' ');
        text += Quoted(tables.friendly_names[slot].name);
        text.resize(22, ' ');
        line(text + "family " + Quoted(tables.friendly_names[slot].family));
    }
    line("");
    line("families " + std::to_string(tables.families.size()));
    for (const Family& family : tables.families) {
        const ServerParam& record = family.record;
        line("");
        line("family " + std::to_string(family.row) + " " + Quoted(family.name));
        field("Name", Quoted(family.name));
        field("CameraNumber", std::to_string(record.CameraNumber));
        field("UartNumber", std::to_string(record.UartNumber));
        field("DINumber", std::to_string(record.DINumber));
        field("DONumber", std::to_string(record.DONumber));
        field("VideoCodec", std::to_string(record.VideoCodec));
        field("AudioCodec", std::to_string(record.AudioCodec));
        for (const auto& [name, path] : Paths(record)) field(name, Quoted(path));
        field("FamilyCode", std::to_string(record.FamilyCode));
        field("FamilyText", Quoted(FieldText(record.FamilyText)));
        std::string values;
        for (const int32_t value : record.FamilyValue) {
            values += (values.empty() ? "" : " ") + std::to_string(value);
        }
        field("FamilyValue", values);
        std::string names;
        for (const std::string& name : family.friendly_names) {
            names += (names.empty() ? "" : " ") + Quoted(name);
        }
        field("friendly names", names);
    }
    return out;
}

// --- The support matrix ---------------------------------------------------

// The names of a mask's bits, lowest bit first, from the library's flag
// table.
template <size_t N>
std::string CodecNames(int32_t mask, const std::array<FlagName, N>& table) {
    std::vector<const FlagName*> flags;
    for (const FlagName& flag : table) flags.push_back(&flag);
    std::sort(flags.begin(), flags.end(),
              [](const FlagName* left, const FlagName* right) { return left->Bit < right->Bit; });
    std::string names;
    for (const FlagName* flag : flags) {
        if ((mask & flag->Bit) == 0) continue;
        names += (names.empty() ? "" : ", ") + std::string(flag->Name);
    }
    return names.empty() ? "none" : names;
}

template <size_t N>
std::string BitLegend(const std::array<FlagName, N>& table) {
    std::vector<const FlagName*> flags;
    for (const FlagName& flag : table) flags.push_back(&flag);
    std::sort(flags.begin(), flags.end(),
              [](const FlagName* left, const FlagName* right) { return left->Bit < right->Bit; });
    std::string legend;
    for (const FlagName* flag : flags) {
        legend += (legend.empty() ? "" : ", ") + std::string("`") + flag->Name + "` " +
                  std::to_string(flag->Bit);
    }
    return legend;
}

std::string Code(const std::string& text) {
    return "`" + text + "`";
}

// What the mapping makes of id, as `kestrova map` prints it, or "not
// supported".
std::string MappingOf(const std::string& id) {
    char mapped[KESTROVA_FRIENDLY_NAME_SIZE];
    if (Kestrova_GetMappingFriendlyName(id.c_str(), mapped) != KESTROVA_STATUS_OK) {
        return "not supported";
    }
    return Code(mapped);
}

// The family the one-call lookup reaches for id: that of its mapped name.
std::string FamilyOfId(const std::string& id) {
    char mapped[KESTROVA_FRIENDLY_NAME_SIZE];
    if (Kestrova_GetMappingFriendlyName(id.c_str(), mapped) != KESTROVA_STATUS_OK) return "";
    return FamilyReachedBy(mapped).name;
}

const FriendlyName* FirstNameOfLength(const ModelTables& tables, size_t length) {
    for (const FriendlyName& friendly : tables.friendly_names) {
        if (friendly.name.size() == length) return &friendly;
    }
    return nullptr;
}

std::string Markdown(const ModelTables& tables) {
    constexpr size_t kMappedLength = KESTROVA_FRIENDLY_NAME_SIZE - 1;
    constexpr size_t kPrefixedMinLength = kestrova::kPrefixedIdMinLength;
    constexpr size_t kModelCodeLength = kestrova::kShortModelLength;
    const std::string device_characters = "0001XY";  // what a device might append

    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\n"; };

    line("# Supported devices");
    line("");
    line("<!-- Generated by tests/golden/model_tables_report.cpp from the library's tables;");
    line("     do not edit. After a change of the tables, rewrite it with");
    line("     " KESTROVA_REGENERATE_COMMAND " -->");
    line("");
    size_t repeated = 0;
    for (size_t slot = 0; slot < tables.friendly_names.size(); ++slot) {
        for (size_t earlier = 0; earlier < slot; ++earlier) {
            if (tables.friendly_names[earlier].name == tables.friendly_names[slot].name) {
                ++repeated;
                break;
            }
        }
    }
    line("kestrova knows " + std::to_string(tables.friendly_names.size()) + " friendly names" +
         (repeated == 0 ? std::string()
                        : " (" + std::to_string(repeated) + (repeated == 1 ? " name" : " names") +
                              " listed twice)") +
         " in " + std::to_string(tables.families.size()) +
         " device families. A family is a set of models that share one `ServerParam` record: "
         "its counts, its codec masks and its request paths. This page is generated from the "
         "library's built-in tables, and the `models_doc_current` test fails when it no longer "
         "matches them.");
    line("");

    // Identification strings.
    line("## Identification strings");
    line("");
    line(
        "A host hands the library a device's identification string. "
        "`Kestrova_GetMappingFriendlyName` (`kestrova map ID`) turns it into a friendly name of " +
        std::to_string(kMappedLength) +
        " characters, and `Kestrova_GetParamForServer` (`kestrova params ID`) gives the record "
        "of the family that the friendly name belongs to. An identification string has one of "
        "two shapes; names and prefixes are compared with the case of each letter, and an `x` "
        "in a name is an ordinary letter, never a wildcard.");
    line("");
    line("### A long prefix and the characters after it");
    line("");
    const size_t prefix_length = tables.prefixes.front().long_prefix.size();
    const size_t tail_length = kPrefixedMinLength - prefix_length;
    line("A string of at least " + std::to_string(kPrefixedMinLength) +
         " characters that begins with one of these " + std::to_string(prefix_length) +
         "-character prefixes stands for the model code beside it. The friendly name is the "
         "model code followed by the " +
         std::to_string(tail_length) +
         " characters after the prefix; characters after those are not read.");
    line("");
    line("| Long prefix | Model code | Example string | Friendly name | Family |");
    line("|---|---|---|---|---|");
    for (const Prefix& prefix : tables.prefixes) {
        const std::string id = prefix.long_prefix + device_characters;
        line("| " + Code(prefix.long_prefix) + " | " + Code(prefix.model) + " | " + Code(id) +
             " | " + MappingOf(id) + " | " + FamilyOfId(id) + " |");
    }
    line("");
    const std::string short_prefixed =
        tables.prefixes.front().long_prefix + device_characters.substr(0, 2);
    // A model code that begins a longer friendly name: the characters
    // after the prefix can complete that name.
    for (const Prefix& prefix : tables.prefixes) {
        for (const FriendlyName& friendly : tables.friendly_names) {
            if (friendly.name.size() != kMappedLength ||
                friendly.name.compare(0, prefix.model.size(), prefix.model) != 0) {
                continue;
            }
            const std::string id = prefix.long_prefix + friendly.name.substr(prefix.model.size());
            line("The characters after the prefix may complete a longer friendly name: " +
                 Code(id) + " maps to " + MappingOf(id) + ", of family " + FamilyOfId(id) +
                 ", while " + Code(prefix.long_prefix + device_characters) + " reaches family " +
                 FamilyOfId(prefix.long_prefix + device_characters) + ".");
            line("");
        }
    }
    line("A string that begins with a long prefix but has fewer than " +
         std::to_string(kPrefixedMinLength) +
         " characters takes neither shape, as no friendly name begins a long prefix: " +
         Code(short_prefixed) + " (" + std::to_string(short_prefixed.size()) + " characters) is " +
         MappingOf(short_prefixed) + ".");
    line("");

    line("### A friendly name and the device's own characters");
    line("");
    line("A string of at least " + std::to_string(kMappedLength) +
         " characters that begins with one of the friendly names listed below. The friendly "
         "name is the string's own first " +
         std::to_string(kMappedLength) + " characters: a friendly name of " +
         std::to_string(kModelCodeLength) + " characters followed by " +
         std::to_string(kMappedLength - kModelCodeLength) +
         " characters of the device's own, or a friendly name of " + std::to_string(kMappedLength) +
         " characters whole. Where a longer friendly name begins with a shorter one, a string "
         "that begins with the longer name reaches the longer name's family.");
    line("");
    line("| Example string | Friendly name | Family |");
    line("|---|---|---|");
    const FriendlyName* short_name = FirstNameOfLength(tables, kModelCodeLength);
    const FriendlyName* long_name = FirstNameOfLength(tables, kMappedLength);
    if (short_name == nullptr || long_name == nullptr) Fail("no friendly name of either length");
    std::vector<std::string> examples = {short_name->name + "-" + device_characters.substr(0, 4),
                                         short_name->name + "-" + device_characters,
                                         long_name->name};
    const std::string long_name_start = long_name->name.substr(0, kModelCodeLength);
    if (MappingOf(long_name_start + "-ABCD") != "not supported") {
        examples.push_back(long_name_start + "-ABCD");
    }
    for (const std::string& id : examples) {
        line("| " + Code(id) + " | " + MappingOf(id) + " | " + FamilyOfId(id) + " |");
    }
    line("");
    line(
        "**A friendly name alone is too short.** `kestrova models` lists friendly names such "
        "as " +
        Code(short_name->name) + ", but as an identification string " + Code(short_name->name) +
        " has " + std::to_string(short_name->name.size()) + " characters, fewer than the " +
        std::to_string(kMappedLength) + " that a friendly name's shape needs, so `kestrova map " +
        short_name->name + "` says " + "it is " + MappingOf(short_name->name) +
        ", as for every string of fewer than " + std::to_string(kMappedLength) +
        " characters; `kestrova map " + short_name->name +
        " --explain` shows the length check. Give the device's whole identification string, such "
        "as " +
        Code(examples.front()) +
        ", or look the family up by the friendly name itself: "
        "`kestrova params --name " +
        short_name->name +
        "` and `Kestrova_GetParamForServerByFriendlyName` take any text that begins with a "
        "friendly name.");
    line("");

    // The complete list.
    line("## Friendly names");
    line("");
    line(
        "In the order of `Kestrova_EnumerateSupportingMode` and `kestrova models`; a name "
        "that stands twice is listed twice.");
    line("");
    line("| # | Friendly name | Family |");
    line("|---|---|---|");
    for (size_t slot = 0; slot < tables.friendly_names.size(); ++slot) {
        const FriendlyName& friendly = tables.friendly_names[slot];
        line("| " + std::to_string(slot) + " | " + Code(friendly.name) + " | " + friendly.family +
             " |");
    }
    line("");

    // The families.
    line("## Families");
    line("");
    line(
        "Channels, serial ports and digital inputs and outputs are the record's "
        "`CameraNumber`, `UartNumber`, `DINumber` and `DONumber`. The codecs are the bits of "
        "`VideoCodec` (" +
        BitLegend(kestrova::VideoCodecTable) + ") and `AudioCodec` (" +
        BitLegend(kestrova::AudioCodecTable) + ").");
    line("");
    line(
        "| Family | Friendly names | Channels | Serial ports | Digital inputs | Digital outputs "
        "| Video codecs | Audio codecs |");
    line("|---|---|---|---|---|---|---|---|");
    for (const Family& family : tables.families) {
        const ServerParam& record = family.record;
        std::string names;
        for (const std::string& name : family.friendly_names) {
            names += (names.empty() ? "" : ", ") + Code(name);
        }
        line("| " + family.name + " | " + names + " | " + std::to_string(record.CameraNumber) +
             " | " + std::to_string(record.UartNumber) + " | " + std::to_string(record.DINumber) +
             " | " + std::to_string(record.DONumber) + " | " +
             CodecNames(record.VideoCodec, kestrova::VideoCodecTable) + " | " +
             CodecNames(record.AudioCodec, kestrova::AudioCodecTable) + " |");
    }
    line("");

    line("## Requests");
    line("");
    line(
        "The requests each family offers: a family offers a request when its record's path "
        "for it is set, and an empty path means it offers none. `kestrova params --name NAME` "
        "shows the paths themselves.");
    line("");
    std::string header = "| Family |";
    std::string rule = "|---|";
    const auto field_names = Paths(ServerParam{});
    for (size_t index = 0; index < field_names.size(); ++index) {
        header +=
            std::string(" ") + kRequestLabels[index] + " (`" + field_names[index].first + "`) |";
        rule += "---|";
    }
    line(header);
    line(rule);
    for (const Family& family : tables.families) {
        std::string row = "| " + family.name + " |";
        for (const auto& [name, path] : Paths(family.record)) row += path.empty() ? " |" : " yes |";
        line(row);
    }
    return out;
}

// --- Writing and checking ---------------------------------------------------

std::string ReadFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) Fail(std::string("cannot read ") + path);
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) != 0) text.append(buffer, got);
    std::fclose(file);
    return text;
}

void WriteFile(const char* path, const std::string& text) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        Fail(std::string("cannot write ") + path);
    }
}

std::string LineAt(const std::string& text, size_t number) {
    size_t start = 0;
    for (size_t n = 1; n < number && start != std::string::npos; ++n) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start >= text.size()) return "(end of file)";
    return text.substr(start, text.find('\n', start) - start);
}

// 0 when the committed file holds exactly the text; otherwise names the
// first line that differs and the command that rewrites the file.
int Check(const char* path, const std::string& expected) {
    const std::string committed = ReadFile(path);
    if (committed == expected) return 0;
    size_t line = 1;
    for (size_t at = 0;
         at < committed.size() && at < expected.size() && committed[at] == expected[at]; ++at) {
        if (committed[at] == '\n') ++line;
    }
    std::fprintf(stderr,
                 "%s does not match the library's tables; first difference at line %zu:\n"
                 "  file:   %s\n"
                 "  tables: %s\n"
                 "If the tables changed on purpose, rewrite the file and commit it:\n"
                 "  cmake --build %s --target %s\n",
                 path, line, LineAt(committed, line).c_str(), LineAt(expected, line).c_str(),
                 KESTROVA_BUILD_DIR, KESTROVA_UPDATE_TARGET);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) Fail("usage: model_tables_report --write|--check dump|markdown FILE");
    const std::string_view mode = argv[1];
    const std::string_view output = argv[2];
    const char* path = argv[3];
    if ((mode != "--write" && mode != "--check") || (output != "dump" && output != "markdown")) {
        Fail("usage: model_tables_report --write|--check dump|markdown FILE");
    }
    const ModelTables tables = ReadModelTables();
    const std::string text = output == "dump" ? Dump(tables) : Markdown(tables);
    if (mode == "--check") return Check(path, text);
    WriteFile(path, text);
    return 0;
}
