// parse: what Kestrova_ParseSysInfo makes of a device's system-information
// text, and with --explain what it did with every line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "commands.hpp"
#include "flag_name_tables.hpp"
#include "kestrova.h"
#include "model_tables.hpp"
#include "scan_sysinfo.hpp"
#include "store_sysinfo_value.hpp"
#include "sysinfo_key_table.hpp"
#include "text_helpers.hpp"

namespace kestrova::cli {
namespace {

// Longer lines are shown cut, with their length.
constexpr size_t kShownLineLength = 72;

std::string ShownLine(std::string_view line) {
    if (line.size() <= kShownLineLength) return Quoted(line);
    return Quoted(line.substr(0, kShownLineLength)) + "... (" + std::to_string(line.size()) +
           " characters)";
}

std::string Channels(int32_t count) {
    return std::to_string(count) + (count == 1 ? " channel" : " channels");
}

std::string Version(int32_t v) {
    return std::to_string(v >> 16) + "." + std::to_string(v & 0xFFFF);
}

const SysInfoKey& Key(int row) {
    return SysInfoKeyTable[static_cast<size_t>(row)];
}

const char* MatchKindName(KeyMatchKind kind) {
    switch (kind) {
        case KeyMatchKind::Exact:
            return "Exact";
        case KeyMatchKind::PerChannel:
            return "PerChannel";
        case KeyMatchKind::ChannelPreset:
            return "ChannelPreset";
    }
    return "?";
}

// "Location[3]", "Preset[1][3]", "HostName".
std::string FieldName(const KeyMatch& m) {
    const SysInfoKey& k = Key(m.row);
    std::string name = k.Name;
    if (k.MatchKind == KeyMatchKind::PerChannel || k.MatchKind == KeyMatchKind::ChannelPreset) {
        name += "[" + std::to_string(m.channel_index) + "]";
    }
    if (k.MatchKind == KeyMatchKind::ChannelPreset) {
        name += "[" + std::to_string(m.preset_index) + "]";
    }
    return name;
}

std::span<const FlagNameView> FlagTableOf(int row, std::vector<FlagNameView>& storage) {
    const std::string_view name = Key(row).Name;
    storage = name == "VideoCodec"   ? VideoCodecNames()
              : name == "AudioCodec" ? AudioCodecNames()
                                     : StreamingProtocolNames();
    return storage;
}

// What a key that its row's match kind turned away needed instead.
std::string RejectionText(int row, int32_t channel_count) {
    const SysInfoKey& k = Key(row);
    const std::string name = Quoted(k.Name);
    std::string why = "skipped: row " + std::to_string(row) + " " + k.Name + " is " +
                      MatchKindName(k.MatchKind) + "; ";
    const std::string device = "on a device with " + Channels(channel_count);
    switch (k.MatchKind) {
        case KeyMatchKind::Exact:
            return why + "the key must be " + name + " alone";
        case KeyMatchKind::PerChannel:
            if (channel_count == 0) return why + device + " no such key is taken";
            if (channel_count == 1) return why + device + " only the bare key " + name + " is";
            return why + device + " it takes " + name + " and one hex channel digit (0-F)";
        case KeyMatchKind::ChannelPreset:
            if (channel_count == 0) return why + device + " no such key is taken";
            if (channel_count == 1) {
                return why + device + " it takes " + name + " and one preset digit (0-9)";
            }
            return why + device + " it takes " + name +
                   ", a hex channel digit, \"-\" and a preset digit (e.g. " + k.Name + "1-3)";
    }
    return why;
}

// Gathers, from the scanner's own observer calls, what became of each line
// in the model pass and in the key pass.
class Explainer {
  public:
    explicit Explainer(SysInfo* record) : record_(record) {}

    struct Story {
        std::string_view text;
        std::string model;  // the model pass's word on a "Model" line
        std::string keys;   // the key pass's word
    };

