// SPDX-License-Identifier: MIT
// help reasons: the reason codes of parse and map and the error codes of an
// input, each with its meaning, from the tables that the messages and the
// JSON read.
#include <string>
#include <string_view>

#include "commands.hpp"
#include "inputs.hpp"
#include "map_explainer.hpp"
#include "output.hpp"
#include "parse_explain.hpp"

namespace kestrova::cli {
namespace {

// What an input's error code says.
std::string ReadStatusMeaning(ReadStatus status) {
    return status == ReadStatus::TooLarge
               ? "the input, or the line, is larger than " + SizeLimitText()
               : "the input cannot be opened or read, or a list of files holds a NUL byte in a "
                 "line or names -";
}

}  // namespace

int RunHelpReasons() {
    Sink& out = Out();
    // One code a line, its meaning in a column of its own.
    const auto row = [&out](std::string_view code, std::string_view meaning) {
        std::string line = "  ";
        line += code;
        line.resize(24, ' ');
        out << line << meaning << '\n';
    };
    out << "The reason codes of 'kestrova parse --json --explain', each with its outcome:\n\n";
    for (const ReasonRow& r : Reasons()) row(r.code, ReasonMeaning(r.reason));
    out << "\n'kestrova parse --strict' passes a text only when every line reached the record\n"
           "as sent: it fails a text for each line of a reason marked skipped, refused,\n"
           "ignored or \"not as sent\", and for each warning of the text.\n";
    out << "\nThe reason codes of 'kestrova map --json', what decided a mapping:\n\n";
    for (const MapReasonRow& r : MapReasons()) row(r.code, r.meaning);
    out << "\nThe error codes of an input that gave no result, in its \"error\" object:\n\n";
    for (const ReadStatus status : {ReadStatus::CannotRead, ReadStatus::TooLarge}) {
        row(ReadStatusCode(status), ReadStatusMeaning(status));
    }
    return kExitOk;
}

}  // namespace kestrova::cli
