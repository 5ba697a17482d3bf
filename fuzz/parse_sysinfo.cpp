// SPDX-License-Identifier: MIT
// The system-information parser, into a record of exactly 11208 bytes
// filled from the input, so that any write outside the record is caught and
// any byte the parser had no business writing shows. Each parse is held to
// what the text could have produced:
//  - the defaulted fields hold their defaults unless the text names their
//    key, and otherwise only what digits or flag names can give;
//  - every other field keeps the host's bytes unless the text names its key;
//    the gap, each 33rd text byte and the preset slots from 10 on are never
//    written;
//  - a stored text is a piece of the input, NUL-padded within its field;
//  - the same lines with CR LF, LF or lone CR endings give the same record,
//    and parsing the text again over its own result changes nothing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "flag_name_tables.hpp"
#include "fuzz_common.hpp"
#include "kestrova.h"
#include "model_tables.hpp"
#include "sysinfo_key_table.hpp"

using namespace kestrova;
using namespace kestrova::fuzz;

namespace {

static_assert(sizeof(SysInfo) == 11208);

class Parsed {
  public:
    Parsed(std::string_view text, const SysInfo& info, const unsigned char* before)
        : text_(text), info_(info), before_(before) {}

    [[nodiscard]] bool Mentions(std::string_view key) const {
        return text_.find(key) != std::string_view::npos;
    }
    [[nodiscard]] bool Unchanged(const void* field, size_t size) const {
        const size_t offset = static_cast<size_t>(static_cast<const char*>(field) -
                                                  reinterpret_cast<const char*>(&info_));
        return std::memcmp(field, before_ + offset, size) == 0;
    }
    template <typename T>
    [[nodiscard]] bool Unchanged(const T& field) const {
        return Unchanged(&field, sizeof field);
    }
    // Whether the text holds these bytes somewhere.
    [[nodiscard]] bool Contains(const char* bytes, size_t size) const {
        return text_.find(std::string_view(bytes, size)) != std::string_view::npos;
    }

    [[nodiscard]] std::string_view text() const { return text_; }
    [[nodiscard]] const SysInfo& info() const { return info_; }

  private:
    std::string_view text_;
    const SysInfo& info_;
    const unsigned char* before_;
};

size_t Occurrences(std::string_view text, std::string_view name) {
    size_t n = 0;
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        ++n;
    }
    return n;
}

