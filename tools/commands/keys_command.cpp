// SPDX-License-Identifier: MIT
// keys: the keys of a system-information text, their value formats and the
// flag names, from the library's own tables.
#include <cstring>
#include <string>

#include "commands.hpp"
#include "core.hpp"
#include "escape.hpp"
#include "field_reader.hpp"
#include "key_words.hpp"
#include "output.hpp"

namespace kestrova::cli {
namespace {

// The forms as the listing writes them.
std::string FormsText(const SysInfoKey& k) {
    // An empty several_first marks a key that is spelled one way whatever the channel count, so
    // the early return below gives that spelling with no note on channels.
    const KeyForms f = FormsOf(k);
    // An empty last means a single spelling; otherwise both ends are shown, so the ends "Key0" and
    // "KeyF" would read "Key0 to KeyF".
    auto range = [](const std::string& first, const std::string& last) {
        return last.empty() ? first : first + " to " + last;
    };
    if (f.several_first.empty()) return f.one_first;
    std::string s =
        range(f.one_first, f.one_last) + " (1 channel); " + range(f.several_first, f.several_last);
    return s + (k.MatchKind == KeyMatchKind::ChannelPreset ? " (several: channel, \"-\", preset)"
                                                           : " (several channels)");
}

// The record field that a key fills.
const RecordField* FieldOf(const SysInfoKey& k) {
    // FieldIndex answers with the table's size for a name it does not find, and indexing with that
    // would read past the end. It becomes a null pointer here, which callers must test before use.
    const size_t i = FieldIndex(kSysInfoFields, k.Name);
    return i == kSysInfoFields.size() ? nullptr : &kSysInfoFields[i];
}

// What a field holds when no line sets it: the library's parse of an
// empty text into a cleared record, read through the field table.
std::string DefaultOf(const SysInfoKey& k, const SysInfo& empty) {
    const RecordField* f = FieldOf(k);
    // A key without a record field leaves its column blank, while a text field that holds nothing
    // prints the word "empty", so the two stay distinct in the listing.
    if (f == nullptr) return {};
    if (f->kind == FieldKind::Text) {
        const std::string_view text = FieldText(empty, *f);
        return text.empty() ? "empty" : std::string(text);
    }
    return std::to_string(FieldNumber(empty, *f));
}

// Takes the same three cases as DefaultOf but keeps them apart by JSON type: null for a key
// without a field, a string for text even when it is empty, and a bare number otherwise.
void DefaultJson(std::string& out, const SysInfoKey& k, const SysInfo& empty) {
    const RecordField* f = FieldOf(k);
    if (f == nullptr) {
        out += "null";
    } else if (f->kind == FieldKind::Text) {
        AppendJson(out, FieldText(empty, *f));
    } else {
        out += std::to_string(FieldNumber(empty, *f));
    }
}

// The switch has no default case, so the empty string after it is reached only by a value outside
// the listed ones. A new ValueType needs its own case here, or the JSON would carry an empty type.
const char* TypeCode(ValueType t) {
    switch (t) {
        case ValueType::ModelKey:
            return "model";
        case ValueType::Text:
            return "text";
        case ValueType::Integer:
            return "integer";
        case ValueType::Version:
            return "version";
        case ValueType::FlagList:
            return "flag-list";
    }
    return "";
}

const char* MatchCode(KeyMatchKind m) {
    switch (m) {
        case KeyMatchKind::Exact:
            return "exact";
        case KeyMatchKind::PerChannel:
            return "per-channel";
        case KeyMatchKind::ChannelPreset:
            return "channel-preset";
    }
    return "";
}

// Writes one line, the title and then each name with its bit value: names A and B with bits 1 and
// 2 give "title A (1), B (2)". The size N comes from the table's type, so a longer table needs no
// change here.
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

// Appends one member with no comma after it; KeysJson writes the commas between the lists. The key
// goes out unescaped, so it must be text that needs no JSON escaping, as the literals passed here
// are.
template <size_t N>
void FlagListJson(std::string& out, const char* key, const std::array<FlagName, N>& table) {
    out += '"';
    out += key;
    out += "\": [";
    for (size_t i = 0; i < N; ++i) {
        if (i != 0) out += ", ";
        out += "{\"name\": ";
        AppendJson(out, table[i].Name);
        out += ", \"bit\": " + std::to_string(table[i].Bit) + '}';
    }
    out += ']';
}

void AppendRange(std::string& out, const char* member, const std::string& first,
                 const std::string& last) {
    out += '"';
    out += member;
    out += "\": {\"first\": ";
    AppendJson(out, first);
    out += ", \"last\": ";
    // A single spelling is written as both first and last, so a reader of the JSON finds both ends
    // in every range.
    AppendJson(out, last.empty() ? first : last);
    out += '}';
}

// Every key with its forms, value and default, the flag names of each
// flag list and the limits, as one JSON object.
void KeysJson(std::string& out, const SysInfo& empty) {
    out += "{\"keys\": [";
    bool first = true;
    for (const SysInfoKey& k : SysInfoKeyTable) {
        // The separator comes before each entry, not after it, which keeps a trailing comma,
        // invalid in JSON, off the last one.
        out += first ? "\n  " : ",\n  ";
        first = false;
        const KeyForms f = FormsOf(k);
        out += "{\"name\": ";
        AppendJson(out, k.Name);
        out += ", \"match\": \"";
        out += MatchCode(k.MatchKind);
        out += "\", \"forms\": {";
        AppendRange(out, "one_channel", f.one_first, f.one_last);
        out += ", ";
        // A key with one spelling repeats its one-channel range here, so "several_channels" is
        // present for every key.
        if (f.several_first.empty()) {
            AppendRange(out, "several_channels", f.one_first, f.one_last);
        } else {
            AppendRange(out, "several_channels", f.several_first, f.several_last);
        }
        out += "}, \"value\": {\"type\": \"";
        out += TypeCode(k.ValueType);
        out += '"';
        // A negative MaxLength means there is no length to state, and the member is left out; a
        // length of 0 would still be written.
        if (k.MaxLength >= 0) out += ", \"max_length\": " + std::to_string(k.MaxLength);
        if (k.ValueType == ValueType::Version) {
            out += ", \"max_digits\": " + std::to_string(kMaxVersionLength);
        }
        // The value is the key's own name, to be looked up in the top-level "flag_names" object.
        // The lists written at the end carry literal names, so a new flag-list key also needs a
        // list of the same name there.
        if (k.ValueType == ValueType::FlagList) {
            out += ", \"flag_names\": \"";
            out += k.Name;
            out += '"';
        }
        out += ", \"format\": ";
        AppendJson(out, ValueFormat(k));
        out += "}, \"default\": ";
        DefaultJson(out, k, empty);
        out += '}';
    }
    out += "\n], \"flag_names\": {";
    FlagListJson(out, "VideoCodec", VideoCodecTable);
    out += ", ";
    FlagListJson(out, "AudioCodec", AudioCodecTable);
    out += ", ";
    FlagListJson(out, "StreamingProtocol", StreamingProtocolTable);
    // The offset counts from 0 and the document from 1: an offset of 4 would be written as 5.
    out += "}, \"limits\": {\"line_length\": " + std::to_string(kMaxSysInfoLineLength) +
           ", \"key_length\": " + std::to_string(kMaxSysInfoKeyLength) +
           ", \"channels\": " + std::to_string(KESTROVA_SYSINFO_CHANNELS) +
           ", \"channel_digit\": " + std::to_string(kChannelDigitOffset + 1) + "}}\n";
}

}  // namespace

// Parses the options, takes the defaults from an empty text, then appends either the JSON document
// or the listing to the output's text. Both forms walk SysInfoKeyTable in its own order, so they
// list the same keys.
int RunKeys(Args args) {
    static constexpr OptionDef kOptions[] = {{"--json"}};
    Options options;
    if (!options.Parse("keys", args, kOptions)) return kExitUsage;
    if (!options.operands().empty()) {
        return UsageError("keys", "unexpected argument " + Quoted(options.operands()[0]));
    }
    // Cleared first, so a field that the parse leaves alone reads as zero and not as an
    // indeterminate value.
    SysInfo empty{};
    Kestrova_ParseSysInfo("", &empty);
    std::string& out = Out().text();
    if (options.Has("--json")) {
        KeysJson(out, empty);
        return kExitOk;
    }
    out +=
        "A system-information text is one setting a line: a key, an equals sign, a value.\n"
        "Keys are case-sensitive. A per-channel key carries a hex channel digit when the\n"
        "device has several channels, and none when it has one; the model's " +
        ChannelDigitPlace() +
        " character\n"
        "gives the channel count.\n\n";
    // The widths 23, 40 and 9 are repeated for each row in the loop below; change them in both
    // places, or the headings no longer stand over their columns.
    AppendColumn(out, "key", 23);
    AppendColumn(out, "value", 40);
    AppendColumn(out, "default", 9);
    out += "written as\n";
    for (const SysInfoKey& k : SysInfoKeyTable) {
        AppendColumn(out, k.Name, 23);
        AppendColumn(out, ValueFormat(k), 40);
        AppendColumn(out, DefaultOf(k, empty), 9);
        out += FormsText(k);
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
