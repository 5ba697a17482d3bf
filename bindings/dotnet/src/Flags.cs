// SPDX-License-Identifier: MIT
// The codec and streaming-protocol masks. Each member is one bit, named as
// the header names it, which is how devices write it; a name that begins
// with a digit has a leading underscore (3000_AV_TCP is _3000_AV_TCP);
// DeviceFlags gives the names in the devices' own spelling.
using System;
using System.Collections.Generic;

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

    /// <summary>The masks' bits in the spelling devices write them: "3000_AV_TCP" for
    /// <see cref="StreamingProtocol._3000_AV_TCP"/>, "JPEG" for <see cref="VideoCodec.JPEG"/>.</summary>
    public static class DeviceFlags
    {
        /// <summary>The device names of the known bits of a mask, lowest bit first; bits that
        /// no name carries are left out.</summary>
        public static IReadOnlyList<string> DeviceNames(this VideoCodec mask)
        {
            return Names(typeof(VideoCodec), (long)mask);
        }

        /// <summary>The device names of the known bits of a mask, lowest bit first.</summary>
        public static IReadOnlyList<string> DeviceNames(this AudioCodec mask)
        {
            return Names(typeof(AudioCodec), (long)mask);
        }

        /// <summary>The device names of the known bits of a mask, lowest bit first.</summary>
        public static IReadOnlyList<string> DeviceNames(this StreamingProtocol mask)
        {
            return Names(typeof(StreamingProtocol), (long)mask);
        }

        /// <summary>The device name of one known bit; throws <see cref="ArgumentException"/>
        /// for a value that is not exactly one named bit.</summary>
        public static string DeviceName(this VideoCodec bit)
        {
            return Name(typeof(VideoCodec), bit);
        }

        /// <summary>The device name of one known bit.</summary>
        public static string DeviceName(this AudioCodec bit)
        {
            return Name(typeof(AudioCodec), bit);
        }

        /// <summary>The device name of one known bit.</summary>
        public static string DeviceName(this StreamingProtocol bit)
        {
            return Name(typeof(StreamingProtocol), bit);
        }

        /// <summary>The bit of type T (VideoCodec, AudioCodec or StreamingProtocol) that a
        /// device name stands for; case matters, as it does to the parser. False for a name
        /// that no bit carries, and for null, as Enum.TryParse answers. T is an enum: any other
        /// type does not compile.</summary>
        public static bool TryFromDeviceName<T>(string name, out T bit) where T : struct, Enum
        {
            foreach (KeyValuePair<string, long> member in Members(typeof(T)))
            {
                if (member.Value != 0 && Spelling(member.Key) == name)
                {
                    bit = (T)Enum.Parse(typeof(T), member.Key);
                    return true;
                }
            }
            bit = default(T);
            return false;
        }

        // The members of a mask type and their numbers, in the order of the
        // numbers, read by name (which needs no code made at run time).
        private static List<KeyValuePair<string, long>> Members(Type type)
        {
            var members = new List<KeyValuePair<string, long>>();
            foreach (string name in Enum.GetNames(type))
                members.Add(new KeyValuePair<string, long>(name, Convert.ToInt64(Enum.Parse(type, name))));
            members.Sort((a, b) => a.Value.CompareTo(b.Value));
            return members;
        }

        private static IReadOnlyList<string> Names(Type type, long mask)
        {
            var names = new List<string>();
            foreach (KeyValuePair<string, long> member in Members(type))
            {
                long bit = member.Value;
                if (bit != 0 && (mask & bit) == bit)
                    names.Add(Spelling(member.Key));
            }
            return names.AsReadOnly();
        }

        private static string Name(Type type, object bit)
        {
            long value = Convert.ToInt64(bit);
            string? name = value == 0 || (value & (value - 1)) != 0 ? null : Enum.GetName(type, bit);
            if (name == null)
                throw new ArgumentException(value + " is not a single " + type.Name + " bit", nameof(bit));
            return Spelling(name);
        }

        // A member for a name that begins with a digit has a leading underscore.
        private static string Spelling(string member)
        {
            return member[0] == '_' ? member.Substring(1) : member;
        }
    }
}