    void LineSkipped(const SysInfoLine& line, LineSkip skip) {
        Story& s = At(line);
        switch (skip) {
            case LineSkip::TooLong:
                s.keys = "skipped in both passes: " + std::to_string(line.text.size()) +
                         " characters, a line holds at most " +
                         std::to_string(kMaxSysInfoLineLength);
                break;
            case LineSkip::NoEqualsSign:
                s.keys = line.text.empty() ? "skipped: empty line" : "skipped: no equals sign";
                break;
            case LineSkip::BlanksOnlyValue:
                s.keys = "skipped in both passes: the value is only blanks";
                break;
            case LineSkip::None:
                break;
        }
    }

    void ModelLine(const SysInfoLine& line, const SysInfoPair& pair, const ModelUpdate& u) {
        std::string& out = At(line).model;
        const std::string model = Quoted(FieldText(record_->Model));
        if (u.prefix_row >= 0) {
            const ModelPrefix& p = ModelPrefixTable[static_cast<size_t>(u.prefix_row)];
            out = "model: long prefix " + Quoted(p.LongPrefix) + " (row " +
                  std::to_string(u.prefix_row) + ") stands for " + p.ShortModel + ": Model " +
                  model;
        } else if (u.written) {
            out = "model: Model " + model;
        } else {
            out = "model: " + std::to_string(pair.value.size()) +
                  " characters and no long prefix, more than " + std::to_string(kMaxModelLength) +
                  ": Model kept " + model;
        }
        const char digit = record_->Model[kChannelDigitOffset];
        out += "; " + Channels(u.channel_count);
        if (HexDigitValue(digit) >= 0) {
            out += std::string(" (4th character '") + digit + "')";
        } else {
            out += " (4th character is not a hex digit)";
        }
    }

    void KeysBegin(int32_t channel_count) { channel_count_ = channel_count; }

    void KeyNotAccepted(const SysInfoLine& line, const SysInfoPair& pair, const KeyMatch& m) {
        Story& s = At(line);
        switch (m.verdict) {
            case KeyVerdict::EmptyKey:
                s.keys = "skipped: the key is empty";
                break;
            case KeyVerdict::KeyTooLong:
                s.keys = "skipped: the key has " + std::to_string(pair.key.size()) +
                         " characters, at most " + std::to_string(kMaxSysInfoKeyLength) +
                         " are read";
                break;
            case KeyVerdict::NoRow:
                // A "Model" line has had its say in the model pass.
                if (s.model.empty()) s.keys = "skipped: no key row begins " + Quoted(pair.key);
                break;
            case KeyVerdict::RejectedByMatchKind:
                s.keys = RejectionText(m.row, channel_count_);
                break;
            case KeyVerdict::Accepted:
                break;
        }
    }

    void ValueHandled(const SysInfoLine& line, const SysInfoPair& pair, const KeyMatch& m,
                      const StoreReport& r) {
        const SysInfoKey& k = Key(m.row);
        const std::string field = FieldName(m);
        std::string out = "row " + std::to_string(m.row) + " " + k.Name + " (" +
                          MatchKindName(k.MatchKind) + "): ";
        const int32_t* number = SysInfoIntegerField(m.row, m.channel_index, record_);
        const std::string stays =
            number != nullptr ? "; " + field + " stays " + std::to_string(*number) : "";
        switch (r.result) {
            case StoreResult::Stored:
                if (k.ValueType == ValueType::Text) {
                    const size_t limit = static_cast<size_t>(k.MaxLength);
                    const char* text =
                        SysInfoTextField(m.row, m.channel_index, m.preset_index, record_);
                    out += field + " = " + Quoted({text, BoundedLength(text, limit)});
                    if (pair.value.size() > limit) {
                        out += " (the first " + std::to_string(limit) + " of " +
                               std::to_string(pair.value.size()) + " bytes)";
                    }
                } else if (k.ValueType == ValueType::Version) {
                    out += field + " = " + std::to_string(*number) + " (" + Version(*number) + ")";
                } else if (k.ValueType == ValueType::FlagList) {
                    std::vector<FlagNameView> names;
                    out += field + " = " + MaskWithNames(*number, FlagTableOf(m.row, names));
                    out += "; names: " + std::to_string(r.names_matched) + " known";
                    if (r.names_unknown != 0) {
                        out += ", " + std::to_string(r.names_unknown) + " unknown";
                    }
                } else {
                    out += field + " = " + std::to_string(*number);
                }
                break;
            case StoreResult::NoFlagMatched:
                out += "no name of the list is known (" + std::to_string(r.names_unknown) +
                       " unknown)" + stays;
                break;
            case StoreResult::NotDigit:
                out += "value " + Quoted(pair.value) +
                       " refused: " + Quoted(pair.value.substr(r.position, 1)) + " at position " +
                       std::to_string(r.position + 1) + " is not a decimal digit" + stays;
                break;
            case StoreResult::TooLong:
                out += "value " + Quoted(pair.value) + " refused: more than " +
                       std::to_string(kMaxVersionLength) + " characters" + stays;
                break;
            case StoreResult::NotStorable:
                out += "no field to store into";
                break;
        }
        At(line).keys = out;
    }

