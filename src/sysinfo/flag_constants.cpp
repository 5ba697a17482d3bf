// SPDX-License-Identifier: MIT
// The header's named flag bits are the bits of the parser's flag tables:
// every row of each table has its constant, and no constant names a bit
// that its table lacks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "flag_name_tables.hpp"
#include "kestrova.h"

namespace kestrova {
namespace {

struct NamedBit {
    std::string_view name;  // as a device writes it
    int32_t constant;       // the header's constant for it
};

constexpr NamedBit kVideoCodecConstants[] = {
    {"JPEG", KESTROVA_VIDEO_CODEC_JPEG},
    {"H263", KESTROVA_VIDEO_CODEC_H263},
    {"MP4V", KESTROVA_VIDEO_CODEC_MP4V},
};

constexpr NamedBit kAudioCodecConstants[] = {
    {"G722", KESTROVA_AUDIO_CODEC_G722},
    {"G729", KESTROVA_AUDIO_CODEC_G729},
    {"AAC4", KESTROVA_AUDIO_CODEC_AAC4},
    {"GAMR", KESTROVA_AUDIO_CODEC_GAMR},
};

constexpr NamedBit kStreamingConstants[] = {
    {"SG_JPEG_HTTP", KESTROVA_STREAMING_SG_JPEG_HTTP},
    {"MP_MJPEG_HTTP", KESTROVA_STREAMING_MP_MJPEG_HTTP},
    {"3000_V_HTTP", KESTROVA_STREAMING_3000_V_HTTP},
    {"3000_AV_TCP", KESTROVA_STREAMING_3000_AV_TCP},
    {"3000_AV_UDP", KESTROVA_STREAMING_3000_AV_UDP},
    {"6000_AV_HTTP", KESTROVA_STREAMING_6000_AV_HTTP},
    {"6000_AV_UDP", KESTROVA_STREAMING_6000_AV_UDP},
    {"6000_TALK_HTTP", KESTROVA_STREAMING_6000_TALK_HTTP},
    {"RTSP_RTP_UDP", KESTROVA_STREAMING_RTSP_RTP_UDP},
    {"RTSP_RTP_TCP", KESTROVA_STREAMING_RTSP_RTP_TCP},
    {"RTSP_RTP_HTTP", KESTROVA_STREAMING_RTSP_RTP_HTTP},
    {"RTSP_RTP_MCAST", KESTROVA_STREAMING_RTSP_RTP_MCAST},
    {"RTP_MCAST", KESTROVA_STREAMING_RTP_MCAST},
};

// One constant a row, each equal to the bit of the row with its name. The
// bits of a table differ from row to row, so equal counts and one match
// each make the constants and the rows correspond one to one.
template <size_t N, size_t M>
constexpr bool ConstantsMatchTable(const std::array<FlagName, N>& table,
                                   const NamedBit (&constants)[M]) {
    if (N != M) return false;
    for (const NamedBit& c : constants) {
        bool found = false;
        for (const FlagName& row : table) {
            if (std::string_view(row.Name) == c.name) found = row.Bit == c.constant;
        }
        if (!found) return false;
    }
    return true;
}

static_assert(ConstantsMatchTable(VideoCodecTable, kVideoCodecConstants),
              "KESTROVA_VIDEO_CODEC_* and VideoCodecTable disagree");
static_assert(ConstantsMatchTable(AudioCodecTable, kAudioCodecConstants),
              "KESTROVA_AUDIO_CODEC_* and AudioCodecTable disagree");
static_assert(ConstantsMatchTable(StreamingProtocolTable, kStreamingConstants),
              "KESTROVA_STREAMING_* and StreamingProtocolTable disagree");

}  // namespace
}  // namespace kestrova
