// SPDX-License-Identifier: MIT
// Command-line options of a subcommand: --name and --name=VALUE forms, "--"
// ends the options, an option given twice or one the command does not
// know is a usage error. "-" is an operand: standard input before "--",
// and after it a file or an identification string of that name, which
// the operands give as kLiteralDash.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace kestrova::cli {

using Args = std::span<char* const>;

// A "-" given after "--", told apart from standard input by its address.
inline constexpr char kLiteralDash[] = "-";

struct OptionDef {
    std::string_view name;  // "--json"
    bool takes_value = false;
};

class Options {
  public:
    [[nodiscard]] bool Has(std::string_view name) const;
    // The value of an option that takes one; null when it was not given.
    [[nodiscard]] const char* Value(std::string_view name) const;
    [[nodiscard]] const std::vector<const char*>& operands() const { return operands_; }

    // Reads args; on a usage error prints it and returns false.
    bool Parse(std::string_view command, Args args, std::span<const OptionDef> defs);

  private:
    struct Given {
        std::string_view name;
        const char* value;
    };
    std::vector<Given> given_;
    std::vector<const char*> operands_;
};

// True when args ask for help (-h, --help) or the version (--version)
// before any "--".
bool AsksFor(Args args, std::string_view option);

// Prints "kestrova: <message> (see 'kestrova CMD --help')" and returns
// kExitUsage.
int UsageError(std::string_view command, std::string_view message);

}  // namespace kestrova::cli