    [[nodiscard]] int32_t channel_count() const { return channel_count_; }
    [[nodiscard]] const std::map<size_t, Story>& stories() const { return stories_; }

  private:
    Story& At(const SysInfoLine& line) {
        Story& s = stories_[line.offset];
        s.text = line.text;
        return s;
    }

    SysInfo* record_;
    int32_t channel_count_ = 0;
    std::map<size_t, Story> stories_;
};

// An explained line as the user numbers it: CR LF is one line end, though
// the parser reads an empty line between the two.
struct ShownStory {
    size_t number;
    size_t offset;
    const Explainer::Story* story;
};

std::vector<ShownStory> NumberedStories(const Explainer& e, std::string_view text) {
    std::vector<ShownStory> out;
    size_t number = 0;
    for (const auto& [offset, story] : e.stories()) {
        const bool lf_of_crlf = story.text.empty() && offset > 0 && text[offset - 1] == '\r' &&
                                offset < text.size() && text[offset] == '\n';
        if (lf_of_crlf) continue;
        out.push_back({++number, offset, &story});
    }
    return out;
}

void PrintExplanation(const Explainer& e, std::string_view text) {
    for (const ShownStory& s : NumberedStories(e, text)) {
        std::printf("line %zu (byte %zu): %s\n", s.number, s.offset,
                    ShownLine(s.story->text).c_str());
        if (!s.story->model.empty()) std::printf("  %s\n", s.story->model.c_str());
        if (!s.story->keys.empty()) std::printf("  %s\n", s.story->keys.c_str());
    }
    std::printf("keys matched for a device with %s\n\n", Channels(e.channel_count()).c_str());
}

std::string JsonExplanation(const Explainer& e, std::string_view text) {
    std::string out = "[";
    bool first = true;
    for (const ShownStory& s : NumberedStories(e, text)) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "    {\"Line\": " + std::to_string(s.number) +
               ", \"Offset\": " + std::to_string(s.offset) +
               ", \"Text\": " + JsonString(s.story->text);
        if (!s.story->model.empty()) out += ", \"ModelPass\": " + JsonString(s.story->model);
        if (!s.story->keys.empty()) out += ", \"KeyPass\": " + JsonString(s.story->keys);
        out += "}";
    }
    return out + (first ? "]" : "\n  ]");
}

bool Sent(int32_t v) {
    return v != -1;
}

void PrintRecordText(const SysInfo& r, int32_t channel_count) {
    auto line = [](const std::string& label, const std::string& value) {
        std::printf("%-22s %s\n", label.c_str(), value.c_str());
    };
    const auto model = FieldText(r.Model);
    line("Model", model.empty() ? "(none)" : Printable(model));
    line("ChannelCount", std::to_string(channel_count));
    if (!FieldText(r.HostName).empty()) line("HostName", Printable(FieldText(r.HostName)));
    for (int c = 0; c < KESTROVA_SYSINFO_CHANNELS; ++c) {
        const auto location = FieldText(r.Location[c]);
        if (!location.empty()) line("Location[" + std::to_string(c) + "]", Printable(location));
    }
    for (int c = 0; c < KESTROVA_SYSINFO_CHANNELS; ++c) {
        if (Sent(r.PTZEnabled[c])) {
            line("PTZEnabled[" + std::to_string(c) + "]", std::to_string(r.PTZEnabled[c]));
        }
    }
    for (int c = 0; c < KESTROVA_SYSINFO_CHANNELS; ++c) {
        for (int p = 0; p < KESTROVA_SYSINFO_PRESET_SLOTS; ++p) {
            const auto preset = FieldText(r.Preset[c][p]);
            if (preset.empty()) continue;
            line("Preset[" + std::to_string(c) + "][" + std::to_string(p) + "]", Printable(preset));
        }
    }
    line("CapVersion", Sent(r.CapVersion) ? Version(r.CapVersion) : "(not sent)");
    line("Event", Sent(r.Event) ? std::to_string(r.Event) : "(not sent)");
    line("RTSPPort", std::to_string(r.RTSPPort));
    if (!FieldText(r.RTSPAccessName).empty()) {
        line("RTSPAccessName", Printable(FieldText(r.RTSPAccessName)));
    }
    line("CameraNumber", std::to_string(r.CameraNumber));
    line("UartNumber", std::to_string(r.UartNumber));
    line("DINumber", std::to_string(r.DINumber));
    line("DONumber", std::to_string(r.DONumber));
    line("MotionDetectionMethod", std::to_string(r.MotionDetectionMethod));
    line("VideoCodec", MaskWithNames(r.VideoCodec, VideoCodecNames()));
    line("AudioCodec", MaskWithNames(r.AudioCodec, AudioCodecNames()));
    line("StreamingProtocol", MaskWithNames(r.StreamingProtocol, StreamingProtocolNames()));
}

void PrintRecordJson(const SysInfo& r, int32_t channel_count, const std::string* explanation) {
    std::string out = "{\n";
    auto member = [&out](const char* key, const std::string& json) {
        out += "  \"" + std::string(key) + "\": " + json + ",\n";
    };
    auto list = [](const std::vector<std::string>& items) {
        std::string s = "[";
        for (size_t i = 0; i < items.size(); ++i) s += (i == 0 ? "" : ", ") + items[i];
        return s + "]";
    };
    member("Model", JsonString(FieldText(r.Model)));
    member("ChannelCount", std::to_string(channel_count));
    member("HostName", JsonString(FieldText(r.HostName)));
    std::vector<std::string> locations, ptz, presets;
    for (int c = 0; c < KESTROVA_SYSINFO_CHANNELS; ++c) {
        const auto location = FieldText(r.Location[c]);
        if (!location.empty()) {
            locations.push_back("{\"Channel\": " + std::to_string(c) +
                                ", \"Location\": " + JsonString(location) + "}");
        }
        if (Sent(r.PTZEnabled[c])) {
            ptz.push_back("{\"Channel\": " + std::to_string(c) +
                          ", \"Value\": " + std::to_string(r.PTZEnabled[c]) + "}");
        }
        for (int p = 0; p < KESTROVA_SYSINFO_PRESET_SLOTS; ++p) {
            const auto preset = FieldText(r.Preset[c][p]);
            if (preset.empty()) continue;
            presets.push_back("{\"Channel\": " + std::to_string(c) + ", \"Preset\": " +
                              std::to_string(p) + ", \"Name\": " + JsonString(preset) + "}");
        }
    }
    member("Locations", list(locations));
    member("PTZEnabled", list(ptz));
    member("Presets", list(presets));
    member("CapVersion", Sent(r.CapVersion)
                             ? "{\"Major\": " + std::to_string(r.CapVersion >> 16) +
                                   ", \"Minor\": " + std::to_string(r.CapVersion & 0xFFFF) +
                                   ", \"Value\": " + std::to_string(r.CapVersion) + "}"
                             : "null");
    member("Event", Sent(r.Event) ? std::to_string(r.Event) : "null");
    member("RTSPPort", std::to_string(r.RTSPPort));
    member("RTSPAccessName", JsonString(FieldText(r.RTSPAccessName)));
    member("CameraNumber", std::to_string(r.CameraNumber));
    member("UartNumber", std::to_string(r.UartNumber));
    member("DINumber", std::to_string(r.DINumber));
    member("DONumber", std::to_string(r.DONumber));
    member("MotionDetectionMethod", std::to_string(r.MotionDetectionMethod));
    member("VideoCodec", std::to_string(r.VideoCodec));
    member("VideoCodecNames", JsonNameList(FlagNames(r.VideoCodec, VideoCodecNames())));
    member("AudioCodec", std::to_string(r.AudioCodec));
    member("AudioCodecNames", JsonNameList(FlagNames(r.AudioCodec, AudioCodecNames())));
    member("StreamingProtocol", std::to_string(r.StreamingProtocol));
    member("StreamingProtocolNames",
           JsonNameList(FlagNames(r.StreamingProtocol, StreamingProtocolNames())));
    if (explanation != nullptr) member("Explain", *explanation);
    out.erase(out.size() - 2);  // the last member's comma
    out += "\n}\n";
    std::fputs(out.c_str(), stdout);
}

// Reads the whole of path ("-" or none: standard input) as bytes.
bool ReadText(const char* path, std::string& text, std::string& error) {
    const bool from_stdin = path == nullptr || std::string_view(path) == "-";
    std::FILE* f = stdin;
    if (from_stdin) {
#if defined(_WIN32)
        _setmode(_fileno(stdin), _O_BINARY);  // keep CR LF as the device sent it
#endif
    } else {
        f = std::fopen(path, "rb");
        if (f == nullptr) {
            error = std::strerror(errno);
            return false;
        }
    }
    char buffer[1 << 16];
    size_t n;
    errno = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    const bool ok = std::ferror(f) == 0;
    if (!ok) error = errno != 0 ? std::strerror(errno) : "read error";
    if (!from_stdin) std::fclose(f);
    return ok;
}

}  // namespace

