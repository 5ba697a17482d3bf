// SPDX-License-Identifier: MIT
// Writes, or checks, the two files made from the built-in model tables
// (model_tables_view.hpp names them and the part that writes each).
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
// usage: model_tables_report --write|--check dump|markdown FILE
#include <string>
#include <string_view>

#include "model_tables_view.hpp"

using namespace kestrova_docs;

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
