// SPDX-License-Identifier: MIT
// The outcome and reason of a line as --json --explain names them: stable
// codes, which the man page lists. One table gives each reason its code
// and its meaning; the messages, the JSON and 'kestrova help reasons' all
// read it. The same of the reasons of a mapping.
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "key_words.hpp"
#include "map_explainer.hpp"
#include "parse_explain.hpp"
#include "part.hpp"

namespace kestrova::explain {
namespace {

// A meaning names the rules' limits by their constants: {line}, {key},
// {model} and {version} stand for lengths, {digit} for the place of the
// channel digit ("4th"), and {mark} for what a byte-order mark does;
// ReasonMeaning puts them in.
constexpr std::array kReasons{
    ReasonRow{Reason::Model, "model",
              "taken: the Model line; its {digit} character gives the channel count"},
    ReasonRow{Reason::ModelLongCode, "model-long-code",
              "taken: a model that begins with a long code, which stands for a shorter model"},
    ReasonRow{Reason::UnknownModel, "unknown-model",
              "taken: a model that no table of the library knows"},
    ReasonRow{Reason::Stored, "stored", "taken: the value is in its field as the line has it"},
    ReasonRow{Reason::TextCut, "text-cut",
              "taken, not as sent: a text longer than its field; its first bytes are in the field"},
    ReasonRow{Reason::UnknownNames, "unknown-names",
              "taken, not as sent: a flag list with names that the library does not know, "
              "which are dropped"},
    ReasonRow{Reason::EmptyList, "empty-list", "taken: a flag list that names nothing"},
    ReasonRow{Reason::NumberClamped, "number-clamped",
              "taken, not as sent: a number larger than a field holds, stored as the largest"},
    ReasonRow{Reason::ModelTooLong, "model-too-long",
              "refused: a model of more than {model} characters that begins with no long code"},
    ReasonRow{Reason::NotANumber, "not-a-number",
              "refused: an integer with a character that is no digit 0 to 9"},
    ReasonRow{Reason::NotAVersion, "not-a-version",
              "refused: a version of more than {version} characters or with a character that is no "
              "digit"},
    ReasonRow{Reason::NoKnownName, "no-known-name",
              "refused: a flag list none of whose names the library knows"},
    ReasonRow{Reason::FlagSeparator, "flag-separator",
              "refused: known names parted by something other than commas"},
    ReasonRow{Reason::LineTooLong, "line-too-long", "skipped: a line of {line} characters or more"},
    ReasonRow{Reason::NoEqualsSign, "no-equals-sign",
              "skipped: a line that is not empty and has no equals sign"},
    ReasonRow{Reason::BlankValue, "blank-value", "skipped: a value of blanks alone"},
    ReasonRow{Reason::EmptyKey, "empty-key", "skipped: nothing but blanks before the equals sign"},
    ReasonRow{Reason::KeyTooLong, "key-too-long", "skipped: a key of more than {key} characters"},
    ReasonRow{Reason::ByteOrderMark, "byte-order-mark",
              "skipped, and a warning of the text: it begins with {mark}"},
    ReasonRow{Reason::KeyCase, "key-case",
              "skipped: a key that differs from a known key only in letter case"},
    ReasonRow{Reason::KeySuffix, "key-suffix",
              "skipped: a key that takes no channel digit, with more after its name"},
    ReasonRow{Reason::NoModelLine, "no-model-line",
              "skipped, and a warning of the text: no Model line, so the device counts as 0 "
              "channels and every per-channel key is skipped"},
    ReasonRow{Reason::NoChannels, "no-channels",
              "skipped: a per-channel key on a device whose model gives 0 channels"},
    ReasonRow{Reason::SingleChannelForm, "single-channel-form",
              "skipped: a single-channel device takes the bare per-channel key"},
    ReasonRow{Reason::MultiChannelForm, "multi-channel-form",
              "skipped: a device of several channels takes per-channel keys with a channel digit"},
    ReasonRow{Reason::UnknownKey, "unknown-key",
              "ignored: a key that the library does not read, in any of its forms"},
    ReasonRow{Reason::NulByte, "nul-byte",
              "a warning of the text: a NUL byte ends it, and nothing after it is read"},
    ReasonRow{Reason::EmptyText, "empty-text", "a warning of the text: it holds no line"},
};

// Row n is the reason of value n, so a reason's row is found at once.
constexpr bool RowsInReasonOrder() {
    for (size_t i = 0; i < kReasons.size(); ++i) {
        // KeyCase, for instance, stands in row 19 and so must have the value 19. A row in the
        // wrong place or given twice makes some index differ from its reason and ends the check.
        if (static_cast<size_t>(kReasons[i].reason) != i) return false;
    }
    // The loop sees only the rows that are there, so a table without its last rows would still
    // pass it; the count catches that. EmptyText is taken as the last enumerator, value 27 for 28
    // rows, so a reason added after it must take its place here.
    return kReasons.size() == static_cast<size_t>(Reason::EmptyText) + 1;
}
// RowOf picks a row by position and never looks at the reason in it, so a table out of order would
// pair reasons with the wrong codes at run time; here it stops the build instead.
static_assert(RowsInReasonOrder(), "one row for each reason, in the enumeration's order");

// There is no bounds check: r must be one of the enumerators that the table covers. The reference
// is to a constant that lives as long as the program, so callers may keep it.
const ReasonRow& RowOf(Reason r) {
    return kReasons[static_cast<size_t>(r)];
}

}  // namespace

// The switch has no default label, so a compiler that warns of unhandled enumerators can point
// here when an Outcome is added. None leaves the switch and shares the final return with any value
// that is no enumerator.
const char* OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::Taken:
            return "taken";
        case Outcome::Skipped:
            return "skipped";
        case Outcome::Refused:
            return "refused";
        case Outcome::Ignored:
            return "ignored";
        case Outcome::None:
            break;
    }
    return "default";
}