size_t BoundedLength(const char* field, size_t n) {
    size_t length = 0;
    while (length < n && field[length] != '\0') ++length;
    return length;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// An integer the parser stored was read from a run of decimal digits: it is
// not negative, and unless it is 0 (an empty value or zeros) or saturated,
// its digits stand in the text.
void CheckStoredInteger(const Parsed& p, int32_t value) {
    FUZZ_CHECK(value >= 0);
    if (value == 0 || value == INT32_MAX) return;
    const std::string digits = std::to_string(value);
    FUZZ_CHECK(p.Contains(digits.data(), digits.size()));
}

// A defaulted integer: its default unless the key is named, else a stored
// integer.
void CheckDefaultedInteger(const Parsed& p, int32_t value, int32_t fallback, const char* key) {
    if (!p.Mentions(key)) {
        FUZZ_CHECK(value == fallback);
        return;
    }
    if (value != fallback) CheckStoredInteger(p, value);
}

// An integer the parser does not default: the host's bytes unless the key
// is named.
void CheckHostInteger(const Parsed& p, const int32_t& field, const char* key) {
    if (p.Unchanged(field)) return;
    FUZZ_CHECK(p.Mentions(key));
    CheckStoredInteger(p, field);
}

// A text field of which the store may write the first n bytes: untouched
// unless the key is named; once written, a piece of one line's trimmed
// value, NUL-padded to n.
void CheckText(const Parsed& p, const char* field, size_t n, const char* key) {
    if (p.Unchanged(field, n)) return;
    FUZZ_CHECK(p.Mentions(key));
    const size_t length = BoundedLength(field, n);
    for (size_t i = length; i < n; ++i) FUZZ_CHECK(field[i] == '\0');
    for (size_t i = 0; i < length; ++i) FUZZ_CHECK(field[i] != '\r' && field[i] != '\n');
    if (length != 0) FUZZ_CHECK(!IsBlank(field[0]));
    if (length != 0 && length < n) FUZZ_CHECK(!IsBlank(field[length - 1]));
    FUZZ_CHECK(p.Contains(field, length));
}

void CheckModel(const Parsed& p, int& channel_count) {
    const SysInfo& r = p.info();
    channel_count = 0;
    if (!p.Mentions("Model")) {
        FUZZ_CHECK(p.Unchanged(r.Model));
        return;
    }
    if (p.Unchanged(r.Model)) {
        channel_count = -1;  // a model line may or may not have been used
        return;
    }
    const size_t length = BoundedLength(r.Model, sizeof r.Model);
    FUZZ_CHECK(length <= 40);
    for (size_t i = length; i < sizeof r.Model; ++i) FUZZ_CHECK(r.Model[i] == '\0');
    bool from_prefix = false;
    for (const ModelPrefix& m : ModelPrefixTable) {
        if (length >= kShortModelLength &&
            std::strncmp(r.Model, m.ShortModel, kShortModelLength) == 0 &&
            p.Contains(r.Model + kShortModelLength, length - kShortModelLength) &&
            p.Mentions(m.LongPrefix)) {
            from_prefix = true;
        }
    }
    FUZZ_CHECK(from_prefix || p.Contains(r.Model, length));
    const int digit = HexDigit(r.Model[3]);
    channel_count = digit >= 0 ? digit : 1;
}

// Channels a device with this many channels can address: none without a
// model, only channel 0 on a single-channel device, all 16 otherwise.
bool ChannelReachable(int channel_count, int c) {
    if (channel_count < 0) return true;  // not known
    if (channel_count == 0) return false;
    return channel_count >= 2 || c == 0;
}

void CheckChannels(const Parsed& p, int channel_count) {
    const SysInfo& r = p.info();
    for (int c = 0; c < KESTROVA_SYSINFO_CHANNELS; ++c) {
        const bool reachable = ChannelReachable(channel_count, c);
        // The 33rd byte of each location is never written.
        FUZZ_CHECK(p.Unchanged(r.Location[c][32]));
        if (reachable) {
            CheckText(p, r.Location[c], 32, "Location");
        } else {
            FUZZ_CHECK(p.Unchanged(r.Location[c]));
        }

        if (reachable) {
            CheckDefaultedInteger(p, r.PTZEnabled[c], -1, "PTZEnabled");
        } else {
            FUZZ_CHECK(r.PTZEnabled[c] == -1);
        }

        for (int slot = 0; slot < KESTROVA_SYSINFO_PRESET_SLOTS; ++slot) {
            if (reachable && slot < 10) {
                CheckText(p, r.Preset[c][slot], 32, "Preset");
            } else {
                FUZZ_CHECK(p.Unchanged(r.Preset[c][slot]));
            }
        }
    }
}

// A flag field is the OR of the bits of the names its lines list: only bits
// of its table, each of a name that stands somewhere in the text, however
// often it is listed.
template <size_t N>
void CheckFlags(const Parsed& p, int32_t value, const std::array<FlagName, N>& table,
                const char* key) {
    if (!p.Mentions(key)) {
        FUZZ_CHECK(value == 0);
        return;
    }
    FUZZ_CHECK(value >= 0);
    int64_t bound = 0;
    int32_t named_bits = 0;
    int32_t lowest_bit = INT32_MAX;
    for (const FlagName& f : table) {
        const size_t n = Occurrences(p.text(), f.Name);
        bound += static_cast<int64_t>(n) * f.Bit;
        if (n != 0) named_bits |= f.Bit;
        lowest_bit = std::min(lowest_bit, f.Bit);
    }
    FUZZ_CHECK(value <= bound);
    FUZZ_CHECK(value % lowest_bit == 0);
    FUZZ_CHECK((value & ~named_bits) == 0);
}

void CheckRecord(const Parsed& p, const unsigned char* before) {
    const SysInfo& r = p.info();
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    // The alignment gap is never written.
    FUZZ_CHECK(std::memcmp(bytes + offsetof(SysInfo, Reserved),
                           before + offsetof(SysInfo, Reserved), sizeof r.Reserved) == 0);

    int channel_count = 0;
    CheckModel(p, channel_count);
    CheckChannels(p, channel_count);

    FUZZ_CHECK(p.Unchanged(r.HostName[32]));
    CheckText(p, r.HostName, 32, "HostName");
    CheckText(p, r.RTSPAccessName, sizeof r.RTSPAccessName, "RTSPAccessName");

    // A version is two digits of major and two of minor.
    if (!p.Mentions("CapVersion")) {
        FUZZ_CHECK(r.CapVersion == -1);
    } else if (r.CapVersion != -1) {
        FUZZ_CHECK(r.CapVersion >= 0);
        FUZZ_CHECK((r.CapVersion >> 16) <= 99 && (r.CapVersion & 0xFFFF) <= 99);
    }
    CheckDefaultedInteger(p, r.Event, -1, "Event");
    CheckDefaultedInteger(p, r.CameraNumber, 1, "CameraNumber");
    CheckDefaultedInteger(p, r.MotionDetectionMethod, 1, "MotionDetectionMethod");
    CheckHostInteger(p, r.RTSPPort, "RTSPPort");
    CheckHostInteger(p, r.UartNumber, "UartNumber");
    CheckHostInteger(p, r.DINumber, "DINumber");
    CheckHostInteger(p, r.DONumber, "DONumber");

    CheckFlags(p, r.VideoCodec, VideoCodecTable, "VideoCodec");
    CheckFlags(p, r.AudioCodec, AudioCodecTable, "AudioCodec");
    CheckFlags(p, r.StreamingProtocol, StreamingProtocolTable, "StreamingProtocol");
}

// The text's lines, every CR and every LF ending one, joined again with
// one kind of ending. The empty lines that a CR LF pair makes have no
// equals sign and so no effect; dropping them changes nothing.
std::string WithLineEndings(std::string_view text, std::string_view ending, bool trailing) {
    std::string out;
    out.reserve(text.size() * 2 + 2);
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) {
            if (!first) out += ending;
            out.append(text.substr(start, end - start));
            first = false;
        }
        start = end + 1;
    }
    if (trailing && !first) out += ending;
    return out;
}

