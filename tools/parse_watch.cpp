// SPDX-License-Identifier: MIT
#include "parse_watch.hpp"

#include <array>
#include <cstring>

#include "letters.hpp"

namespace kestrova::cli {
namespace {

// Follows a parse of a sysinfo text and notes what became of each numbered line and which line
// decided each field element. The parse reports through ModelLine, LineSkipped, KeyNotAccepted and
// ValueHandled; the last three build a LineNote that Begin numbers and Keep counts, and SetField
// ties it to a slot. Slots number the elements of the record's fields in one row, from running
// sums of the field sizes. Model lines must reach ModelLine before KeyNotAccepted meets them
// again, since that looks up their result by position among the Model lines.
constexpr std::array<size_t, kSysInfoFields.size() + 1> MakeSlotBases() {
    std::array<size_t, kSysInfoFields.size() + 1> bases{};
    for (size_t i = 0; i < kSysInfoFields.size(); ++i) {
        bases[i + 1] = bases[i] + kSysInfoFields[i].elements();
    }
    return bases;
}
// Entry i is the first slot of field i and the extra last entry is the total: fields of 1, 1 and
// 16 elements give 0, 1, 2, 18.
constexpr auto kSlotBases = MakeSlotBases();

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The row whose name begins key when letter case is set aside, and not as
// it stands; -1 for none.
int RowInOtherCase(std::string_view key) {
    for (size_t row = 0; row < SysInfoKeyTable.size(); ++row) {
        const std::string_view name = SysInfoKeyTable[row].Name;
        // Only the start of the key is compared, so a key with a suffix after the name can still
        // match. A row spelled exactly is passed over, because letter case is not what kept that
        // key out.
        if (key.size() < name.size() || key.substr(0, name.size()) == name) continue;
        if (SameIgnoringCase(key.substr(0, name.size()), name)) return static_cast<int>(row);
    }
    return -1;
}

// The slot of the field element at byte offset of the record.
size_t SlotAt(size_t offset) {
    // Finds the field whose bytes cover the offset, then the element inside it: with a field at 40
    // and elements of 4 bytes, offset 48 is element 2. An offset that no field covers gives slot
    // 0.
    for (size_t i = 0; i < kSysInfoFields.size(); ++i) {
        const RecordField& f = kSysInfoFields[i];
        if (offset >= f.offset && offset < f.offset + f.size) {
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
    // The trial stores write here, so the real record keeps its values.
    SysInfo scratch{};
    size_t start = 0;
    for (;;) {
        const size_t stop = value.find(c, start);
        const std::string_view piece = value.substr(
            start, stop == std::string_view::npos ? value.size() - start : stop - start);
        // A piece with a comma in it is not tried: "A;B,C" parted at ';' tests only "A".
        if (piece.find(',') == std::string_view::npos &&
            StoreSysInfoValue(row, piece, 0, 0, &scratch).names_matched != 0) {
            return true;
        }
        if (stop == std::string_view::npos) return false;
        start = stop + 1;
    }
}

// The names of a flag list: its tokens that are not empty once trimmed.
size_t FlagTokens(std::string_view value) {
    // "A, ,B" counts 2, as the blank piece is left out; an empty value, or commas alone, counts 0.
    size_t tokens = 0;
    for (;;) {
        const size_t comma = value.find(',');
        const std::string_view token = value.substr(0, comma);
        if (token.find_first_not_of(" \t") != std::string_view::npos) ++tokens;
        if (comma == std::string_view::npos) return tokens;
        value.remove_prefix(comma + 1);
    }
}

}  // namespace

size_t FieldSlotCount() {
    return kSlotBases.back();
}

// The element is not checked against the field's size: one too large lands in the slots of the
// next field.
size_t FieldSlot(size_t field, size_t element) {
    return kSlotBases[field] + element;
}

// Rows and fields are joined by name, not by position. The result is -1 both for a negative row
// and for a row whose name is no field's.
int FieldOfRow(int row) {
    if (row < 0) return -1;
    const size_t i = FieldIndex(kSysInfoFields, SysInfoKeyTable[static_cast<size_t>(row)].Name);
    return i < kSysInfoFields.size() ? static_cast<int>(i) : -1;
}

// The record pointer is kept and read again by ModelLine and ValueHandled, so it must be the
// record the parse fills and must stay alive as long as the parse reports.
ParseWatch::ParseWatch(std::string_view text, SysInfo* record, bool keep_lines)
    : text_(text), record_(record), keep_lines_(keep_lines), fields_(FieldSlotCount()) {}

bool ParseWatch::Begin(const SysInfoLine& line, LineNote& note) {
    const bool lf_of_crlf = line.text.empty() && line.offset > 0 && line.offset < text_.size() &&
                            text_[line.offset - 1] == '\r' && text_[line.offset] == '\n';
    if (lf_of_crlf) return false;
    note.number = ++line_number_;
    note.offset = static_cast<uint32_t>(line.offset);
    note.length = static_cast<uint32_t>(line.text.size());
    return true;
}

// Positions are pointer differences, so the pair's views must point into line.text. They are kept
// in 16 bits. "Name=abc" gives key 0, length 4, and value 5, length 3.
void ParseWatch::Split(LineNote& note, const SysInfoLine& line, const SysInfoPair& pair) {
    note.split = true;
    note.key_at = static_cast<uint16_t>(pair.key.data() - line.text.data());
    note.key_length = static_cast<uint16_t>(pair.key.size());
    note.value_at = static_cast<uint16_t>(pair.value.data() - line.text.data());
    note.value_length = static_cast<uint16_t>(pair.value.size());
}

// The counts rise even when the notes themselves are not kept.
void ParseWatch::Keep(const LineNote& note) {
    ++counts_[static_cast<size_t>(note.outcome)];
    if (keep_lines_) lines_.push_back(note);
}

void ParseWatch::SetField(size_t slot, const LineNote& note) {
    FieldNote& f = fields_[slot];
    f.line = note;
    f.outcome = note.outcome == Outcome::Taken ? Outcome::Taken : Outcome::Refused;
    if (note.outcome == Outcome::Taken) f.value_line = note.number;
}

const ModelNote* ParseWatch::FindModel(uint32_t model_line) const {
    // With every entry kept, entry n - 1 is Model line n. Otherwise ModelLine leaves at most two
    // entries, which are searched by number; a dropped one gives null.
    if (keep_lines_) {
        return model_line >= 1 && model_line <= models_.size() ? &models_[model_line - 1] : nullptr;
    }
    for (const ModelNote& m : models_) {
        if (m.model_line == model_line) return &m;
    }
    return nullptr;
}

// The pointer leads into the stored note, so a later ModelLine call can make it invalid.
const char* ParseWatch::ModelAfter(uint32_t model_line) const {
    const ModelNote* m = FindModel(model_line);
    return m != nullptr ? m->model : nullptr;
}

void ParseWatch::ModelLine(const SysInfoLine&, const SysInfoPair&, const ModelUpdate& update) {
    ModelNote m;
    m.model_line = ++model_lines_;
    m.written = update.written;
    m.long_code = static_cast<int8_t>(update.prefix_row);
    m.channels = static_cast<uint8_t>(update.channel_count);
    // Copied now, because a later Model line may overwrite the record's Model.
    std::memcpy(m.model, record_->Model, sizeof record_->Model);
    m.known = update.prefix_row >= 0 || FindFriendlyRow(ActiveCodePage(), m.model) != kNoRow;
    // Kept for each Model line, even when its entry in models_ is dropped, so that KeyNotAccepted
    // can still tell taken from refused.
    written_.push_back(update.written);
    if (!keep_lines_) {
        // Only the last Model line and the last that wrote Model are
        // needed: they decide the field's state.
        if (update.written) {
            models_.clear();
        } else if (!models_.empty() && !models_.back().written) {
            models_.pop_back();
        }
    }
    models_.push_back(m);
}

void ParseWatch::LineSkipped(const SysInfoLine& line, LineSkip skip) {
    LineNote note;
    if (!Begin(line, note)) return;
    switch (skip) {
        case LineSkip::TooLong:
            note.reason = Reason::LineTooLong;
            break;
        case LineSkip::NoEqualsSign:
            // Begin has already numbered the line, so the numbers after it stay right although it
            // is neither kept nor counted.
            if (line.text.empty()) return;  // an empty line: nothing to say
            note.reason = Reason::NoEqualsSign;
            break;
        case LineSkip::BlanksOnlyValue: {
            note.reason = Reason::BlankValue;
            // The key, trimmed as the split trims it, for the note.
            const std::string_view key = TrimBlanks(line.text.substr(0, line.equals));
            note.split = true;
            note.key_at = static_cast<uint16_t>(key.data() - line.text.data());
            note.key_length = static_cast<uint16_t>(key.size());
            // The value is noted untrimmed, from just after the equals sign: "Key=" and three
            // blanks give value_at 4 and length 3.
            note.value_at = static_cast<uint16_t>(line.equals + 1);
            note.value_length = static_cast<uint16_t>(line.text.size() - line.equals - 1);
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
    note.outcome = Outcome::Skipped;
    switch (match.verdict) {
        case KeyVerdict::EmptyKey:
            note.reason = Reason::EmptyKey;
            break;
        case KeyVerdict::KeyTooLong:
            note.reason = Reason::KeyTooLong;
            break;
        case KeyVerdict::NoRow:
            // A Model key arrives with the verdict NoRow, so it must be picked out before the
            // tests for unknown keys.
            if (IsModelKey(pair)) {
                // The model pass has applied this line; its word is the
                // line's.
                note.model_line = ++model_lines_seen_;
                note.row = kModelKeyRow;
                const bool written =
                    note.model_line <= written_.size() && written_[note.model_line - 1];
                const ModelNote* m = FindModel(note.model_line);
                if (m != nullptr) {
                    note.channels = m->channels;
                    note.long_code = m->long_code;
                }
                note.outcome = written ? Outcome::Taken : Outcome::Refused;
                // Refusal comes first, then a long code, then an unknown name. If the entry was
                // dropped, m is null and a written line gets plain Model; a later Model line then
                // replaces the field's note.
                note.reason = !written                            ? Reason::ModelTooLong
                              : m != nullptr && m->long_code >= 0 ? Reason::ModelLongCode
                              : m != nullptr && !m->known         ? Reason::UnknownModel
                                                                  : Reason::Model;
                Keep(note);
                SetField(FieldSlot(0, 0), note);
                return;
            }
            // The mark counts only at the very start of the text. It is tested first, as the bytes
            // before the name would make the key look unknown.
            if (note.offset == 0 && pair.key.substr(0, 3) == kByteOrderMark) {
                note.reason = Reason::ByteOrderMark;
                byte_order_mark_ = true;
                model_behind_mark_ = pair.key.substr(3) == SysInfoKeyTable[kModelKeyRow].Name;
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
            note.channels = static_cast<uint8_t>(channel_count_);
            if (k.MatchKind == KeyMatchKind::Exact) {
                note.reason = Reason::KeySuffix;
            } else if (channel_count_ == 0) {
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

// Must run after the store: note.after reads the number from the record, so for a refused value it
// is the one that still stands.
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
    // The field's address less the record's start is the byte offset that SlotAt turns into a
    // slot; the text pointer is used if there is one, else the number's.
    const size_t slot = SlotAt(static_cast<size_t>(
        (text_field != nullptr ? text_field : reinterpret_cast<const char*>(number)) - base));
    if (number != nullptr) note.after = *number;
    note.outcome = Outcome::Taken;
    switch (report.result) {
        case StoreResult::Stored:
            note.reason = k.ValueType == ValueType::Text &&
                                  pair.value.size() > static_cast<size_t>(k.MaxLength)
                              ? Reason::TextCut
                          : k.ValueType == ValueType::FlagList &&
                                  FlagTokens(pair.value) > report.names_matched
                              ? Reason::UnknownNames
                              : Reason::Stored;
            break;
        case StoreResult::NoFlagMatched:
            // A list without any names, such as a lone comma, counts as taken; only names that are
            // all unknown make a refusal.
            if (FlagTokens(pair.value) == 0) {
                note.reason = Reason::EmptyList;
                break;
            }
            note.outcome = Outcome::Refused;
            note.reason = Reason::NoKnownName;
            // The first separator that yields a known name wins, so the order here decides when a
            // value holds several.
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

}  // namespace kestrova::cli