int RunParse(Args args) {
    const char* path = nullptr;
    bool json = false;
    bool explain = false;
    for (const char* a : args) {
        const std::string_view s(a);
        if (s == "--json") {
            json = true;
        } else if (s == "--explain") {
            explain = true;
        } else if (s.size() > 1 && s[0] == '-') {
            return UsageError("parse", "unknown option '" + std::string(s) + "'");
        } else if (path == nullptr) {
            path = a;
        } else {
            return UsageError("parse", "expected one file");
        }
    }

    std::string text;
    std::string error;
    if (!ReadText(path, text, error)) {
        const std::string name = path == nullptr ? "-" : path;
        std::fprintf(stderr, "kestrova: cannot read '%s': %s\n", name.c_str(), error.c_str());
        return kExitUsage;
    }
    // The library reads a NUL-terminated text: it ends at the first NUL.
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        std::fprintf(stderr,
                     "kestrova: warning: NUL byte at byte offset %zu; the text is cut there "
                     "(%zu of %zu bytes parsed)\n",
                     nul, nul, text.size());
        text.resize(nul);
    }

    // What a host gets, from the export, into a record cleared to zero...
    SysInfo record{};
    Kestrova_ParseSysInfo(text.c_str(), &record);
    // ...and the same scan watched line by line, which also gives the
    // channel count that the record does not hold.
    SysInfo watched{};
    Explainer explainer(&watched);
    ScanSysInfo(ActiveCodePage(), text.c_str(), &watched, explainer);
    if (std::memcmp(&record, &watched, sizeof record) != 0) {
        std::fprintf(stderr, "kestrova: internal error: the explained parse differs\n");
        return kExitUnsupported;
    }

    if (json) {
        const std::string explanation = explain ? JsonExplanation(explainer, text) : "";
        PrintRecordJson(record, explainer.channel_count(), explain ? &explanation : nullptr);
    } else {
        if (explain) PrintExplanation(explainer, text);
        PrintRecordText(record, explainer.channel_count());
    }
    return kExitOk;
}

}  // namespace kestrova::cli