void ParseInto(HeapBuffer& record, const char* text) {
    FUZZ_CHECK(Kestrova_ParseSysInfo(text, record.as<SysInfo>()) == KESTROVA_STATUS_OK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const InputText text(data, size);
    HeapBuffer record(sizeof(SysInfo), data, size);
    ParseInto(record, text.c_str());
    CheckRecord(Parsed(std::string_view(text.c_str(), text.length()), *record.as<SysInfo>(),
                       record.before()),
                record.before());

    // The same lines with each kind of line ending give the same record.
    struct Ending {
        const char* ending;
        bool trailing;
    };
    for (const Ending e : {Ending{"\r\n", true}, Ending{"\n", false}, Ending{"\r", true}}) {
        const InputText variant(
            WithLineEndings(std::string_view(text.c_str(), text.length()), e.ending, e.trailing));
        HeapBuffer other(sizeof(SysInfo), data, size);
        ParseInto(other, variant.c_str());
        FUZZ_CHECK(std::memcmp(other.bytes(), record.bytes(), sizeof(SysInfo)) == 0);
    }

    // Parsing again over the result rewrites only what the text sets, to
    // the same values.
    record.Remember();
    ParseInto(record, text.c_str());
    FUZZ_CHECK(record.Unchanged());
    return 0;
}
