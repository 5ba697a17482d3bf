// SPDX-License-Identifier: MIT
// The names of the flag bits that the parser sets from the codec and
// streaming-protocol lists of a device's text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrova {

struct FlagName {
    const char* Name;
    int32_t Bit;
};

// The codec bits, also those of ServerParam's VideoCodec and AudioCodec.
inline constexpr std::array<FlagName, 3> VideoCodecTable{{
    {"JPEG", 1},
    {"H263", 2},
    {"MP4V", 4},
}};

// The audio bits start at 256; "GAMR" stands before "AAC4".
inline constexpr std::array<FlagName, 4> AudioCodecTable{{
    {"G722", 0x100},
    {"G729", 0x200},
    {"GAMR", 0x800},
    {"AAC4", 0x400},
}};

inline constexpr std::array<FlagName, 13> StreamingProtocolTable{{
    {"SG_JPEG_HTTP", 1 << 0},
    {"MP_MJPEG_HTTP", 1 << 1},
    {"3000_V_HTTP", 1 << 2},
    {"3000_AV_TCP", 1 << 3},
    {"3000_AV_UDP", 1 << 4},
    {"6000_AV_HTTP", 1 << 5},
    {"6000_AV_UDP", 1 << 6},
    {"6000_TALK_HTTP", 1 << 7},
    {"RTSP_RTP_UDP", 1 << 8},
    {"RTSP_RTP_TCP", 1 << 9},
    {"RTSP_RTP_HTTP", 1 << 10},
    {"RTSP_RTP_MCAST", 1 << 11},
    {"RTP_MCAST", 1 << 12},
}};

// The longest flag name: a table holds none longer, and a token longer than
// this after trimming matches nothing. The store packs each name into two
// eight-byte words, which hold this many characters.
inline constexpr size_t kMaxFlagTokenLength = 16;

}  // namespace kestrova
