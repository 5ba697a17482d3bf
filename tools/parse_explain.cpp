// SPDX-License-Identifier: MIT
#include "parse_explain.hpp"

#include <cstring>

#include "escape.hpp"
#include "flag_names.hpp"
#include "letters.hpp"

namespace kestrova::cli {
namespace {

// Turns the line notes of a watched parse into sentences for the reader. Message picks the full
// sentence by the note's reason and ShortReason a brief one; both draw on helpers that find the
// note's key row, record field and flag names. Values come from the note, the watch and the
// finished record. Message also remembers whether it has already explained a missing Model line or
// a device with 0 channels, so it has to be called in the order in which the sentences are shown:
// the long wording comes out once and a short one after that.
std::string Count(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The row must be a valid index, since a negative one would turn into a huge size_t here. Message
// therefore calls this only under reasons that concern a key of the table.
const SysInfoKey& KeyRow(const LineNote& n) {
    return SysInfoKeyTable[static_cast<size_t>(n.row)];
}

// "Location, Preset, PTZEnabled": the keys that name a channel.
std::string PerChannelKeys() {
    std::string keys;
    for (const SysInfoKey& k : SysInfoKeyTable) {
        // Each match kind other than Exact counts as per-channel, so a new kind would join the
        // list without a change here.
        if (k.MatchKind == KeyMatchKind::Exact) continue;
        if (!keys.empty()) keys += ", ";
        keys += k.Name;
    }
    return keys;
}

// A row without a record field gives an empty span, so loops over the result find no names and
// need no test of their own.
std::span<const FlagName> FlagTableOfRow(const LineNote& n) {
    const int field = FieldOfRow(n.row);
    return field < 0 ? std::span<const FlagName>{}
                     : FlagTableOf(kSysInfoFields[static_cast<size_t>(field)].kind);
}

std::string NameList(std::span<const FlagName> table) {
    std::string s;
    for (const FlagName& f : table) {
        if (!s.empty()) s += ", ";
        s += f.Name;
    }
    return s;
}

// The table name that token is when letter case is set aside.
const char* NameInOtherCase(std::string_view token, std::span<const FlagName> table) {
    // The pointer returned is the table's own name, and null tells FlagNames that it has no
    // spelling to suggest.
    for (const FlagName& f : table) {
        if (SameIgnoringCase(token, f.Name)) return f.Name;
    }
    return nullptr;
}

}  // namespace

// Names the record field of n, with one index for each dimension it has: the channel first, then
// the preset. A field with a single element gets no index, and a row without a field gives an
// empty label.
std::string Explainer::FieldLabel(const LineNote& n) const {
    const int field = FieldOfRow(n.row);
    if (field < 0) return {};
    const RecordField& f = kSysInfoFields[static_cast<size_t>(field)];
    std::string label(f.name);
    if (f.count > 1) AppendIndex(label, n.channel);
    if (f.slots > 1) AppendIndex(label, n.preset);
    return label;
}

// Model as the Model line of n left it; the record's, when the watch kept
// no note of that line.
std::string_view Explainer::ModelAfter(const LineNote& n) const {
    const char* after = watch_.ModelAfter(n.model_line);
    // The fallback bounds the length by the size of the array, so it does not count on a
    // terminator inside it.
    return after != nullptr ? std::string_view(after)
                            : std::string_view(record_.Model,
                                               BoundedLength(record_.Model, sizeof record_.Model));
}

// What the model's channel digit makes of the channel count.
std::string Explainer::Channels(const LineNote& n, std::string_view model) const {
    std::string s;
    const std::string devices = Count(n.channels, "channel", "channels");
    const std::string digit = "its " + ChannelDigitPlace() + " character, ";
    // This test also guards the character access in the branches below. If the offset were 5, a
    // model of 5 characters would end just before the digit, and the sentence would speak of fewer
    // than 6.
    if (model.size() <= kChannelDigitOffset) {
        s = "a model of fewer than " + std::to_string(kChannelDigitOffset + 1) +
            " characters gives the device 1 channel";
    } else if (HexDigitValue(model[kChannelDigitOffset]) >= 0) {
        // The count comes from the note and is not worked out again from the digit, so the
        // sentence reports what was recorded for this line.
        s = digit + Quoted(model.substr(kChannelDigitOffset, 1)) + ", gives the device " + devices;
    } else {
        s = digit + Quoted(model.substr(kChannelDigitOffset, 1)) +
            ", is no hex digit, so the device has 1 channel";
    }
    // When this line belongs to a Model line other than the last, the count just described is not
    // the final one.
    if (n.model_line != watch_.model_lines()) s += "; a later Model line decides the count";
    return s;
}

// Tells what the field still holds after a line that did not change it, in the form that suits its
// kind: names for a mask, a version, or a plain number. The field index is used unchecked, so n
// must belong to a row that has a record field.
std::string Explainer::Stays(const LineNote& n) const {
    const std::string label = FieldLabel(n);
    const int field = FieldOfRow(n.row);
    const FieldKind kind = kSysInfoFields[static_cast<size_t>(field)].kind;
    std::string s = "; " + label + " stays ";
    if (IsMask(kind)) {
        AppendMaskText(s, n.after, FlagTableOf(kind));
    } else if (kind == FieldKind::Version && n.after >= 0) {
        // A version an earlier line gave; the default, -1, has no such form.
        s += VersionText(n.after) + " (" + std::to_string(n.after) + ")";
    } else {
        s += std::to_string(n.after);
    }
    return s;
}

// The names of a flag list that the library does not know, each handed to
// the store alone as the parse would read it.
std::string Explainer::FlagNames(const LineNote& n, bool* any_known) const {
    const std::span<const FlagName> table = FlagTableOfRow(n);
    std::string unknown;
    std::string_view value = Value(n);
    *any_known = false;
    // One record for all the tokens: a store only sets bits, and whether a
    // token names one does not depend on those set before it.
    SysInfo scratch{};
    // Walks the list comma by comma. Without a further comma, substr takes all that is left, and
    // the loop ends only after that last token has been handled. "A,,B" gives three tokens, of
    // which the empty middle one is passed over.
    for (;;) {
        const size_t comma = value.find(',');
        const std::string_view token = TrimBlanks(value.substr(0, comma));
        if (!token.empty()) {
            // Only names_matched is of interest and the stored bits are dropped. Asking the store
            // itself keeps the answer in step with the parse, which a comparison of names made
            // here might not.
            const StoreReport r = StoreSysInfoValue(n.row, token, 0, 0, &scratch);
            if (r.names_matched != 0) {
                *any_known = true;
            } else {
                if (!unknown.empty()) unknown += ", ";
                AppendPrintable(unknown, token);
                // A name in the wrong case is the more helpful hint, so it is tried first; the
                // length is mentioned only when no such name exists.
                if (const char* other = NameInOtherCase(token, table); other != nullptr) {
                    unknown += " (did you mean ";
                    unknown += other;
                    unknown += "? names are case-sensitive)";
                } else if (token.size() > kMaxFlagTokenLength) {
                    unknown += " (longer than any name)";
                }
            }
        }
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return unknown;
}

// Words the reasons that are clearer with the line's own value or separator in them; the others
// fall back to ReasonCode.
std::string Explainer::ShortReason(const LineNote& n) const {
    switch (n.reason) {
        case Reason::NotANumber:
            return Quoted(Value(n)) + " is not a number";
        case Reason::NotAVersion:
            return Quoted(Value(n)) + " is not a version: a version is up to " +
                   std::to_string(kMaxVersionLength) + " digits, such as 0102";
        case Reason::NoKnownName:
            return "no name of " + Quoted(Value(n)) + " is known";
        case Reason::FlagSeparator:
            // The separator is a single char with no terminator after it, so it is passed as a
            // view of length 1 into the note.
            return "names separated by " + Quoted(std::string_view(&n.separator, 1)) +
                   ", not by commas";
        case Reason::ModelTooLong:
            return "a model of " + std::to_string(n.value_length) + " characters";
        default:
            return ReasonCode(n.reason);
    }
}

std::string Explainer::Message(const LineNote& n) {
    const std::string key(Key(n));
    const std::string label = FieldLabel(n);
    switch (n.reason) {
        case Reason::Model:
        case Reason::ModelLongCode:
        case Reason::UnknownModel: {
            // A text may have several Model lines, so this takes the model as this one left it;
            // the record would show the last one's.
            const std::string_view model = ModelAfter(n);
            // long_code is a table index only under this reason, so the lookup stays behind this
            // test.
            if (n.reason == Reason::ModelLongCode) {
                const ModelPrefix& p = ModelPrefixTable[static_cast<size_t>(n.long_code)];
                return "the long code " + Quoted(p.LongPrefix) + " stands for the model " +
                       p.ShortModel + ", so Model is " + Quoted(model) + "; " + Channels(n, model);
            }
            if (n.reason == Reason::UnknownModel) {
                return "Model is " + Quoted(model) +
                       ", a model that no table of this library knows, so the channel count is "
                       "read from the model itself: " +
                       Channels(n, model);
            }
            return "Model is " + Quoted(model) + "; " + Channels(n, model);
        }
        case Reason::ModelTooLong: {
            // The line was refused, so this is what an earlier Model line stored, or empty when
            // there was none.
            const std::string_view model = ModelAfter(n);
            return "the model has " + std::to_string(n.value_length) +
                   " characters and begins with no long code; only a model that begins with one "
                   "may have more than " +
                   std::to_string(kMaxModelLength) + ", so Model " +
                   (model.empty() ? std::string("stays empty") : "keeps " + Quoted(model)) +
                   ", and the device has " + Count(n.channels, "channel", "channels");
        }
        case Reason::Stored:
        case Reason::TextCut:
        case Reason::UnknownNames:
        case Reason::EmptyList: {
            const SysInfoKey& k = KeyRow(n);
            const std::span<const FlagName> table = FlagTableOfRow(n);
            std::string s;
            // Lines that were taken share these reasons whatever they hold, so the key's value
            // type chooses the wording and the reason only adds to it.
            switch (k.ValueType) {
                case ValueType::Text: {
                    const size_t limit = static_cast<size_t>(k.MaxLength);
                    const std::string_view v = Value(n);
                    if (v.empty()) return label + " is empty";
                    s = label + " is " + Quoted(v.substr(0, limit));
                    // substr has already cut the shown value to the limit; this adds how much was
                    // lost. With a limit of 4, "abcdef" is shown as "abcd", the first 4 of 6
                    // bytes.
                    if (v.size() > limit) {
                        s += ", the first " + std::to_string(limit) + " of the value's " +
                             std::to_string(v.size()) + " bytes";
                    }
                    return s;
                }
                case ValueType::Version:
                    return label + " is " + VersionText(n.after) + " (" + std::to_string(n.after) +
                           ")";
                case ValueType::FlagList: {
                    // An empty list leaves the field alone, so the sentence tells what it keeps
                    // and not what it is now.
                    if (n.reason == Reason::EmptyList) {
                        return "the list names nothing" + Stays(n);
                    }
                    s = label + " is now ";
                    AppendMaskText(s, n.after, table);
                    if (n.reason == Reason::UnknownNames) {
                        bool known = false;
                        s += "; unknown " + std::string(FlagKindName(k.Name)) +
                             " names: " + FlagNames(n, &known);
                    }
                    return s;
                }
                default: {
                    s = label + " is " + std::to_string(n.after);
                    // Leading zeros are dropped so that the comparison below tells a capped number
                    // from one that really is the maximum. "2147483648" gets the remark, while
                    // "002147483647" does not. One digit is always left, so "000" becomes "0".
                    std::string_view digits = Value(n);
                    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
                    if (n.after == INT32_MAX && digits != "2147483647") {
                        s += ", the largest number a field holds";
                    }
                    return s;
                }
            }
        }
        case Reason::NotANumber: {
            const std::string_view v = Value(n);
            // position is the offset of the offending character in the value: for "12a" it is 2
            // and the sentence quotes "a". It must not lie beyond the value's end, where substr
            // would throw.
            return Quoted(v) + " is not a number: " + Quoted(v.substr(n.position, 1)) +
                   " is no digit 0 to 9, and a number is digits alone, with no sign, point or "
                   "blank" +
                   Stays(n);
        }
        case Reason::NotAVersion: {
            const std::string_view v = Value(n);
            std::string s = Quoted(v) + " is not a version: a version is up to " +
                            std::to_string(kMaxVersionLength) +
                            " digits, two of the major number and two of the minor";
            const size_t point = v.find('.');
            // Accepts just one or two digits, a point, and one or two digits, as in "1.2" or
            // "10.03". Values such as ".5", "1.", "1.234" and "1.2.3" fail and get the general
            // example. The npos test comes first because the lengths that follow are computed from
            // point.
            if (point != std::string_view::npos && point >= 1 && point <= 2 &&
                v.size() - point - 1 >= 1 && v.size() - point - 1 <= 2 &&
                v.find_first_not_of("0123456789.") == std::string_view::npos &&
                v.find('.', point + 1) == std::string_view::npos) {
                // Each part is padded to two digits before they are joined: "1.2" becomes "01" and
                // "02", written 0102, and "10.3" becomes 1003.
                std::string major(v.substr(0, point));
                std::string minor(v.substr(point + 1));
                if (major.size() < 2) major.insert(0, "0");
                if (minor.size() < 2) minor.insert(0, "0");
                // The value itself is the example.
                s += ", so " + std::string(v) + " is written " + major + minor;
            } else {
                s += ", such as 0102 for 1.2";
            }
            return s + Stays(n);
        }
        case Reason::NoKnownName:
        case Reason::FlagSeparator: {
            const SysInfoKey& k = KeyRow(n);
            const std::span<const FlagName> table = FlagTableOfRow(n);
            if (n.reason == Reason::FlagSeparator) {
                // The correction is the reader's own list with only the separator exchanged: with
                // ";" as the separator, "A;B" is shown as "A,B".
                std::string fixed(Value(n));
                for (char& c : fixed) {
                    if (c == n.separator) c = ',';
                }
                return "the names are separated by " + Quoted(std::string_view(&n.separator, 1)) +
                       ", but a flag list is separated by commas: " + Printable(fixed) +
                       " would be taken" + Stays(n);
            }
            bool known = false;
            // The article is chosen by the first letter of the kind's name, and only a lower-case
            // "a" gets "an".
            const std::string kind = FlagKindName(k.Name);
            return "no name of the list is " + std::string(kind[0] == 'a' ? "an " : "a ") + kind +
                   " name that this library knows: " + FlagNames(n, &known) + "; the names are " +
                   NameList(table) + Stays(n);
        }
        case Reason::LineTooLong:
            // A line of exactly the limit is still read, so the first length to be skipped is one
            // more.
            return "the line has " + std::to_string(n.length) + " characters; a line of " +
                   std::to_string(kMaxSysInfoLineLength + 1) +
                   " characters or more is skipped whole, whatever it holds";
        case Reason::NoEqualsSign:
            return "the line has no equals sign; a setting is a key, an equals sign and a value";
        case Reason::BlankValue:
            return "the value is blanks alone, so the line is skipped; with nothing at all after "
                   "the equals sign it would be taken, as an empty value";
        case Reason::EmptyKey:
            return "the key is empty: nothing but blanks stands before the equals sign";
        case Reason::KeyTooLong:
            return "the key has " + std::to_string(n.key_length) +
                   " characters; no key has more than " + std::to_string(kMaxSysInfoKeyLength);
        case Reason::ByteOrderMark:
            // The three bytes of the mark are part of the key as it was read, and substr(3) gives
            // the key without them. This relies on the reason being set only for a key that starts
            // with the mark, since substr throws on a shorter one.
            return "the text begins with " + std::string(kByteOrderMarkWords) + ": it reads " +
                   Quoted(key) + ", not " + Quoted(key.substr(3)) +
                   "; save the text without the mark";
        case Reason::KeyCase: {
            // The suggestion puts the table's spelling in front and keeps whatever followed it, so
            // "location3" becomes "Location3" when the name is "Location". The key must be at
            // least as long as the name.
            const std::string_view name = KeyRow(n).Name;
            return "no key is " + Quoted(key) + ": did you mean " +
                   Quoted(std::string(name) + key.substr(name.size())) +
                   "? keys are case-sensitive";
        }
        case Reason::KeySuffix: {
            const std::string_view name = KeyRow(n).Name;
            return Quoted(key) + " is not " + Quoted(name) + ": the key " + std::string(name) +
                   " takes nothing after its name";
        }
        case Reason::NoModelLine:
            if (!said_no_model_line_) {
                said_no_model_line_ = true;
                // A Model line behind a byte-order mark has the same effect as none at all, but
                // the reader can see that line in the text, so the sentence says why it does not
                // count.
                return std::string(watch_.model_behind_mark()
                                       ? "the text has no Model line that the parser reads "
                                         "(the byte-order mark hides line 1's)"
                                       : "the text has no Model line") +
                       ", so the device counts as 0 channels and every per-channel key (" +
                       PerChannelKeys() + ") is skipped";
            }
            return "with no Model line the device counts as 0 channels, so no per-channel key is "
                   "taken";
        case Reason::NoChannels:
            // This flag is separate from the one for a missing Model line, because the two reasons
            // explain different causes and each needs its long wording once.
            if (!said_no_channels_) {
                said_no_channels_ = true;
                return "the model " +
                       Quoted({record_.Model, BoundedLength(record_.Model, sizeof record_.Model)}) +
                       " has \"0\" as its " + ChannelDigitPlace() +
                       " character, so the device has 0 channels and no per-channel key (" +
                       PerChannelKeys() + ") is taken";
            }
            return "the device has 0 channels, so no per-channel key is taken";
        case Reason::SingleChannelForm: {
            const std::string name = KeyRow(n).Name;
            // A plain per-channel key has only one form on such a device, its bare name. The keys
            // that go on from here also carry a preset digit and need an example.
            if (KeyRow(n).MatchKind == KeyMatchKind::PerChannel) {
                return "this device has 1 channel, so only " + Quoted(name) +
                       ", with no channel number, is taken";
            }
            // Preset1-3 on a single channel means preset 3.
            std::string example = name + "0";
            // What follows the name shows whether the multi-channel form was used. "Preset1-3"
            // leaves "1-3", three characters with "-" in the middle and a digit last, so the
            // example is "Preset3"; anything else keeps "Preset0".
            const std::string_view rest = std::string_view(key).substr(name.size());
            if (rest.size() == 3 && rest[1] == '-' && DecimalDigitValue(rest[2]) >= 0) {
                example = name + rest[2];
            }
            return "this device has 1 channel, so a preset key is " + Quoted(name) +
                   " and one preset digit, " + PresetDigits() +
                   ", with no channel number, such as " + Quoted(example);
        }
        case Reason::MultiChannelForm: {
            const std::string name = KeyRow(n).Name;
            const std::string devices =
                "this device has " + Count(n.channels, "channel", "channels");
            const std::string_view rest = std::string_view(key).substr(name.size());
            // Channel digits count from 0, which is why the example for the first channel ends in
            // "0".
            if (KeyRow(n).MatchKind == KeyMatchKind::PerChannel) {
                return devices + ", so " + Quoted(name) + " takes one channel digit, " +
                       ChannelDigits() + ", such as " + Quoted(name + "0") +
                       " for the first channel";
            }
            // A single digit after the name is how a device with 1 channel writes a preset, so it
            // is read as the preset and channel 0 is put before it: "Preset5" leads to
            // "Preset0-5". Any other form gets the fixed example below.
            if (rest.size() == 1 && DecimalDigitValue(rest[0]) >= 0) {
                return devices + ", so a preset key is " + Quoted(name) + ", a channel digit " +
                       ChannelDigits() + ", \"-\" and a preset digit " + PresetDigits() + ": " +
                       Quoted(name + "0-" + rest[0]) + " is preset " + rest[0] +
                       " of the first channel";
            }
            return devices + ", so a preset key is " + Quoted(name) + ", a channel digit " +
                   ChannelDigits() + ", \"-\" and one preset digit " + PresetDigits() +
                   ", such as " + Quoted(name + "0-3");
        }
        case Reason::UnknownKey:
            return "no key that the library reads is " + Quoted(key) + "; the line has no effect";
    }
    // Each case above returns by itself, so the empty string is given only for a reason that has
    // no case.
    return {};
}

}  // namespace kestrova::cli
