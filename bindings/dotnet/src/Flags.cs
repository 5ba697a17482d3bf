// SPDX-License-Identifier: MIT
// The codec and streaming-protocol masks. Each member is one bit, named as
// the header names it, which is how devices write it; a name that begins
// with a digit has a leading underscore (3000_AV_TCP is _3000_AV_TCP).
using System;

namespace Kestrova
{
    /// <summary>Video codecs of ServerParam and SysInfo.</summary>
    [Flags]
    public enum VideoCodec
    {
        /// <summary>No video codec.</summary>
        None = 0,
        /// <summary>"JPEG".</summary>
        JPEG = 1,
        /// <summary>"H263".</summary>
        H263 = 2,
        /// <summary>"MP4V".</summary>
        MP4V = 4,
    }

    /// <summary>Audio codecs of ServerParam and SysInfo; the audio bits begin at 256.</summary>
    [Flags]
    public enum AudioCodec
    {
        /// <summary>No audio codec.</summary>
        None = 0,
        /// <summary>"G722".</summary>
        G722 = 0x100,
        /// <summary>"G729".</summary>
        G729 = 0x200,
        /// <summary>"AAC4".</summary>
        AAC4 = 0x400,
        /// <summary>"GAMR".</summary>
        GAMR = 0x800,
    }

    /// <summary>Streaming protocols of SysInfo.</summary>
    [Flags]
    public enum StreamingProtocol
    {
        /// <summary>No protocol.</summary>
        None = 0,
        /// <summary>"SG_JPEG_HTTP".</summary>
        SG_JPEG_HTTP = 1 << 0,
        /// <summary>"MP_MJPEG_HTTP".</summary>
        MP_MJPEG_HTTP = 1 << 1,
        /// <summary>"3000_V_HTTP".</summary>
        _3000_V_HTTP = 1 << 2,
        /// <summary>"3000_AV_TCP".</summary>
        _3000_AV_TCP = 1 << 3,
        /// <summary>"3000_AV_UDP".</summary>
        _3000_AV_UDP = 1 << 4,
        /// <summary>"6000_AV_HTTP".</summary>
        _6000_AV_HTTP = 1 << 5,
        /// <summary>"6000_AV_UDP".</summary>
        _6000_AV_UDP = 1 << 6,
        /// <summary>"6000_TALK_HTTP".</summary>
        _6000_TALK_HTTP = 1 << 7,
        /// <summary>"RTSP_RTP_UDP".</summary>
        RTSP_RTP_UDP = 1 << 8,
        /// <summary>"RTSP_RTP_TCP".</summary>
        RTSP_RTP_TCP = 1 << 9,
        /// <summary>"RTSP_RTP_HTTP".</summary>
        RTSP_RTP_HTTP = 1 << 10,
        /// <summary>"RTSP_RTP_MCAST".</summary>
        RTSP_RTP_MCAST = 1 << 11,
        /// <summary>"RTP_MCAST".</summary>
        RTP_MCAST = 1 << 12,
    }
}
