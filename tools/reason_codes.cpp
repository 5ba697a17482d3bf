// SPDX-License-Identifier: MIT
// The outcome and reason of a line as --json --explain names them: stable
// codes, which the man page lists.
#include <iterator>

#include "inputs.hpp"
#include "map_explainer.hpp"
#include "parse_explain.hpp"

namespace kestrova::cli {

// Turns the enums for outcomes, reasons, read failures and map decisions into fixed strings for
// the output. The first three go through switches, where a value without a case falls to the
// return at the end; map reasons come from a table indexed by the enum's value, whose order is
// checked when compiling. An outcome of None reads "default", since no line set the field. The
// results are constant strings that the caller must not free.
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

// A reason without a case here yields an empty code, so a new Reason needs its own case. The
// switch has no default label, which lets a compiler that warns about missing enumerators point it
// out.
const char* ReasonCode(Reason r) {
    switch (r) {
        case Reason::Model:
            return "model";
        case Reason::ModelLongCode:
            return "model-long-code";
        case Reason::UnknownModel:
            return "unknown-model";
        case Reason::Stored:
            return "stored";
        case Reason::TextCut:
            return "text-cut";
        case Reason::UnknownNames:
            return "unknown-names";
        case Reason::EmptyList:
            return "empty-list";
        case Reason::ModelTooLong:
            return "model-too-long";
        case Reason::NotANumber:
            return "not-a-number";
        case Reason::NotAVersion:
            return "not-a-version";
        case Reason::NoKnownName:
            return "no-known-name";
        case Reason::FlagSeparator:
            return "flag-separator";
        case Reason::LineTooLong:
            return "line-too-long";
        case Reason::NoEqualsSign:
            return "no-equals-sign";
        case Reason::BlankValue:
            return "blank-value";
        case Reason::EmptyKey:
            return "empty-key";
        case Reason::KeyTooLong:
            return "key-too-long";
        case Reason::ByteOrderMark:
            return "byte-order-mark";
        case Reason::KeyCase:
            return "key-case";
        case Reason::KeySuffix:
            return "key-suffix";
        case Reason::NoModelLine:
            return "no-model-line";
        case Reason::NoChannels:
            return "no-channels";
        case Reason::SingleChannelForm:
            return "single-channel-form";
        case Reason::MultiChannelForm:
            return "multi-channel-form";
        case Reason::UnknownKey:
            return "unknown-key";
    }
    return "";
}

// The code of an input that gave no result, in its "error" object.
const char* ReadStatusCode(ReadStatus status) {
    switch (status) {
        // Both failures share one code, so a reader of the JSON cannot tell them apart by it.
        case ReadStatus::CannotOpen:
        case ReadStatus::CannotRead:
            return "cannot-read";
        case ReadStatus::TooLarge:
            return "too-large";
        // Ok has no code, as an input that was read has no error to name.
        case ReadStatus::Ok:
            break;
    }
    return "";
}

// What decided the mapping of an identification string, in map --json.
namespace {
// Each row holds the reason, its code and a sentence for people. MapReasonCode uses the enum's
// value as the index, so a row's place matters.
constexpr MapReasonRow kMapReasonRows[] = {
    {MapReason::FriendlyName, "friendly-name", "supported: it begins with a friendly name"},
    {MapReason::LongCode, "long-code",
     "supported: it begins with a long code, which stands for a friendly name"},
    {MapReason::Blanks, "blanks", "not supported: it is, without the blanks around it"},
    {MapReason::LetterCase, "letter-case", "not supported: it is, in upper case"},
    {MapReason::BlanksAndCase, "blanks-and-case",
     "not supported: it is, without the blanks around it and in upper case"},
    {MapReason::LongCodeTooShort, "long-code-too-short",
     "not supported: a long code begins it, without enough characters after it"},
    {MapReason::TooShort, "too-short",
     "not supported: shorter than a friendly name and the device's characters after it"},
    {MapReason::NoFriendlyName, "no-friendly-name",
     "not supported: no friendly name and no long code begins it"},
};
// Row i must hold the enumerator of value i, and the table must end with NoFriendlyName: its value
// is 7, so 8 rows are expected. If another enumerator becomes the last, it has to take that one's
// place in the size test.
constexpr bool MapReasonsInOrder() {
    for (size_t i = 0; i < std::size(kMapReasonRows); ++i) {
        if (kMapReasonRows[i].reason != static_cast<MapReason>(i)) return false;
    }
    return std::size(kMapReasonRows) == static_cast<size_t>(MapReason::NoFriendlyName) + 1;
}
static_assert(MapReasonsInOrder(), "one row for each MapReason, in the enum's order");
}  // namespace

// The span covers a constant array that lives as long as the program, so it may be kept.
std::span<const MapReasonRow> MapReasons() {
    return kMapReasonRows;
}

// The index is not checked, so the reason must be one of the enumerators; the assertion above
// makes the row found the right one.
const char* MapReasonCode(MapReason reason) {
    return kMapReasonRows[static_cast<size_t>(reason)].code;
}

}  // namespace kestrova::cli
