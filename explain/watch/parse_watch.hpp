// SPDX-License-Identifier: MIT
// What became of each line of a system-information text and of each field
// of the record, heard from the parse itself as it runs: the scan that the
// export runs, with an observer in place of the silent one.
//
// The watch keeps one note per field of the record and nothing per line,
// so its memory does not grow with the text: an explanation hears of each
// line as the key pass reaches it, and writes its message then.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core.hpp"

namespace kestrova::explain {

enum class Outcome : uint8_t { None, Taken, Skipped, Refused, Ignored };

// Why a line came to its outcome; each has a stable code (ReasonCode). The
// reasons stand grouped by the outcome they give, in the outcomes' order
// below, which Explainer::BuildMessage reads.
enum class Reason : uint8_t {
    // taken
    Model,
    ModelLongCode,
    UnknownModel,
    Stored,
    TextCut,
    UnknownNames,
    EmptyList,
    NumberClamped,
    // refused
    ModelTooLong,
    NotANumber,
    NotAVersion,
    NoKnownName,
    FlagSeparator,
    // skipped
    LineTooLong,
    NoEqualsSign,
    BlankValue,
    EmptyKey,
    KeyTooLong,
    ByteOrderMark,
    KeyCase,
    KeySuffix,
    NoModelLine,
    NoChannels,
    SingleChannelForm,
    MultiChannelForm,
    // ignored
    UnknownKey,
    // of the whole text
    NulByte,
    EmptyText,
};

struct LineNote {
    uint32_t number = 0;  // as an editor counts lines: CR LF is one line end
    uint32_t offset = 0;  // of the line's first byte in the text
    uint32_t length = 0;
    uint16_t key_at = 0;  // key and value within the line, when it was split
    uint16_t key_length = 0;
    uint16_t value_at = 0;
    uint16_t value_length = 0;
    int32_t after = 0;  // a number field's value after the line
    Outcome outcome = Outcome::None;
    Reason reason = Reason::Stored;
    bool split = false;
    int8_t row = -1;  // the key's row: the field it fills, or the key it resembles
    uint8_t channel = 0;
    uint8_t preset = 0;
    uint8_t channels = 0;     // a Model line: the channel count it gives
    int8_t long_code = -1;    // a Model line: the long code that begins it
    uint16_t position = 0;    // NotANumber: the first character that is no digit
    char separator = 0;       // FlagSeparator: what stands between the names
    uint32_t model_line = 0;  // a Model line: its place among the Model lines, from 1
};

// Whether a taken line's value reached its field other than as sent: a
// number clamped, a text cut, a flag name dropped.
constexpr bool IsAltered(const LineNote& n) {
    return n.outcome == Outcome::Taken &&
           (n.reason == Reason::TextCut || n.reason == Reason::NumberClamped ||
            n.reason == Reason::UnknownNames);
}

// What hears of each line that is not empty, in the text's order.
class LineListener {
  public:
    virtual void Line(const LineNote& note) = 0;

  protected:
    ~LineListener() = default;
};

// The state of one element of a record field: set by a line, holding its
// default, or refused (the last line for it was), keeping an earlier
// line's value or the default.
struct FieldNote {
    Outcome outcome = Outcome::None;  // None: default; Taken: set; Refused
    uint32_t value_line = 0;          // the line whose value the field holds; 0 for none
    LineNote line;                    // the last line for the field
};

class ParseWatch {
  public:
    ParseWatch(std::string_view text, SysInfo* record);
    // Every line from now on is told to listener as well.
    void Tell(LineListener* listener) { listener_ = listener; }

    // The observer of ScanSysInfo.
    void ModelLine(const SysInfoLine& line, const SysInfoPair& pair, const ModelUpdate& update);
    void KeysBegin(int32_t channel_count) { channel_count_ = channel_count; }
    void LineSkipped(const SysInfoLine& line, LineSkip skip);
    void KeyNotAccepted(const SysInfoLine& line, const SysInfoPair& pair, const KeyMatch& match);
    void ValueHandled(const SysInfoLine& line, const SysInfoPair& pair, const KeyMatch& match,
                      const StoreReport& report);

    [[nodiscard]] int32_t channel_count() const { return channel_count_; }
    [[nodiscard]] uint32_t model_lines() const { return model_lines_; }
    [[nodiscard]] const FieldNote& field(size_t slot) const { return fields_[slot]; }
    // Model as the key pass's last Model line left it: during the key
    // pass, as the line just told left it; after it, the record's.
    [[nodiscard]] std::string_view ModelNow() const;
    // The number of the last Model line, which decides the channel count;
    // 0 for none.
    [[nodiscard]] uint32_t DecidingModelLine() const;
    // Whether the first line is a Model line that a byte-order mark hides.
    [[nodiscard]] bool model_behind_mark() const { return model_behind_mark_; }
    // Whether the first key begins with a UTF-8 byte-order mark.
    [[nodiscard]] bool byte_order_mark() const { return byte_order_mark_; }
    [[nodiscard]] uint32_t count(Outcome o) const { return counts_[static_cast<size_t>(o)]; }
    // Lines that are not empty.
    [[nodiscard]] uint32_t lines() const;
    // Taken lines whose value reached the record other than as sent: a
    // number clamped, a text cut, a flag name dropped.
    [[nodiscard]] uint32_t altered() const { return altered_; }
    // The per-channel lines that a model of 0 channels cost: their count
    // and the first of them.
    static constexpr size_t kNamedLines = 8;
    [[nodiscard]] uint32_t no_channel_lines() const { return no_channel_lines_; }
    [[nodiscard]] const std::array<uint32_t, kNamedLines>& first_no_channel_lines() const {
        return first_no_channel_lines_;
    }

  private:
    // Numbers the line; false for the empty line between a CR and its LF.
    bool Begin(const SysInfoLine& line, LineNote& note);
    void Split(LineNote& note, const SysInfoLine& line, const SysInfoPair& pair);
    void Keep(const LineNote& note);
    void SetField(size_t slot, const LineNote& note);

    std::string_view text_;
    SysInfo* record_;
    LineListener* listener_ = nullptr;
    int32_t channel_count_ = 0;
    uint32_t line_number_ = 0;
    uint32_t model_lines_ = 0;            // heard in the model pass
    uint32_t model_lines_seen_ = 0;       // reached in the key pass
    size_t last_model_offset_ = 0;        // of the model pass's last line
    mutable uint32_t deciding_line_ = 0;  // its number, once counted
    // The key pass applies each Model line again, to a record of its own,
    // so that it knows what each line made of Model without a note of
    // every Model line.
    SysInfo replay_{};
    bool replaying_ = false;
    std::vector<FieldNote> fields_;
    uint32_t counts_[5] = {};
    uint32_t altered_ = 0;
    uint32_t no_channel_lines_ = 0;
    std::array<uint32_t, kNamedLines> first_no_channel_lines_{};
    bool model_behind_mark_ = false;
    bool byte_order_mark_ = false;
};

// Slots: every element of every SysInfo field, in the field table's order.
size_t FieldSlotCount();
size_t FieldSlot(size_t field, size_t element);

// The field a key row fills, by its table entry; -1 for none.
int FieldOfRow(int row);

}  // namespace kestrova::explain
