// SPDX-License-Identifier: MIT
// The two records of kestrova.h, field for field. Each char[] field is a
// byte array of the field's whole width (char[16][33] and char[16][20][32]
// flattened, channel after channel): a text that fills its field completely
// has no NUL, which a string marshalled as ByValTStr would cut by one.
using System.Runtime.InteropServices;

namespace Kestrova
{
    /// <summary><c>ServerParam</c>: a device family's fixed parameters, 496 bytes.</summary>
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    public struct ServerParam
    {
        /// <summary>The native size of the record.</summary>
        public const int Size = 496;

        /// <summary>The name that was asked for.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 40)] public byte[] Name;
        /// <summary>Video channels.</summary>
        public int CameraNumber;
        /// <summary>Serial ports.</summary>
        public int UartNumber;
        /// <summary>Digital inputs.</summary>
        public int DINumber;
        /// <summary>Digital outputs.</summary>
        public int DONumber;
        /// <summary>Video codec bits (<see cref="Kestrova.VideoCodec"/>).</summary>
        public int VideoCodec;
        /// <summary>Audio codec bits (<see cref="Kestrova.AudioCodec"/>).</summary>
        public int AudioCodec;
        /// <summary>Request path: video.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 40)] public byte[] VideoPath;
        /// <summary>Request path: downstream.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 40)] public byte[] DownstreamPath;
        /// <summary>Request path: upstream.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 40)] public byte[] UpstreamPath;
        /// <summary>Request path: all channels at once.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 40)] public byte[] QuadPath;
        /// <summary>Request path: camera control.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 40)] public byte[] CameraControlPath;
        /// <summary>Request path: recall.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 40)] public byte[] RecallPath;
        /// <summary>Request path: preset.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 40)] public byte[] PresetPath;
        /// <summary>Request path: read digital inputs.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 40)] public byte[] GetDIPath;
        /// <summary>Request path: set digital outputs.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 40)] public byte[] SetDOPath;
        /// <summary>Request path: send data.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 40)] public byte[] SendDataPath;
        /// <summary>Per-family value, passed on as the library has it.</summary>
        public int FamilyCode;
        /// <summary>Per-family text, passed on as the library has it.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 12)] public byte[] FamilyText;
        /// <summary>Four per-family values, passed on as the library has them.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 4)] public int[] FamilyValue;

        /// <summary>A cleared record, every array allocated at its field's width.</summary>
        public static ServerParam Create()
        {
            return new ServerParam
            {
                Name = new byte[40],
                VideoPath = new byte[40],
                DownstreamPath = new byte[40],
                UpstreamPath = new byte[40],
                QuadPath = new byte[40],
                CameraControlPath = new byte[40],
                RecallPath = new byte[40],
                PresetPath = new byte[40],
                GetDIPath = new byte[40],
                SetDOPath = new byte[40],
                SendDataPath = new byte[40],
                FamilyText = new byte[12],
                FamilyValue = new int[4],
            };
        }

    }

    /// <summary><c>SysInfo</c>: what the parser understood of a system-information text, 11208 bytes.</summary>
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    public struct SysInfo
    {
        /// <summary>The native size of the record.</summary>
        public const int Size = 11208;
        /// <summary>Bytes of each channel's Location text.</summary>
        public const int LocationWidth = 33;
        /// <summary>Bytes of each Preset slot.</summary>
        public const int PresetWidth = 32;

        /// <summary>The model text.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 41)] public byte[] Model;
        /// <summary>The host name.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 33)] public byte[] HostName;
        /// <summary>char[16][33]: channel c at byte 33 * c.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 16 * 33)] public byte[] Location;
        /// <summary>char[16][20][32]: channel c, slot p at byte 640 * c + 32 * p.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 16 * 20 * 32)] public byte[] Preset;
        /// <summary>The RTSP access name.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 256)] public byte[] RTSPAccessName;
        /// <summary>Never written by the library.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 2)] public byte[] Reserved;
        /// <summary>PTZ setting per channel; -1 when not sent.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 16)] public int[] PTZEnabled;
        /// <summary>major &lt;&lt; 16 | minor; -1 when not sent.</summary>
        public int CapVersion;
        /// <summary>-1 when not sent.</summary>
        public int Event;
        /// <summary>The RTSP port.</summary>
        public int RTSPPort;
        /// <summary>Cameras; 1 when not sent.</summary>
        public int CameraNumber;
        /// <summary>Serial ports.</summary>
        public int UartNumber;
        /// <summary>Digital inputs.</summary>
        public int DINumber;
        /// <summary>Digital outputs.</summary>
        public int DONumber;
        /// <summary>Video codec bits (<see cref="Kestrova.VideoCodec"/>).</summary>
        public int VideoCodec;
        /// <summary>Audio codec bits (<see cref="Kestrova.AudioCodec"/>).</summary>
        public int AudioCodec;
        /// <summary>1 when not sent.</summary>
        public int MotionDetectionMethod;
        /// <summary>Streaming protocol bits (<see cref="Kestrova.StreamingProtocol"/>).</summary>
        public int StreamingProtocol;

        /// <summary>A cleared record, every array allocated at its field's width.</summary>
        public static SysInfo Create()
        {
            return new SysInfo
            {
                Model = new byte[41],
                HostName = new byte[33],
                Location = new byte[16 * 33],
                Preset = new byte[16 * 20 * 32],
                RTSPAccessName = new byte[256],
                Reserved = new byte[2],
                PTZEnabled = new int[16],
            };
        }

    }
}
