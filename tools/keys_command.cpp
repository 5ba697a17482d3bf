// SPDX-License-Identifier: MIT
// keys: the keys of a system-information text, their value formats and the
// flag names, from the library's own tables.
#include <cstring>
#include <string>

#include "commands.hpp"
#include "core.hpp"
#include "escape.hpp"
#include "flag_names.hpp"
#include "output.hpp"

namespace kestrova::cli {
namespace {

// Prints a reference table of the keys a system-information text may hold, followed by the codec
// and protocol names its flag lists accept. RunKeys parses an empty text into one record, then
// writes a row for each entry of SysInfoKeyTable: ValueFormat and Forms word the entry itself,
// while DefaultOf reads the matching field out of that shared record. Rows and limits come from
// the library's tables and constants, so a new key shows up without a change here, but a new value
// type or match kind needs its own case.
std::string ValueFormat(const SysInfoKey& k) {
    switch (k.ValueType) {
        case ValueType::ModelKey:
            return "the model, up to " + std::to_string(kMaxModelLength) + " characters";
        case ValueType::Text:
            return "text, up to " + std::to_string(k.MaxLength) + " bytes";
        case ValueType::Integer:
            return "integer (digits 0 to 9 alone)";
        case ValueType::Version:
            return "version (up to 4 digits: 0102 is 1.2)";
        case ValueType::FlagList:
            return std::string("flag list of ") + FlagKindName(k.Name) + " names";
    }
    return {};
}

std::string Forms(const SysInfoKey& k) {
    const std::string n = k.Name;
    switch (k.MatchKind) {
        case KeyMatchKind::Exact:
            return n;
        case KeyMatchKind::PerChannel:
            // The suffix is one hex digit, so a key named K is written K alone, or K0 to KF for up
            // to 16 channels.
            return n + " (1 channel); " + n + "0 to " + n + "F (several channels)";
        case KeyMatchKind::ChannelPreset:
            return n + "0 to " + n + "9 (1 channel); " + n + "0-0 to " + n +
                   "F-9 (several: channel, \"-\", preset)";
    }
    return n;
}

// What a field holds when no line sets it: the library's parse of an
// empty text into a cleared record, read through the field table.
std::string DefaultOf(const SysInfoKey& k, const SysInfo& empty) {
    const size_t i = FieldIndex(kSysInfoFields, k.Name);
    // An index equal to the table's size means that no field bears the key's name; the default
    // column is then left blank.
    if (i == kSysInfoFields.size()) return {};
    const RecordField& f = kSysInfoFields[i];
    // The offset counts bytes, so the record is addressed through a char pointer.
    const char* at = reinterpret_cast<const char*>(&empty) + f.offset;
    if (f.kind == FieldKind::Text) {
        return BoundedLength(at, f.element_size()) == 0 ? "empty" : std::string(at);
    }
    // Every field that is not text is read as four bytes; a kind of another width would need a
    // branch of its own. Copying with memcpy avoids reading the record through a pointer of the
    // wrong type.
    int32_t v;
    std::memcpy(&v, at, sizeof v);
    return std::to_string(v);
}

template <size_t N>
void FlagList(std::string& out, const char* title, const std::array<FlagName, N>& table) {
    out += title;
    for (size_t i = 0; i < N; ++i) {
        out += i == 0 ? " " : ", ";
        out += table[i].Name;
        out += " (" + std::to_string(table[i].Bit) + ")";
    }
    out += '\n';
}

}  // namespace

// Operands and options alike are refused, but --help and --version never get here, as Dispatch
// answers them first.
int RunKeys(Args args) {
    if (!args.empty()) return UsageError("keys", "keys takes no options or arguments");
    std::string& out = Out().text();
    out +=
        "A system-information text is one setting a line: a key, an equals sign, a value.\n"
        "Keys are case-sensitive. A per-channel key carries a hex channel digit when the\n"
        "device has several channels, and none when it has one; the model's 4th character\n"
        "gives the channel count.\n\n";
    SysInfo empty{};
    Kestrova_ParseSysInfo("", &empty);
    // The widths 23, 40 and 9 must stay equal to those in the loop below, or the headings no
    // longer stand over their columns.
    AppendColumn(out, "key", 23);
    AppendColumn(out, "value", 40);
    AppendColumn(out, "default", 9);
    out += "written as\n";
    for (const SysInfoKey& k : SysInfoKeyTable) {
        AppendColumn(out, k.Name, 23);
        AppendColumn(out, ValueFormat(k), 40);
        AppendColumn(out, DefaultOf(k, empty), 9);
        out += Forms(k);
        out += '\n';
    }
    out += '\n';
    FlagList(out, "video codec names:", VideoCodecTable);
    FlagList(out, "audio codec names:", AudioCodecTable);
    FlagList(out, "streaming protocol names:", StreamingProtocolTable);
    out +=
        "\nA flag list is separated by commas; a name sets its bit, once however often it is\n"
        "listed. A line holds at most " +
        std::to_string(kMaxSysInfoLineLength) + " characters, a key at most " +
        std::to_string(kMaxSysInfoKeyLength) + ".\n";
    return kExitOk;
}

}  // namespace kestrova::cli
