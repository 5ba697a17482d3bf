// SPDX-License-Identifier: MIT
#include "references.hpp"

#include <ini.h>

#include <cstdlib>
#include <cstring>

namespace kestrova_bench {
namespace {

// Bounded text copy, zero-filled as the library's own store does.
void CopyText(char* field, const char* value, size_t limit) {
    // A value of limit characters or more fills the field completely and leaves no terminating
    // zero: 40 characters into a 32-byte field store the first 32, and the memset below then
    // clears 0 bytes.
    const size_t n = strnlen(value, limit);
    std::memcpy(field, value, n);
    std::memset(field + n, 0, limit - n);
}

// strtol stops at the first character that is not a digit, so "8080abc" gives 8080, and text
// without a leading number gives 0.
int ToInt(const char* value) {
    return static_cast<int>(std::strtol(value, nullptr, 10));
}

// The -1 for any other character must be tested before the result is used as an array index, as
// the callers do with c >= 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A channel suffix: one hex digit, or nothing on a single-channel device.
int ChannelSuffix(const char* suffix) {
    // This test comes first because suffix[1] may only be read when suffix[0] is not the
    // terminator. "LocationA" gives channel 10, while "Location10" has two characters left, gives
    // -1 and is ignored.
    if (suffix[0] == '\0') return 0;
    if (suffix[1] != '\0') return -1;
    return HexDigit(suffix[0]);
}

// One name a flag list may hold, compared exactly and case-sensitively, and the bit it sets in the
// record's field.
struct Flag {
    const char* name;
    int bit;
};

constexpr Flag kVideoFlags[] = {{"JPEG", 1}, {"H263", 2}, {"MP4V", 4}};
constexpr Flag kAudioFlags[] = {{"G722", 0x100}, {"G729", 0x200}, {"GAMR", 0x800}, {"AAC4", 0x400}};
// The bits run from 0 to 12 in row order, one for each protocol, so any mix of them fits one
// int32_t.
constexpr Flag kStreamingFlags[] = {
    {"SG_JPEG_HTTP", 1},      {"MP_MJPEG_HTTP", 1 << 1},  {"3000_V_HTTP", 1 << 2},
    {"3000_AV_TCP", 1 << 3},  {"3000_AV_UDP", 1 << 4},    {"6000_AV_HTTP", 1 << 5},
    {"6000_AV_UDP", 1 << 6},  {"6000_TALK_HTTP", 1 << 7}, {"RTSP_RTP_UDP", 1 << 8},
    {"RTSP_RTP_TCP", 1 << 9}, {"RTSP_RTP_HTTP", 1 << 10}, {"RTSP_RTP_MCAST", 1 << 11},
    {"RTP_MCAST", 1 << 12}};

// ORs the bit of each known name into *field and never clears one, so a key that appears twice
// adds up and the caller must zero the field beforehand. "JPEG, MP4V" with kVideoFlags gives 1 | 4
// = 5; unknown names add nothing.
template <size_t N>
void AddFlags(int32_t* field, const char* value, const Flag (&flags)[N]) {
    char token[64];
    const char* p = value;
    for (;;) {
        // Without a further comma the token runs to the end of the value, and the loop ends after
        // handling it.
        const char* comma = std::strchr(p, ',');
        size_t n = comma != nullptr ? static_cast<size_t>(comma - p) : std::strlen(p);
        const char* start = p;
        // Trimming only moves the start and the length; the value itself stays untouched.
        while (n > 0 && (*start == ' ' || *start == '\t')) {
            ++start;
            --n;
        }
        while (n > 0 && (start[n - 1] == ' ' || start[n - 1] == '\t')) --n;
        // Strictly less, so that the terminator written below still fits. A token of 64 characters
        // or more is dropped, which loses nothing because no flag name is that long.
        if (n < sizeof token) {
            std::memcpy(token, start, n);
            token[n] = '\0';
            for (const Flag& f : flags) {
                if (std::strcmp(token, f.name) == 0) {
                    *field |= f.bit;
                    break;
                }
            }
        }
        if (comma == nullptr) break;
        p = comma + 1;
    }
}

// inih calls this once for each name and value pair and passes the record as user. The section
// argument is ignored, so a key counts wherever it stands, and names that match no branch are
// skipped.
int Handler(void* user, const char*, const char* name, const char* value) {
    auto* info = static_cast<SysInfo*>(user);
    if (std::strcmp(name, "Model") == 0) {
        CopyText(info->Model, value, 40);
    } else if (std::strcmp(name, "HostName") == 0) {
        CopyText(info->HostName, value, 32);
    } else if (std::strncmp(name, "Location", 8) == 0) {
        // The prefix comparison lets the rest of the name through as the channel suffix, which
        // ChannelSuffix then checks before anything is stored.
        const int c = ChannelSuffix(name + 8);
        if (c >= 0) CopyText(info->Location[c], value, 32);
    } else if (std::strcmp(name, "CapVersion") == 0) {
        const long v = std::strtol(value, nullptr, 10);
        // The hundreds go to the upper 16 bits and the last two digits to the lower: 1234 becomes
        // 12 << 16 | 34, which is 786466.
        info->CapVersion = static_cast<int32_t>((v / 100) << 16 | (v % 100));
    } else if (std::strcmp(name, "Event") == 0) {
        info->Event = ToInt(value);
    } else if (std::strcmp(name, "RTSPPort") == 0) {
        info->RTSPPort = ToInt(value);
    } else if (std::strcmp(name, "RTSPAccessName") == 0) {
        CopyText(info->RTSPAccessName, value, 256);
    } else if (std::strncmp(name, "Preset", 6) == 0) {
        const char* s = name + 6;
        // The short form names channel 0, so "Preset3" fills Preset[0][3]. The tests run from left
        // to right and stop at the first failure, so no character after the terminator is read.
        if (s[0] != '\0' && s[1] == '\0' && s[0] >= '0' && s[0] <= '9') {
            CopyText(info->Preset[0][s[0] - '0'], value, 32);
        } else if (s[0] != '\0' && s[1] == '-' && s[2] >= '0' && s[2] <= '9' && s[3] == '\0') {
            // The long form has a hex channel and a decimal preset: "PresetA-3" fills
            // Preset[10][3].
            const int c = HexDigit(s[0]);
            if (c >= 0) CopyText(info->Preset[c][s[2] - '0'], value, 32);
        }
    } else if (std::strncmp(name, "PTZEnabled", 10) == 0) {
        const int c = ChannelSuffix(name + 10);
        if (c >= 0) info->PTZEnabled[c] = ToInt(value);
    } else if (std::strcmp(name, "CameraNumber") == 0) {
        info->CameraNumber = ToInt(value);
    } else if (std::strcmp(name, "UartNumber") == 0) {
        info->UartNumber = ToInt(value);
    } else if (std::strcmp(name, "DINumber") == 0) {
        info->DINumber = ToInt(value);
    } else if (std::strcmp(name, "DONumber") == 0) {
        info->DONumber = ToInt(value);
    } else if (std::strcmp(name, "VideoCodec") == 0) {
        AddFlags(&info->VideoCodec, value, kVideoFlags);
    } else if (std::strcmp(name, "AudioCodec") == 0) {
        AddFlags(&info->AudioCodec, value, kAudioFlags);
    } else if (std::strcmp(name, "MotionDetectionMethod") == 0) {
        info->MotionDetectionMethod = ToInt(value);
    } else if (std::strcmp(name, "StreamingProtocol") == 0) {
        AddFlags(&info->StreamingProtocol, value, kStreamingFlags);
    }
    // inih takes a nonzero result as success; zero would mark the line as an error.
    return 1;
}

}  // namespace

void ParseWithInih(const char* text, SysInfo* info) {
    // The same defaults the library writes, so both start from equal ground.
    for (int32_t& p : info->PTZEnabled) p = -1;
    // Only the fields set here start afresh. Others, such as the texts and RTSPPort, keep what the
    // record held unless a key in the text overwrites them.
    info->CapVersion = -1;
    info->Event = -1;
    info->CameraNumber = 1;
    info->VideoCodec = 0;
    info->AudioCodec = 0;
    info->MotionDetectionMethod = 1;
    info->StreamingProtocol = 0;
    ini_parse_string(text, Handler, info);
}

size_t TwoPassLineScan(const char* text, size_t size) {
    size_t touched = 0;
    const char* const end = text + size;
    for (int pass = 0; pass < 2; ++pass) {
        const char* p = text;
        while (p < end) {
            // A last line without a terminator ends at the end of the text instead.
            const void* found = std::memchr(p, '\n', static_cast<size_t>(end - p));
            const char* line_end = found != nullptr ? static_cast<const char*>(found) : end;
            // Adding the first byte and the length makes the result depend on both reads, so the
            // work cannot be dropped as unused. "ab\nc" adds 97 + 2 and 99 + 1 in each pass, 398
            // in all.
            touched += static_cast<unsigned char>(*p) + static_cast<size_t>(line_end - p);
            p = line_end + 1;
        }
    }
    return touched;
}

}  // namespace kestrova_bench
