// SPDX-License-Identifier: MIT
// The built-in model tables as a host reads them, for the program that
// writes, or checks, the two files made from them (model_tables_report.cpp):
//
//   tests/golden/model_tables.txt  every value a host can read: each family's
//                                  whole record, each friendly name with its
//                                  family, each identification prefix
//                                  (model_tables_dump.cpp)
//   docs/models.md                 the support matrix for host developers and
//                                  support engineers (models_page.cpp)
//
// The values are read the way a host reads them, through the exports: the
// friendly-name list, and the record the lookup by friendly name fills for
// each name. Only what no export shows comes from the tables themselves:
// the identification prefixes, the family that a friendly name reaches, and
// the names of the codec bits.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kestrova.h"

// The command as the files and docs/building.md give it, for a build tree in
// build/; a failed check names the tree it ran in.
#define KESTROVA_UPDATE_TARGET "update_model_tables"
#define KESTROVA_REGENERATE_COMMAND "cmake --build build --target " KESTROVA_UPDATE_TARGET

namespace kestrova_docs {

[[noreturn]] void Fail(const std::string& message);

// A text as the dump shows it: in double quotes, with quotes, backslashes
// and bytes outside printable ASCII escaped, so that blanks at either end
// and any byte a table should not hold show.
std::string Quoted(std::string_view text);

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

std::string Code(const std::string& text);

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

// A request path of a record: its field, the request as a support engineer
// knows it, and the path, empty where the family offers no such request.
struct RequestPath {
    std::string_view field;
    const char* label;
    std::string path;
};

// The record's request paths, in record order.
std::vector<RequestPath> RequestPaths(const ServerParam& record);

struct ReachedFamily {
    std::string name;  // "" for none
    int row = -1;      // its row of the family table; -1 for none
};

// The family that a friendly name reaches, by the lookup's own decision.
ReachedFamily FamilyReachedBy(const char* name);

ModelTables ReadModelTables();

// What the mapping makes of id, as `kestrova map` prints it, or "not
// supported".
std::string MappingOf(const std::string& id);

// The family the one-call lookup reaches for id: that of its mapped name.
std::string FamilyOfId(const std::string& id);

// --- The three jobs --------------------------------------------------------

// The golden dump (model_tables_dump.cpp).
std::string Dump(const ModelTables& tables);

// The support matrix, docs/models.md (models_page.cpp).
std::string Markdown(const ModelTables& tables);

// The check of a committed file against its text, and the writing of it
// (model_tables_check.cpp). Check gives 0 when the file holds exactly the
// text; otherwise it names the first line that differs and the command,
// in this build's tree, that rewrites the file.
int Check(const char* path, const std::string& expected);
void WriteFile(const char* path, const std::string& text);

}  // namespace kestrova_docs
