// SPDX-License-Identifier: MIT
// What the programs that write a document's generated tables share: the
// sections between the document's markers
//
//   <!-- generated: NAME -->  ...  <!-- end generated: NAME -->
//
// and the program's command line,
//
//   PROGRAM DOC           rewrites DOC's tables where they differ
//   PROGRAM --check DOC   exit status 1 when any table is stale
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::docgen {

// The text that stands between the markers of name.
struct Section {
    const char* name;
    std::string text;
};

// text as inline code.
std::string Code(std::string_view text);

// What the program does with its arguments: fills each section that
// sections() gives into the document, checks or rewrites it, and returns
// the exit status. source names whose tables they are ("the library's");
// regenerate is the command that rewrites them.
int RunSections(int argc, char** argv, const char* program, const char* source,
                const char* regenerate, std::vector<Section> (*sections)());

}  // namespace kestrova::docgen
