// SPDX-License-Identifier: MIT
using System;
using System.Collections.Generic;
using System.Text;

namespace Kestrova
{
    /// <summary>What the parser understood of a device's system-information text,
    /// read from a <see cref="SysInfo"/>.</summary>
    /// <remarks>The record is cleared before the parse, so a field the text does not set
    /// holds its default (-1 for PTZEnabled, CapVersion and Event; 1 for CameraNumber and
    /// MotionDetectionMethod) or zero and empty text. Per-channel properties are indexed
    /// by channel, 0 to 15; Preset[channel][slot] has 20 slots. <see cref="Raw"/> keeps
    /// the record as the library filled it.</remarks>
    public sealed unsafe class SystemInformation
    {
        // Read fills every property; a failed parse throws before the
        // object is seen.
        private SystemInformation()
        {
            Model = HostName = RTSPAccessName = string.Empty;
            Location = Array.AsReadOnly(new string[0]);
            Preset = Array.AsReadOnly(new IReadOnlyList<string>[0]);
            PTZEnabled = Array.AsReadOnly(new int[0]);
        }

        // The parse goes straight into the object's own record, which Raw
        // later copies; of its 11208 bytes only the texts become strings.
        internal static SystemInformation Parse(byte[] terminated, Encoding encoding, out int status)
        {
            var info = new SystemInformation();
            fixed (SysInfoNative* raw = &info.raw)
            {
                status = Native.Kestrova_ParseSysInfo(terminated, raw);
                if (status == Native.StatusOk)
                    info.Read(raw, encoding);
            }
            return info;
        }

        private void Read(SysInfoNative* raw, Encoding encoding)
        {
            Model = Text.Field(raw->Model, 41, encoding);
            HostName = Text.Field(raw->HostName, 33, encoding);
            var locations = new string[Native.SysInfoChannels];
            var presets = new IReadOnlyList<string>[Native.SysInfoChannels];
            var ptz = new int[Native.SysInfoChannels];
            for (int c = 0; c < Native.SysInfoChannels; c++)
            {
                locations[c] = Text.Field(raw->Location + c * SysInfo.LocationWidth, SysInfo.LocationWidth, encoding);
                var slots = new string[Native.SysInfoPresetSlots];
                for (int p = 0; p < slots.Length; p++)
                {
                    int offset = (c * Native.SysInfoPresetSlots + p) * SysInfo.PresetWidth;
                    slots[p] = Text.Field(raw->Preset + offset, SysInfo.PresetWidth, encoding);
                }
                presets[c] = Array.AsReadOnly(slots);
                ptz[c] = raw->PTZEnabled[c];
            }
            Location = Array.AsReadOnly(locations);
            Preset = Array.AsReadOnly(presets);
            PTZEnabled = Array.AsReadOnly(ptz);
            RTSPAccessName = Text.Field(raw->RTSPAccessName, 256, encoding);
            CapVersion = raw->CapVersion;
            Event = raw->Event;
            RTSPPort = raw->RTSPPort;
            CameraNumber = raw->CameraNumber;
            UartNumber = raw->UartNumber;
            DINumber = raw->DINumber;
            DONumber = raw->DONumber;
            VideoCodec = (VideoCodec)raw->VideoCodec;
            AudioCodec = (AudioCodec)raw->AudioCodec;
            MotionDetectionMethod = raw->MotionDetectionMethod;
            StreamingProtocol = (StreamingProtocol)raw->StreamingProtocol;
        }

        private SysInfoNative raw;

        /// <summary>A copy of the record as the library filled it: each call returns a new
        /// one, so that changing its arrays changes neither this object nor a later copy.</summary>
        public SysInfo Raw
        {
            get { return raw.ToManaged(); }
        }
        /// <summary>The model text.</summary>
        public string Model { get; private set; }
        /// <summary>The host name.</summary>
        public string HostName { get; private set; }
        /// <summary>Each channel's location.</summary>
        public IReadOnlyList<string> Location { get; private set; }
        /// <summary>Each channel's 20 preset slots.</summary>
        public IReadOnlyList<IReadOnlyList<string>> Preset { get; private set; }
        /// <summary>The RTSP access name.</summary>
        public string RTSPAccessName { get; private set; }
        /// <summary>Each channel's PTZ setting; -1 when the text did not set it.</summary>
        public IReadOnlyList<int> PTZEnabled { get; private set; }
        /// <summary>major &lt;&lt; 16 | minor; -1 when the text did not set it.</summary>
        public int CapVersion { get; private set; }
        /// <summary>The major version of <see cref="CapVersion"/> (1 for CapVersion=0103); null
        /// when the text did not set it.</summary>
        public int? CapVersionMajor
        {
            get { return CapVersion < 0 ? (int?)null : CapVersion >> 16; }
        }
        /// <summary>The minor version of <see cref="CapVersion"/> (3 for CapVersion=0103); null
        /// when the text did not set it.</summary>
        public int? CapVersionMinor
        {
            get { return CapVersion < 0 ? (int?)null : CapVersion & 0xFFFF; }
        }
        /// <summary>-1 when the text did not set it.</summary>
        public int Event { get; private set; }
        /// <summary>The RTSP port.</summary>
        public int RTSPPort { get; private set; }
        /// <summary>Cameras; 1 when the text did not set it.</summary>
        public int CameraNumber { get; private set; }
        /// <summary>Serial ports.</summary>
        public int UartNumber { get; private set; }
        /// <summary>Digital inputs.</summary>
        public int DINumber { get; private set; }
        /// <summary>Digital outputs.</summary>
        public int DONumber { get; private set; }
        /// <summary>Video codecs.</summary>
        public VideoCodec VideoCodec { get; private set; }
        /// <summary>Audio codecs.</summary>
        public AudioCodec AudioCodec { get; private set; }
        /// <summary>1 when the text did not set it.</summary>
        public int MotionDetectionMethod { get; private set; }
        /// <summary>Streaming protocols.</summary>
        public StreamingProtocol StreamingProtocol { get; private set; }
    }
}
