// SPDX-License-Identifier: MIT
#include "parse_explain.hpp"

#include <cstring>

#include "escape.hpp"
#include "flag_names.hpp"
#include "key_words.hpp"
#include "letters.hpp"
#include "part.hpp"

namespace kestrova::explain {
namespace {

// The row is used as an index with no check. A negative row would turn into a huge index through
// the cast, so call this only for a note whose reason ties the line to a key of the table.
const SysInfoKey& KeyRow(const LineNote& n) {
    return SysInfoKeyTable[static_cast<size_t>(n.row)];
}

// "Location, Preset, PTZEnabled": the keys that name a channel.
std::string PerChannelKeys() {
    // Built from the key table on each call, so a key added there turns up in the messages without
    // a second list to maintain.
    std::string keys;
    for (const SysInfoKey& k : SysInfoKeyTable) {
        // Both other kinds pass, the keys with a channel digit and the preset keys, since neither
        // is taken on a device with no channels.
        if (k.MatchKind == KeyMatchKind::Exact) continue;
        if (!keys.empty()) keys += ", ";
        keys += k.Name;
    }
    return keys;
}

// A row with no record field gives a negative field index, which becomes an empty table here
// instead of an index, so callers can loop over the result without a test of their own.
std::span<const FlagName> FlagTableOfRow(const LineNote& n) {
    const int field = FieldOfRow(n.row);
    return field < 0 ? std::span<const FlagName>{}
                     : FlagTableOf(kSysInfoFields[static_cast<size_t>(field)].kind);
}

// Joins the names in table order with ", ". An empty table gives an empty string.
std::string NameList(std::span<const FlagName> table) {
    std::string s;
    for (const FlagName& f : table) {
        if (!s.empty()) s += ", ";
        s += f.Name;
    }
    return s;
}

// The key that key most likely means: a key of the table in one of its
// forms, misspelt by at most EditsAllowed(name) edits, with the key's own
// channel and preset digits; "" for none. Of two forms as near, the one
// that a device of channels takes ("PTZEnable1" is "PTZEnabled1" with 4
// channels, "PTZEnabled" with 1).
std::string NearestKey(std::string_view key, int32_t channels) {
    // Each key of the table is compared with the written key after a possible tail of digits is
    // cut off, and the winner gets that tail back. "Presett1-3" is tried as "Presett1-" with tail
    // "3" and as "Presett" with tail "1-3". The second is one edit from "Preset", which gives
    // "Preset1-3" if one edit is allowed for that name.
    std::string nearest;
    size_t fewest = SIZE_MAX;
    // Whether the best form so far suits the device's channel count. It only breaks ties: a form
    // with fewer edits wins whether it fits or not.
    bool nearest_fits = false;
    for (const SysInfoKey& k : SysInfoKeyTable) {
        const std::string_view name = k.Name;
        // The limit comes from the table's name, not from the key as written, so it is the same
        // for each tail tried with this name.
        const size_t allowed = EditsAllowed(name);
        // The tails that the key's forms take: none, a channel digit, a
        // preset digit, or both with "-" between.
        size_t tails[3] = {0, 0, 0};
        // Counts the tails in use. No kind of key adds more than two, and each tail is added only
        // when the key is long enough for it, so n - tails[t] below can't wrap around.
        size_t count = 0;
        const size_t n = key.size();
        // A preset key has at least its preset digit in each of its forms, so the bare name is no
        // candidate for it.
        if (k.MatchKind != KeyMatchKind::ChannelPreset) tails[count++] = 0;
        // The last character may be a channel digit or part of the name, as hex digits include
        // letters. The whole key therefore stays a candidate next to this one.
        if (k.MatchKind == KeyMatchKind::PerChannel && n >= 1 && HexDigitValue(key[n - 1]) >= 0) {
            tails[count++] = 1;
        }
        if (k.MatchKind == KeyMatchKind::ChannelPreset && n >= 1 &&
            DecimalDigitValue(key[n - 1]) >= 0) {
            tails[count++] = 1;
            // The tail of three is tried as well as the tail of one, not in place of it: which
            // reading is meant shows only in the edits that are left.
            if (n >= 3 && key[n - 2] == '-' && HexDigitValue(key[n - 3]) >= 0) tails[count++] = 3;
        }
        // The form of a device of several channels: a channel digit, and
        // for a preset "-" and the preset digit after it.
        const size_t several = k.MatchKind == KeyMatchKind::ChannelPreset ? 3 : 1;
        for (size_t t = 0; t < count; ++t) {
            const size_t edits = EditsBetween(Part(key, 0, n - tails[t]), name, allowed);
            // A key with an exact name suits any device. For the others, the long tail must go
            // with several channels and the short one with one channel or none.
            const bool fits =
                k.MatchKind == KeyMatchKind::Exact || (tails[t] == several) == (channels > 1);
            // "PTZEnable1" with 4 channels: the whole key is one edit from "PTZEnabled" but does
            // not fit, then "PTZEnable" with tail "1" is also one edit away and does fit, so it
            // replaces the first and gives "PTZEnabled1". With 1 channel the whole key fits at
            // once, and the later tie can't displace it. Between forms equal in both respects, the
            // earlier one in the table stays.
            if (edits <= allowed &&
                (edits < fewest || (edits == fewest && fits && !nearest_fits))) {
                fewest = edits;
                nearest_fits = fits;
                // The name is the table's spelling, while the tail is copied from the key as
                // written.
                nearest = std::string(name) + std::string(Part(key, n - tails[t]));
            }
        }
    }
    return nearest;
}

}  // namespace

std::string Explainer::FieldLabel(const LineNote& n) const {
    std::string label;
    AppendFieldLabel(label, n);
    return label;
}

// Appends nothing for a row without a record field. The channel index is written only for a field
// held per channel and the preset index only for one with several slots, in that order, so a plain
// field is its name alone.
void Explainer::AppendFieldLabel(std::string& out, const LineNote& n) const {
    const int field = FieldOfRow(n.row);
    if (field < 0) return;
    const RecordField& f = kSysInfoFields[static_cast<size_t>(field)];
    out += f.name;
    if (f.count > 1) AppendIndex(out, n.channel);
    if (f.slots > 1) AppendIndex(out, n.preset);
}

// Returns false, with nothing appended, for a flag list and true once a whole sentence is written.
// AppendMessage and TakenMessage both rely on this: after false they write their own sentence to
// the same string, and a half-written one would stay in front of it.
bool Explainer::AppendValueMessage(std::string& out, const LineNote& n) const {
    const SysInfoKey& k = KeyRow(n);
    switch (k.ValueType) {
        case ValueType::Text: {
            // The limit is counted in bytes of the raw value. The cut is made before the text is
            // put in printable form, so escapes do not use up any of it.
            const size_t limit = static_cast<size_t>(k.MaxLength);
            const std::string_view v = Value(n);
            AppendFieldLabel(out, n);
            if (v.empty()) {
                out += " is empty";
                return true;
            }
            out += " is \"";
            AppendPrintable(out, Part(v, 0, limit));
            out += '"';
            // With a limit of 32 and a value of 40 bytes this adds ", the first 32 of the value's
            // 40 bytes". A value of exactly 32 adds nothing.
            if (v.size() > limit) {
                out += ", the first " + std::to_string(limit) + " of the value's " +
                       std::to_string(v.size()) + " bytes";
            }
            return true;
        }
        case ValueType::FlagList:
            return false;
        case ValueType::Version:
            AppendFieldLabel(out, n);
            // Gives the readable version and then the stored number, so that the text can be
            // matched with the record's raw field.
            out += " is " + VersionText(n.after) + " (" + std::to_string(n.after) + ")";
            return true;
        default:
            AppendFieldLabel(out, n);
            out += " is ";
            out += std::to_string(n.after);
            return true;
    }
}

// Model as the Model line of n left it: the watch tells each line as the
// key pass reaches it, and the record's field notes after the pass, when
// the last Model line's is the one that matters.
std::string_view Explainer::ModelAfter(const LineNote&) const {
    return watch_.ModelNow();
}

// For a Model line that is not the last: the line that decides the count.
std::string Explainer::Decides(const LineNote& n) const {
    // model_line is the line's place among the Model lines. Of three, the note with 3 adds
    // nothing, while those with 1 and 2 point to the line that overrides them.
    if (n.model_line == watch_.model_lines()) return {};
    return "; line " + std::to_string(watch_.DecidingModelLine()) +
           ", the last Model line, decides the count: the device has " +
           Counted(static_cast<size_t>(watch_.channel_count()), "channel", "channels");
}

// Returns the friendly name that begins the record's model when the model's channel digit is zero,
// and an empty string otherwise. SkippedMessage uses the empty result to choose its plainer
// sentence.
std::string Explainer::ZeroChannelName() const {
    const std::string_view model(record_.Model, BoundedLength(record_.Model, sizeof record_.Model));
    // With no Model line the zero count has another cause, so no name is looked up. The length
    // test must come before the digit test, which would otherwise read past the end of a short
    // model.
    if (watch_.model_lines() == 0 || model.size() <= kChannelDigitOffset ||
        HexDigitValue(model[kChannelDigitOffset]) != 0) {
        return {};
    }
    // The row found may be a name that only begins the model, so the result can be shorter than
    // record_.Model.
    const int row = FindFriendlyRow(ActiveCodePage(), record_.Model);
    return row == kNoRow ? std::string() : FriendlyNameTable[static_cast<size_t>(row)].FriendlyName;
}

// Repeats the lookup by friendly name and sets the family's camera count against the zero channels
// read from the model. An empty result makes ZeroChannelSentence leave its last clause out.
std::string Explainer::ZeroChannelFamily() const {
    const std::string name = ZeroChannelName();
    ServerParam param{};
    const ParamDecision found = FindParamByFriendlyName(ActiveCodePage(), name.c_str(), &param);
    // friendly_row and param are read only after this test, so a failed lookup is never used as an
    // index.
    if (found.status != KESTROVA_STATUS_OK) return {};
    return "'kestrova params --name " + name + "' gives its family " +
           FriendlyNameTable[static_cast<size_t>(found.friendly_row)].FamilyName + " " +
           Counted(static_cast<size_t>(param.CameraNumber), "camera", "cameras");
}

// Takes for granted that ZeroChannelName is not empty, which SkippedMessage tests before it calls.
// Without a name the sentence would claim a friendly name that it can't show.
std::string Explainer::ZeroChannelSentence() const {
    // A model may be a friendly name followed by more, as "KD4066-R2".
    const std::string_view model(record_.Model, BoundedLength(record_.Model, sizeof record_.Model));
    const std::string name = ZeroChannelName();
    // A model equal to the name reads "is one of", while "KD4066-R2" reads "begins with KD4066,
    // one of", so the text does not call the whole model a friendly name.
    std::string s = "the model " + Quoted(model) +
                    (model == name ? std::string(" is") : " begins with " + name + ",") +
                    " one of this library's friendly names, and it is read with no channels: "
                    "its " +
                    ChannelDigitPlace() + " character is \"0\", so no per-channel key (" +
                    PerChannelKeys() + ") is taken";
    if (const std::string family = ZeroChannelFamily(); !family.empty()) {
        s += ", although " + family;
    }
    return s;
}

// What the model's channel digit makes of the channel count.
std::string Explainer::Channels(const LineNote& n, std::string_view model) const {
    // The wording follows the model's text, but the count in the hex digit case is the note's own.
    // Too short a model and a digit that is not hex both fall back to 1 channel, unlike the digit
    // "0", which gives none.
    std::string s;
    const std::string devices = Counted(n.channels, "channel", "channels");
    const std::string digit = "its " + ChannelDigitPlace() + " character, ";
    // The offset counts from zero, so a model must have one more character than the offset for the
    // digit to exist. This is also why the message adds 1.
    if (model.size() <= kChannelDigitOffset) {
        s = "a model of fewer than " + std::to_string(kChannelDigitOffset + 1) +
            " characters gives the device 1 channel";
    } else if (HexDigitValue(model[kChannelDigitOffset]) >= 0) {
        s = digit + Quoted(Part(model, kChannelDigitOffset, 1)) + ", gives the device " + devices;
    } else {
        s = digit + Quoted(Part(model, kChannelDigitOffset, 1)) +
            ", is no hex digit, so the device has 1 channel";
    }
    // Empty for the last Model line. For an earlier one it says that a later line has the final
    // word on the count just given.
    return s + Decides(n);
}

// Ends the sentence of a refused line with the value that the field still holds, taken from
// n.after. The field index is not tested here, so the note's row must belong to a record field.
std::string Explainer::Stays(const LineNote& n) const {
    const std::string label = FieldLabel(n);
    const int field = FieldOfRow(n.row);
    const FieldKind kind = kSysInfoFields[static_cast<size_t>(field)].kind;
    std::string s = "; " + label + " stays ";
    // A mask is shown by its flag names, as a bare number would tell the reader nothing about
    // which flags remain set.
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
std::string Explainer::FlagNames(const LineNote& n) const {
    const std::span<const FlagName> table = FlagTableOfRow(n);
    std::string unknown;
    // One record for all the tokens: a store only sets bits, and whether a
    // token names one does not depend on those set before it.
    SysInfo scratch{};
    ForEachPiece(Value(n), ',', [&](std::string_view piece) {
        const std::string_view token = TrimBlanks(piece);
        // Empty pieces, as in "a,,b" or after a last comma, name nothing and are not reported as
        // unknown.
        if (token.empty()) return false;
        // The token goes through the store itself instead of a comparison with the table, so this
        // list can't disagree with what the parse accepted. The channel and preset of 0 only pick
        // a place in the scratch record.
        if (StoreSysInfoValue(n.row, token, 0, 0, &scratch).names_matched != 0) return false;
        if (!unknown.empty()) unknown += ", ";
        AppendPrintable(unknown, token);
        bool same_letters = false;
        // A near name gets a hint, and the case-sensitive wording is kept for a token that differs
        // in letter case alone. The length remark is added only when no near name was found.
        if (const char* near = NearestFlagName(token, table, &same_letters); near != nullptr) {
            unknown += " (did you mean ";
            unknown += near;
            unknown += same_letters ? "? names are case-sensitive)" : "?)";
        } else if (token.size() > kMaxFlagTokenLength) {
            unknown += " (longer than any name)";
        }
        return false;
    });
    return unknown;
}

// What comes back depends on the reason: a corrected key for KeyCase and UnknownKey, a corrected
// value for the flag list reasons, and an empty string for the others. A caller must know which of
// the two it is putting in place.
std::string Explainer::Suggestion(const LineNote& n) const {
    switch (n.reason) {
        case Reason::KeyCase: {
            const std::string_view name = KeyRow(n).Name;
            // The table's spelling replaces as many characters as the name has, and what follows
            // is kept: "ptzenabled2" becomes "PTZEnabled2".
            return std::string(name) + std::string(Part(Key(n), name.size()));
        }
        case Reason::UnknownKey:
            // A line's message and its JSON object both ask for it: the
            // search, the dearest part of a line's explanation, runs once.
            if (!nearest_known_ || nearest_offset_ != n.offset) {
                nearest_ = NearestKey(Key(n), watch_.channel_count());
                nearest_offset_ = n.offset;
                nearest_known_ = true;
            }
            return nearest_;
        case Reason::FlagSeparator: {
            // Only the separator changes. Blanks around the names stay, and the parse of a list
            // trims them.
            std::string fixed(Value(n));
            for (char& c : fixed) {
                if (c == n.separator) c = ',';
            }
            return fixed;
        }
        case Reason::UnknownNames:
        case Reason::NoKnownName: {
            // Each misspelt name put right, every other token as it stands.
            const std::span<const FlagName> table = FlagTableOfRow(n);
            std::string fixed;
            bool any = false;
            SysInfo scratch{};
            ForEachPiece(Value(n), ',', [&](std::string_view piece) {
                const std::string_view token = TrimBlanks(piece);
                if (token.empty()) return false;
                // A token that the store knows is never replaced, even if another name is close to
                // it.
                const char* near =
                    StoreSysInfoValue(n.row, token, 0, 0, &scratch).names_matched != 0
                        ? nullptr
                        : NearestFlagName(token, table);
                if (!fixed.empty()) fixed += ',';
                // An unknown token with no near name is kept as written, so the suggested list may
                // still hold names that are not known.
                fixed += near != nullptr ? std::string_view(near) : token;
                any = any || near != nullptr;
                return false;
            });
            // If no name was put right, the result would be the same list again, so no suggestion
            // is made.
            return any ? fixed : std::string();
        }
        default:
            return {};
    }
}

// The views point to string literals and stay valid for as long as the program runs. An empty view
// tells AppendMessage that the reason has no fixed sentence.
std::string_view Explainer::FixedMessage(const LineNote& n) const {
    switch (n.reason) {
        case Reason::NoEqualsSign:
            return "the line has no equals sign; a setting is a key, an equals sign and a value";
        case Reason::EmptyKey:
            return "the key is empty: nothing but blanks stands before the equals sign";
        case Reason::BlankValue:
            return "the value is blanks alone, so the line is skipped; with nothing at all after "
                   "the equals sign it would be taken, as an empty value";
        default:
            return {};
    }
}

// Tries the cheapest way first: a fixed sentence, then a stored value written straight to out,
// then a built string. Each way writes the whole message, so just one of them may append.
void Explainer::AppendMessage(std::string& out, const LineNote& n) {
    // The sentences that do not depend on the line, as most of a long
    // text's lines have, are written with no string built for them.
    const std::string_view fixed = FixedMessage(n);
    if (!fixed.empty()) {
        out += fixed;
        return;
    }
    // Nor is one built for a value stored, the sentence of most others.
    if ((n.reason == Reason::Stored || n.reason == Reason::TextCut) && AppendValueMessage(out, n)) {
        return;
    }
    out += BuildMessage(n);
}

std::string Explainer::Message(const LineNote& n) {
    std::string s;
    AppendMessage(s, n);
    return s;
}

// Gives a phrase for use beside other text, not a sentence, and falls back to the reason's code.
// It leaves the said_ flags alone, so unlike Message it gives the same text each time for the same
// note.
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
            // The separator is a single char with no terminator after it, so the view is given its
            // length of 1.
            return "names separated by " + Quoted(std::string_view(&n.separator, 1)) +
                   ", not by commas";
        case Reason::ModelTooLong:
            return "a model of " + std::to_string(n.value_length) + " characters";
        case Reason::NumberClamped:
            return "clamped, the line has " + Printable(Value(n));
        case Reason::TextCut:
            return "cut to " + std::to_string(KeyRow(n).MaxLength) + " of its " +
                   std::to_string(n.value_length) + " bytes";
        case Reason::UnknownNames:
            return "unknown names dropped: " + FlagNames(n);
        default:
            return ReasonCode(n.reason);
    }
}