// The span views the static table, so nothing is copied and it stays valid for the whole run. The
// meanings in it still hold their placeholders.
std::span<const ReasonRow> Reasons() {
    return kReasons;
}

const char* ReasonCode(Reason r) {
    return RowOf(r).code;
}

std::string_view ReasonCodeView(Reason r) {
    // The codes' lengths, counted once, when the program is compiled.
    static constexpr auto kCodes = [] {
        std::array<std::string_view, std::size(kReasons)> codes{};
        // Each row fills the slot of its own reason. Since rows and values match one to one, no
        // slot keeps the empty view it starts with.
        for (const ReasonRow& row : kReasons) codes[static_cast<size_t>(row.reason)] = row.code;
        return codes;
    }();
    // Only an array index is left for run time, with no search for the terminating NUL. The view
    // points into a string literal, so it outlives the call.
    return kCodes[static_cast<size_t>(r)];
}

// Works on a copy of the row's meaning, since the table is constant. For KeyTooLong, {key} is
// found and replaced by kMaxSysInfoKeyLength in digits; a meaning without a placeholder comes back
// unchanged.
std::string ReasonMeaning(Reason r) {
    std::string meaning = RowOf(r).meaning;
    // {line} gets the limit plus one because its sentence says "characters or more" and so names
    // the first length that is skipped: with a limit of 100 it would read 101. {key}, {model} and
    // {version} follow "more than" and get the limit itself. A change of wording in the table must
    // keep to this.
    const std::pair<const char*, std::string> limits[] = {
        {"{line}", std::to_string(kMaxSysInfoLineLength + 1)},
        {"{key}", std::to_string(kMaxSysInfoKeyLength)},
        {"{model}", std::to_string(kMaxModelLength)},
        {"{version}", std::to_string(kMaxVersionLength)},
        {"{digit}", ChannelDigitPlace()},
        {"{mark}", std::string(kByteOrderMarkWords)},
    };
    for (const auto& [name, value] : limits) {
        // Only the first occurrence is replaced, which is enough as long as no meaning holds the
        // same placeholder twice.
        const size_t at = meaning.find(name);
        if (at != std::string::npos) {
            // Both parts are read from meaning, so the joined text is built in full before the
            // assignment replaces it. The length of name includes the braces: for {key}, 5
            // characters are left out.
            meaning = std::string(Part(meaning, 0, at)) + value +
                      std::string(Part(meaning, at + std::strlen(name)));
        }
    }
    return meaning;
}

// What decided the mapping of an identification string, in map --json.
namespace {
// Rows stand in the order of MapReason, because MapReasonCode uses the value as the index. In the
// "not supported: it is, ..." rows, the words after "it is" name the change that would make the
// string supported.
constexpr MapReasonRow kMapReasonRows[] = {
    {MapReason::FriendlyName, "friendly-name", "supported: it begins with a friendly name"},
    {MapReason::LongCode, "long-code",
     "supported: it begins with a long code, which stands for a friendly name"},
    {MapReason::Blanks, "blanks", "not supported: it is, without the blanks around it"},
    {MapReason::LetterCase, "letter-case",
     "not supported: it is, in upper case with its friendly name in the name's own letter case"},
    {MapReason::BlanksAndCase, "blanks-and-case",
     "not supported: it is, without the blanks around it and in upper case with its friendly "
     "name in the name's own letter case"},
    {MapReason::LongCodeTooShort, "long-code-too-short",
     "not supported: a long code begins it, without enough characters after it"},
    {MapReason::TooShort, "too-short",
     "not supported: shorter than a friendly name and the device's characters after it"},
    {MapReason::NoFriendlyName, "no-friendly-name",
     "not supported: no friendly name and no long code begins it"},
};
constexpr bool MapReasonsInOrder() {
    for (size_t i = 0; i < std::size(kMapReasonRows); ++i) {
        if (kMapReasonRows[i].reason != static_cast<MapReason>(i)) return false;
    }
    // Catches rows missing at the end, which the loop cannot notice. NoFriendlyName has to stay
    // the last enumerator, here value 7 for 8 rows, or be replaced here by the new last one.
    return std::size(kMapReasonRows) == static_cast<size_t>(MapReason::NoFriendlyName) + 1;
}
static_assert(MapReasonsInOrder(), "one row for each MapReason, in the enum's order");
}  // namespace

std::span<const MapReasonRow> MapReasons() {
    return kMapReasonRows;
}

// Like RowOf, this trusts the value to be an enumerator and does not check it; the assertion on
// the row order makes the index give the right code.
const char* MapReasonCode(MapReason reason) {
    return kMapReasonRows[static_cast<size_t>(reason)].code;
}

}  // namespace kestrova::explain
