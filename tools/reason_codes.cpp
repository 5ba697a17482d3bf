// SPDX-License-Identifier: MIT
// The outcome and reason of a line as --json --explain names them: stable
// codes, which the man page lists.
#include "parse_explain.hpp"

namespace kestrova::cli {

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

}  // namespace kestrova::cli