// The sentence of a line, by the outcome that its reason belongs to.
std::string Explainer::BuildMessage(const LineNote& n) {
    // These comparisons rest on the order of the Reason enumerators: taken, refused, skipped, then
    // UnknownKey. A new reason must stand inside its own group, and one added after a group's last
    // member needs the bound here moved, or its line goes to a method that returns an empty
    // message.
    if (n.reason <= Reason::NumberClamped) return TakenMessage(n);
    if (n.reason <= Reason::FlagSeparator) return RefusedMessage(n);
    if (n.reason <= Reason::MultiChannelForm) return SkippedMessage(n);
    if (n.reason == Reason::UnknownKey) return IgnoredMessage(n);
    return {};  // of the whole text, not of a line
}

// A taken line: what its field holds now, and for a Model line the channel
// count it gives.
std::string Explainer::TakenMessage(const LineNote& n) const {
    const std::string label = FieldLabel(n);
    switch (n.reason) {
        case Reason::Model:
        case Reason::ModelLongCode:
        case Reason::UnknownModel: {
            const std::string_view model = ModelAfter(n);
            if (n.reason == Reason::ModelLongCode) {
                // long_code is a valid index only for this reason, so the table is not touched for
                // the other two.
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
        case Reason::Stored:
        case Reason::TextCut:
        case Reason::UnknownNames:
        case Reason::EmptyList: {
            const SysInfoKey& k = KeyRow(n);
            const std::span<const FlagName> table = FlagTableOfRow(n);
            std::string s;
            // Ends the work for text, versions and numbers. What goes on below is a flag list,
            // whose sentence needs its names.
            if (AppendValueMessage(s, n)) return s;
            // A flag list.
            if (n.reason == Reason::EmptyList) return "the list names nothing" + Stays(n);
            s = label + " is now ";
            AppendMaskText(s, n.after, table);
            if (n.reason == Reason::UnknownNames) {
                s += "; unknown " + std::string(FlagKindName(k.Name)) + " names: " + FlagNames(n);
            }
            return s;
        }
        case Reason::NumberClamped:
            return label + " is " + std::to_string(n.after) +
                   ", the largest number a field holds, not " + Printable(Value(n)) +
                   " as the line has it";
        default:
            break;
    }
    return {};
}

// A refused line: why its value was not taken, and what the field keeps.
std::string Explainer::RefusedMessage(const LineNote& n) const {
    switch (n.reason) {
        case Reason::ModelTooLong: {
            const std::string_view model = ModelAfter(n);
            // A refused model leaves the earlier one in place, if there was one. The last Model
            // line states the count directly, while an earlier one leaves that to Decides, so the
            // count is given once in either case.
            return "the model has " + std::to_string(n.value_length) +
                   " characters and begins with no long code; only a model that begins with one "
                   "may have more than " +
                   std::to_string(kMaxModelLength) + ", so Model " +
                   (model.empty() ? std::string("stays empty") : "keeps " + Quoted(model)) +
                   (n.model_line == watch_.model_lines()
                        ? ", and the device has " + Counted(n.channels, "channel", "channels")
                        : Decides(n));
        }
        case Reason::NotANumber: {
            const std::string_view v = Value(n);
            // position is the index of the first character that is not accepted: for "12a" it is
            // 2, and the sentence names "a".
            return Quoted(v) + " is not a number: " + Quoted(Part(v, n.position, 1)) +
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
            // Accepts one or two digits, a single point, and one or two digits. "1.2" and "10.5"
            // pass, while "1.2.3", "1.234" and ".5" get the general example instead.
            if (point != std::string_view::npos && point >= 1 && point <= 2 &&
                v.size() - point - 1 >= 1 && v.size() - point - 1 <= 2 &&
                v.find_first_not_of("0123456789.") == std::string_view::npos &&
                v.find('.', point + 1) == std::string_view::npos) {
                std::string major(Part(v, 0, point));
                std::string minor(Part(v, point + 1));
                // Each half is padded to two digits, so "1.2" becomes "0102" and "10.5" becomes
                // "1005". Without the zero, "1.2" would come out as "12" and lose the border
                // between major and minor.
                if (major.size() < 2) major = "0" + major;
                if (minor.size() < 2) minor = "0" + minor;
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
                // The same replacement as in Suggestion. Change both together, or the sentence and
                // the suggestion will show different lists.
                std::string fixed(Value(n));
                for (char& c : fixed) {
                    if (c == n.separator) c = ',';
                }
                return "the names are separated by " + Quoted(std::string_view(&n.separator, 1)) +
                       ", but a flag list is separated by commas: " + Printable(fixed) +
                       " would be taken" + Stays(n);
            }
            const std::string kind = FlagKindName(k.Name);
            // Chooses "an" for a kind that begins with "a". A new kind beginning with another
            // vowel would need this test widened.
            return "no name of the list is " + std::string(kind[0] == 'a' ? "an " : "a ") + kind +
                   " name that this library knows: " + FlagNames(n) + "; the names are " +
                   NameList(table) + Stays(n);
        }
        default:
            break;
    }
    return {};
}

// A skipped line: why the parse passed over it, and the form it would take.
std::string Explainer::SkippedMessage(const LineNote& n) {
    // Not const, because the first line skipped for want of a Model line or of channels gets the
    // full explanation and later ones a short form. The text therefore depends on the order in
    // which messages are asked for, and a second call for the same line can give the short one.
    const std::string key(Key(n));
    switch (n.reason) {
        case Reason::NoEqualsSign:
        case Reason::EmptyKey:
        case Reason::BlankValue:
            break;  // a FixedMessage
        case Reason::LineTooLong:
            // A line of exactly kMaxSysInfoLineLength characters is still read, and one more is
            // too many, hence the + 1.
            return "the line has " + std::to_string(n.length) + " characters; a line of " +
                   std::to_string(kMaxSysInfoLineLength + 1) +
                   " characters or more is skipped whole, whatever it holds";
        case Reason::KeyTooLong:
            return "the key has " + std::to_string(n.key_length) +
                   " characters; no key has more than " + std::to_string(kMaxSysInfoKeyLength);
        case Reason::ByteOrderMark:
            // The UTF-8 byte-order mark is three bytes, so the part from 3 on is the key that the
            // text was meant to begin with.
            return "the text begins with " + std::string(kByteOrderMarkWords) + ": it reads " +
                   Quoted(key) + ", not " + Quoted(Part(key, 3)) +
                   "; save the text without the mark";
        case Reason::KeyCase:
            return "no key is " + Quoted(key) + ": did you mean " + Quoted(Suggestion(n)) +
                   "? keys are case-sensitive";
        case Reason::KeySuffix: {
            const std::string_view name = KeyRow(n).Name;
            return Quoted(key) + " is not " + Quoted(name) + ": the key " + std::string(name) +
                   " takes nothing after its name";
        }
        case Reason::NoModelLine:
            if (!said_no_model_line_) {
                said_no_model_line_ = true;
                // A Model line hidden behind the mark is a different case from none at all: the
                // reader can see the line in the text, so the message says why it was not read.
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
            if (!said_no_channels_) {
                said_no_channels_ = true;
                // A friendly name gets the longer sentence, since a known model that is read with
                // no channels is the more surprising result.
                if (!ZeroChannelName().empty()) return ZeroChannelSentence();
                return "the model " +
                       Quoted({record_.Model, BoundedLength(record_.Model, sizeof record_.Model)}) +
                       " has \"0\" as its " + ChannelDigitPlace() +
                       " character, so the device has 0 channels and no per-channel key (" +
                       PerChannelKeys() + ") is taken";
            }
            return "the device has 0 channels, so no per-channel key is taken";
        case Reason::SingleChannelForm: {
            const std::string name = KeyRow(n).Name;
            if (KeyRow(n).MatchKind == KeyMatchKind::PerChannel) {
                return "this device has 1 channel, so only " + Quoted(name) +
                       ", with no channel number, is taken";
            }
            // Preset1-3 on a single channel means preset 3.
            std::string example = name + "0";
            const std::string_view rest = Part(key, name.size());
            // Matches a channel character, "-" and a preset digit: "Preset1-3" leaves "1-3", and
            // the example becomes "Preset3". The size test comes first, so the indexes stay inside
            // the view.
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
                "this device has " + Counted(n.channels, "channel", "channels");
            const std::string_view rest = Part(key, name.size());
            if (KeyRow(n).MatchKind == KeyMatchKind::PerChannel) {
                // Channels are numbered from 0 in keys, so the example with "0" is the first
                // channel.
                return devices + ", so " + Quoted(name) + " takes one channel digit, " +
                       ChannelDigits() + ", such as " + Quoted(name + "0") +
                       " for the first channel";
            }
            // "Preset3" on a device of several channels leaves "3", so the message offers
            // "Preset0-3" as preset 3 of the first channel. Any other rest, an empty one included,
            // gets the general example below.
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
        default:
            break;
    }
    return {};
}

// An ignored line: no key of the library; the key it most likely meant.
std::string Explainer::IgnoredMessage(const LineNote& n) const {
    const std::string key(Key(n));
    switch (n.reason) {
        case Reason::UnknownKey: {
            // Often the second request for the same line. The result kept by Suggestion makes it
            // cheap, and an empty one just drops the question from the sentence.
            const std::string nearest = Suggestion(n);
            return "no key that the library reads is " + Quoted(key) + "; the line has no effect" +
                   (nearest.empty() ? std::string() : ": did you mean " + Quoted(nearest) + "?");
        }

        default:
            break;
    }
    return {};
}

}  // namespace kestrova::explain
