// SPDX-License-Identifier: MIT
#include "options.hpp"

#include <string>

#include "escape.hpp"
#include "exit_status.hpp"
#include "output.hpp"

namespace kestrova::cli {

// Turns a subcommand's arguments into recorded options and operands, and words usage errors in one
// form. Parse goes through the arguments once, checks each option against the definitions its
// caller passes, and stops at the first error; Has and Value then search what it recorded.
// Pointers into the arguments and definitions are kept instead of copies, so both must outlive the
// Options object.
int UsageError(std::string_view command, std::string_view message) {
    Err() << "kestrova: " << message << " (see 'kestrova " << command
          << (command.empty() ? "" : " ") << "--help')\n";
    return kExitUsage;
}

bool AsksFor(Args args, std::string_view option) {
    for (const char* a : args) {
        const std::string_view s(a);
        if (s == "--") return false;
        if (s == option || (option == "--help" && s == "-h")) return true;
    }
    return false;
}

bool Options::Has(std::string_view name) const {
    for (const Given& g : given_) {
        if (g.name == name) return true;
    }
    return false;
}

const char* Options::Value(std::string_view name) const {
    for (const Given& g : given_) {
        if (g.name == name) return g.value;
    }
    return nullptr;
}

bool Options::Parse(std::string_view command, Args args, std::span<const OptionDef> defs) {
    bool options_end = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a(args[i]);
        if (options_end && a == "-") {
            operands_.push_back(kLiteralDash);
            continue;
        }
        if (options_end || a == "-" || a.empty() || a[0] != '-') {
            operands_.push_back(args[i]);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        // Without an equals sign find gives npos, and substr(0, npos) is the whole argument, so
        // both forms are looked up by the bare name.
        const size_t equals = a.find('=');
        const std::string_view name = a.substr(0, equals);
        const OptionDef* def = nullptr;
        for (const OptionDef& d : defs) {
            if (d.name == name) def = &d;
        }
        if (def == nullptr) {
            UsageError(command, "unknown option " + Quoted(a));
            return false;
        }
        // Has sees only what earlier rounds recorded, so this test must come before the push_back
        // below.
        if (Has(def->name)) {
            UsageError(command, std::string(def->name) + " is given more than once");
            return false;
        }
        const char* value = nullptr;
        if (def->takes_value) {
            if (equals != std::string_view::npos) {
                // For --name=AB equals is 6 and the value starts at offset 7; --name= gives an
                // empty string, not null.
                value = args[i] + equals + 1;
            } else if (i + 1 < args.size()) {
                // The next argument is taken even if it starts with a dash, and the increment
                // keeps it from being read again.
                value = args[++i];
            } else {
                UsageError(command, std::string(def->name) + " needs a value");
                return false;
            }
        } else if (equals != std::string_view::npos) {
            UsageError(command, std::string(def->name) + " takes no value");
            return false;
        }
        given_.push_back({def->name, value});
    }
    return true;
}

}  // namespace kestrova::cli
