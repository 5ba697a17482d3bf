// SPDX-License-Identifier: MIT
// The identification strings of map and params: the operands, or with "-"
// the lines of standard input. Each reaches the command as a NUL-terminated
// text, as the library reads it.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "commands.hpp"
#include "escape.hpp"
#include "inputs.hpp"
#include "map_document.hpp"
#include "options.hpp"
#include "output.hpp"
#include "parse_explain.hpp"

namespace kestrova::cli {

// Whether the results name their inputs: several inputs, or standard
// input, which may hold any number.
inline bool NamesInputs(const std::vector<const char*>& operands) {
    return operands.size() > 1 || (operands.size() == 1 && IsStdin(operands[0]));
}

// ForEachId's reading; current is the input being read, which names the
// input that memory ran out in.
template <class Each>
int ForEachIdReading(std::string_view command, const std::vector<const char*>& operands, bool json,
                     Each&& each, const char*& current) {
    if (operands.empty()) return UsageError(command, "missing identification string");
    if (StdinGivenTwice(operands)) return UsageError(command, kStdinTwice);
    int status = kExitOk;
    for (const char* o : operands) {
        current = o;
        if (!IsStdin(o)) {
            each(std::string_view(o), std::string_view());
            continue;
        }
        NoticeTerminal("identification strings, one a line,");
        std::string error;
        const bool ok = ForEachStdinLine(
            [&](std::string_view line, size_t nul) {
                // The library reads a NUL-terminated string: a NUL byte
                // ends the identification string, the echo shows the line.
                std::string warning;
                if (nul != std::string_view::npos) {
                    warning = Quoted(line) + " has a NUL byte at byte offset " +
                              std::to_string(nul) +
                              "; the identification string ends there and reads " +
                              Quoted(line.substr(0, nul));
                    Err() << "kestrova: warning: " << warning << '\n';
                }
                each(line, std::string_view(warning));
            },
            [&](size_t number) {
                ReportUnread(json, o, number, ReadStatus::TooLarge,
                             "line " + std::to_string(number) +
                                 " of standard input is larger than " + SizeLimitText() +
                                 ", more than any identification string; passed over up to its "
                                 "line end");
                status = kExitUsage;
            },
            error);
        if (!ok) {
            ReportUnread(json, o, 0, ReadStatus::CannotRead, error);
            status = kExitUsage;
        }
    }
    return status;
}

// Calls each(id, warning) for every identification string, a view whose
// data() is NUL-terminated; a line of standard input with a NUL byte comes
// whole, with a warning on standard error that is also the warning given
// to each (otherwise empty), and the library reads it up to the NUL.
// Standard input that cannot be read, or a line of it over kMaxInputSize,
// is reported (ReportUnread) and the inputs after it are still read.
// Returns a usage error's status for a missing one or a second "-",
// kExitUsage when an input was not read, kExitFailure when memory ran out
// (named with the input that ran out; the results before it are kept),
// otherwise kExitOk.
template <class Each>
int ForEachId(std::string_view command, const std::vector<const char*>& operands, bool json,
              Each&& each) {
    const char* current = nullptr;
    try {
        return ForEachIdReading(command, operands, json, each, current);
    } catch (const std::bad_alloc&) {
        if (current == nullptr) throw;
        Out().DropPartial();
        Err() << "kestrova: " << (IsStdin(current) ? InputName(current) : Quoted(current))
              << ": out of memory\n";
        return kExitFailure;
    }
}

}  // namespace kestrova::cli
