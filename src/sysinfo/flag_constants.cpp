// SPDX-License-Identifier: MIT
// The header's named flag bits are the bits of the parser's flag tables:
// every row of each table has its constant, and no constant names a bit
// that its table lacks.
#include "flag_name_tables.hpp"
#include "kestrova.h"
#include "sysinfo_table_checks.hpp"

namespace kestrova {
namespace {

using sysinfo_checks::ConstantsMatchTable;
using sysinfo_checks::NamedBit;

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

static_assert(ConstantsMatchTable(VideoCodecTable, kVideoCodecConstants),
              "KESTROVA_VIDEO_CODEC_* and VideoCodecTable disagree");
static_assert(ConstantsMatchTable(AudioCodecTable, kAudioCodecConstants),
              "KESTROVA_AUDIO_CODEC_* and AudioCodecTable disagree");
static_assert(ConstantsMatchTable(StreamingProtocolTable, kStreamingConstants),
              "KESTROVA_STREAMING_* and StreamingProtocolTable disagree");

}  // namespace
}  // namespace kestrova
