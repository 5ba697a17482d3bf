// SPDX-License-Identifier: MIT
#include "parse_watch.hpp"

#include <array>
#include <cstring>

#include "letters.hpp"
#include "part.hpp"

namespace kestrova::explain {
namespace {

// Turns the callbacks of a running parse into a note for each line that is not empty and a state
// for each element of the record. ModelLine and KeysBegin must be heard first, because the key
// pass judges keys by the Model line count and channel count they leave. A line then enters
// through LineSkipped, KeyNotAccepted or ValueHandled, gets its number from Begin and its reason
// from a switch, and goes to Keep, which counts it and tells the listener. SetField runs after
// Keep, so a listener still sees the field as it stood before the line.
constexpr std::array<size_t, kSysInfoFields.size() + 1> MakeSlotBases() {
    std::array<size_t, kSysInfoFields.size() + 1> bases{};
    for (size_t i = 0; i < kSysInfoFields.size(); ++i) {
        // A running sum: fields of 1, 4 and 2 elements give bases 0, 1, 5 and 7, the extra last
        // entry being the total number of slots.
        bases[i + 1] = bases[i] + kSysInfoFields[i].elements();
    }
    return bases;
}
constexpr auto kSlotBases = MakeSlotBases();

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The row whose name begins key when letter case is set aside, and not as
// it stands; -1 for none.
int RowInOtherCase(std::string_view key) {
    for (size_t row = 0; row < SysInfoKeyTable.size(); ++row) {
        const std::string_view name = SysInfoKeyTable[row].Name;
        // Only the start of the key is compared, so that a suffix may follow: videocodec3 finds a
        // row named VideoCodec. A key that has the name exactly as written is passed over, since
        // letter case is not what is wrong with it.
        if (key.size() < name.size() || Part(key, 0, name.size()) == name) continue;
        if (SameIgnoringCase(Part(key, 0, name.size()), name)) return static_cast<int>(row);
    }
    return -1;
}

// The slot of the field element at byte offset of the record.
size_t SlotAt(size_t offset) {
    for (size_t i = 0; i < kSysInfoFields.size(); ++i) {
        const RecordField& f = kSysInfoFields[i];
        if (offset >= f.offset && offset < f.offset + f.size) {
            // For a field at offset 64 with 4-byte elements, record offset 72 is element 2.
            return FieldSlot(i, (offset - f.offset) / f.element_size());
        }
    }
    return 0;
}

// Whether a flag-list value that named nothing known holds known names
// parted by c instead of commas: each piece is handed to the store as a
// value of its own, so the names are recognised as the parse recognises
// them.
bool NamesPartedBy(int row, std::string_view value, char c) {
    if (value.find(c) == std::string_view::npos) return false;
    // The trial stores go to a scratch record, so that asking about a separator leaves the real
    // record as the parse made it.
    SysInfo scratch{};
    return ForEachPiece(value, c, [&](std::string_view piece) {
        // The store splits at commas itself, so a piece that still holds one says nothing certain
        // about c. One piece with a known name is enough and ends the search.
        return piece.find(',') == std::string_view::npos &&
               StoreSysInfoValue(row, piece, 0, 0, &scratch).names_matched != 0;
    });
}

// Whether a number stored as INT32_MAX was clamped to it: its digits,
// leading zeros set aside, are not that number.
bool Clamped(int32_t stored, std::string_view digits) {
    // INT32_MAX can be sent as well as clamped to, so the digits decide: 2147483647 and
    // 0002147483647 are exact, 2147483648 was clamped.
    if (stored != INT32_MAX) return false;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return digits != "2147483647";
}

}  // namespace

size_t FieldSlotCount() {
    return kSlotBases.back();
}

// Neither argument is checked: field must be an index of the field table, and an element past the
// field's own count would land in the slots of the next field.
size_t FieldSlot(size_t field, size_t element) {
    return kSlotBases[field] + element;
}

int FieldOfRow(int row) {
    // Tested before the cast below, which would turn -1 into a huge index.
    if (row < 0) return -1;
    const size_t i = FieldIndex(kSysInfoFields, SysInfoKeyTable[static_cast<size_t>(row)].Name);
    return i < kSysInfoFields.size() ? static_cast<int>(i) : -1;
}

// Text and record are held by reference, not copied, so both must outlive the watch, and text must
// be the one being scanned, since line offsets are looked up in it.
ParseWatch::ParseWatch(std::string_view text, SysInfo* record)
    : text_(text), record_(record), fields_(FieldSlotCount()) {}

uint32_t ParseWatch::lines() const {
    uint32_t n = 0;
    for (const uint32_t c : counts_) n += c;
    return n;
}

// Answers from the record until the key pass reaches a Model line, and from the replay after that.
// The view points into that record, so a later Model line can change the characters under it.
std::string_view ParseWatch::ModelNow() const {
    const SysInfo& r = replaying_ ? replay_ : *record_;
    return {r.Model, BoundedLength(r.Model, sizeof r.Model)};
}

// Counted on the first request and then remembered; 0 can mean "not counted yet" because line
// numbers start at 1. Ask only once the model pass is over, since a later Model line does not
// reset the number.
uint32_t ParseWatch::DecidingModelLine() const {
    if (model_lines_ == 0) return 0;
    if (deciding_line_ != 0) return deciding_line_;
    // Numbered as Begin numbers: CR LF is one line end.
    uint32_t number = 1;
    for (size_t i = 0; i < last_model_offset_ && i < text_.size(); ++i) {
        if (text_[i] == '\n' ||
            (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) {
            ++number;
        }
    }
    deciding_line_ = number;
    return number;
}

bool ParseWatch::Begin(const SysInfoLine& line, LineNote& note) {
    const bool lf_of_crlf = line.text.empty() && line.offset > 0 && line.offset < text_.size() &&
                            text_[line.offset - 1] == '\r' && text_[line.offset] == '\n';
    // In "a\r\nb" this is the empty line at offset 2. It must use up no number, or each line after
    // a CR LF would be numbered too high.
    if (lf_of_crlf) return false;
    // The number is right only if each line of the key pass comes through here once, in order,
    // empty lines included.
    note.number = ++line_number_;
    note.offset = static_cast<uint32_t>(line.offset);
    note.length = static_cast<uint32_t>(line.text.size());
    return true;
}

void ParseWatch::Split(LineNote& note, const SysInfoLine& line, const SysInfoPair& pair) {
    note.split = true;
    // Key and value must be views into line.text, as their places are found by subtracting
    // pointers.
    note.key_at = static_cast<uint16_t>(pair.key.data() - line.text.data());
    note.key_length = static_cast<uint16_t>(pair.key.size());
    note.value_at = static_cast<uint16_t>(pair.value.data() - line.text.data());
    note.value_length = static_cast<uint16_t>(pair.value.size());
}

void ParseWatch::Keep(const LineNote& note) {
    // The outcome is the index, so counts_ needs as many elements as Outcome has values.
    ++counts_[static_cast<size_t>(note.outcome)];
    if (IsAltered(note)) ++altered_;
    if (note.reason == Reason::NoChannels) {
        // Only the first kNamedLines numbers are kept, while the count goes on, so it can exceed
        // the numbers that are filled in.
        if (no_channel_lines_ < kNamedLines)
            first_no_channel_lines_[no_channel_lines_] = note.number;
        ++no_channel_lines_;
    }
    if (listener_ != nullptr) listener_->Line(note);
}

void ParseWatch::SetField(size_t slot, const LineNote& note) {
    FieldNote& f = fields_[slot];
    f.line = note;
    f.outcome = note.outcome == Outcome::Taken ? Outcome::Taken : Outcome::Refused;
    if (note.outcome == Outcome::Taken) f.value_line = note.number;
}

void ParseWatch::ModelLine(const SysInfoLine& line, const SysInfoPair&, const ModelUpdate&) {
    ++model_lines_;
    // Overwritten by each Model line, so the last one stays.
    last_model_offset_ = line.offset;
}

void ParseWatch::LineSkipped(const SysInfoLine& line, LineSkip skip) {
    LineNote note;
    if (!Begin(line, note)) return;
    switch (skip) {
        case LineSkip::TooLong:
            note.reason = Reason::LineTooLong;
            break;
        case LineSkip::NoEqualsSign:
            // Returns only after Begin, so that the empty line is still numbered.
            if (line.text.empty()) return;  // an empty line: nothing to say
            note.reason = Reason::NoEqualsSign;
            break;
        case LineSkip::BlanksOnlyValue: {
            note.reason = Reason::BlankValue;
            // The key, trimmed as the split trims it, for the note.
            const std::string_view key = TrimBlanks(Part(line.text, 0, line.equals));
            note.split = true;
            note.key_at = static_cast<uint16_t>(key.data() - line.text.data());
            note.key_length = static_cast<uint16_t>(key.size());
            break;
        }
        case LineSkip::None:
            return;
    }
    note.outcome = Outcome::Skipped;
    Keep(note);
}

void ParseWatch::KeyNotAccepted(const SysInfoLine& line, const SysInfoPair& pair,
                                const KeyMatch& match) {
    LineNote note;
    if (!Begin(line, note)) return;
    Split(note, line, pair);
    // Holds for each verdict below unless NoRow finds a Model line or an unknown key.
    note.outcome = Outcome::Skipped;
    switch (match.verdict) {
        case KeyVerdict::EmptyKey:
            note.reason = Reason::EmptyKey;
            break;
        case KeyVerdict::KeyTooLong:
            note.reason = Reason::KeyTooLong;
            break;
        case KeyVerdict::NoRow:
            // Tested before the other NoRow cases, as a Model line would otherwise be noted as an
            // unknown key.
            if (IsModelKey(pair)) {
                // The model pass has applied this line; applied again
                // here, it says what the line made of Model.
                note.model_line = ++model_lines_seen_;
                note.row = kModelKeyRow;
                // Set before Keep, so that a listener asking ModelNow during this line gets the
                // replayed Model.
                replaying_ = true;
                const ModelUpdate update = ApplyModelLine(ActiveCodePage(), pair.value, &replay_);
                note.channels = static_cast<uint8_t>(update.channel_count);
                note.long_code = static_cast<int8_t>(update.prefix_row);
                const bool known = update.prefix_row >= 0 ||
                                   FindFriendlyRow(ActiveCodePage(), replay_.Model) != kNoRow;
                note.outcome = update.written ? Outcome::Taken : Outcome::Refused;
                // The order matters: a line that wrote nothing is too long, whatever Model holds
                // from earlier lines.
                note.reason = !update.written          ? Reason::ModelTooLong
                              : update.prefix_row >= 0 ? Reason::ModelLongCode
                              : !known                 ? Reason::UnknownModel
                                                       : Reason::Model;
                Keep(note);
                // Relies on Model being the first entry of the field table.
                SetField(FieldSlot(0, 0), note);
                return;
            }
            // Only the first line of the text can carry the mark; the same bytes further on are
            // treated as part of an ordinary key.
            if (note.offset == 0 && Part(pair.key, 0, 3) == kByteOrderMark) {
                note.reason = Reason::ByteOrderMark;
                byte_order_mark_ = true;
                model_behind_mark_ = Part(pair.key, 3) == SysInfoKeyTable[kModelKeyRow].Name;
            } else if (const int row = RowInOtherCase(pair.key); row >= 0) {
                note.reason = Reason::KeyCase;
                note.row = static_cast<int8_t>(row);
            } else {
                note.outcome = Outcome::Ignored;
                note.reason = Reason::UnknownKey;
            }
            break;
        case KeyVerdict::RejectedByMatchKind: {
            note.row = static_cast<int8_t>(match.row);
            const SysInfoKey& k = SysInfoKeyTable[static_cast<size_t>(match.row)];
            // Here the count is the one the key's form was judged by, not one that this line
            // gives.
            note.channels = static_cast<uint8_t>(channel_count_);
            if (k.MatchKind == KeyMatchKind::Exact) {
                note.reason = Reason::KeySuffix;
            } else if (channel_count_ == 0) {
                // No channels has two causes: no Model line was heard, or the last one gave a
                // count of 0.
                note.reason = model_lines_ == 0 ? Reason::NoModelLine : Reason::NoChannels;
            } else {
                note.reason =
                    channel_count_ == 1 ? Reason::SingleChannelForm : Reason::MultiChannelForm;
            }
            break;
        }
        case KeyVerdict::Accepted:
            return;
    }
    Keep(note);
}

void ParseWatch::ValueHandled(const SysInfoLine& line, const SysInfoPair& pair,
                              const KeyMatch& match, const StoreReport& report) {
    LineNote note;
    if (!Begin(line, note)) return;
    Split(note, line, pair);
    note.row = static_cast<int8_t>(match.row);
    note.channel = static_cast<uint8_t>(match.channel_index);
    note.preset = static_cast<uint8_t>(match.preset_index);
    const SysInfoKey& k = SysInfoKeyTable[static_cast<size_t>(match.row)];
    const char* base = reinterpret_cast<const char*>(record_);
    const char* text_field =
        SysInfoTextField(match.row, match.channel_index, match.preset_index, record_);
    const int32_t* number = SysInfoIntegerField(match.row, match.channel_index, record_);
    // The row fills either a text or a number; the distance of that address from the record's
    // start identifies the element.
    const size_t slot = SlotAt(static_cast<size_t>(
        (text_field != nullptr ? text_field : reinterpret_cast<const char*>(number)) - base));
    // Read after the store has run, so for a refused line it is the value the field kept.
    if (number != nullptr) note.after = *number;
    note.outcome = Outcome::Taken;
    switch (report.result) {
        case StoreResult::Stored:
            // Each test but the last is tied to one value type, so at most one can apply. With a
            // MaxLength of 32, a text of 40 bytes is cut and one of 32 is stored whole.
            note.reason = k.ValueType == ValueType::Text &&
                                  pair.value.size() > static_cast<size_t>(k.MaxLength)
                              ? Reason::TextCut
                          : k.ValueType == ValueType::FlagList && report.names_unknown != 0
                              ? Reason::UnknownNames
                          : k.ValueType == ValueType::Integer && Clamped(note.after, pair.value)
                              ? Reason::NumberClamped
                              : Reason::Stored;
            break;
        case StoreResult::NoFlagMatched:
            // No name at all: commas and blanks alone. (The report counts
            // every token that is not empty; the test of the value says the
            // same of tokens longer than any name.)
            if (report.names_unknown == 0 &&
                pair.value.find_first_not_of(" \t,") == std::string_view::npos) {
                note.reason = Reason::EmptyList;
                break;
            }
            note.outcome = Outcome::Refused;
            note.reason = Reason::NoKnownName;
            // The first separator that yields a known name wins, so ';' stands before ' ': for two
            // known names written "A; B", the semicolon is reported, not the blank.
            for (const char c : {';', ' ', '|', '/', ':', '+', '\t', '.'}) {
                if (NamesPartedBy(match.row, pair.value, c)) {
                    note.reason = Reason::FlagSeparator;
                    note.separator = c;
                    break;
                }
            }
            break;
        case StoreResult::NotDigit:
            note.outcome = Outcome::Refused;
            note.reason =
                k.ValueType == ValueType::Version ? Reason::NotAVersion : Reason::NotANumber;
            note.position = report.position;
            break;
        case StoreResult::TooLong:
            note.outcome = Outcome::Refused;
            // Shares its reason with a wrong digit, but position stays 0 and points at no
            // character.
            note.reason = Reason::NotAVersion;
            break;
        case StoreResult::NotStorable:
            note.outcome = Outcome::Refused;
            note.reason = Reason::NotANumber;
            break;
    }
    Keep(note);
    SetField(slot, note);
}

}  // namespace kestrova::explain
