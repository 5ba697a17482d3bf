// SPDX-License-Identifier: MIT
// The records' marshalled layout against the library's: the size and every
// field's offset, as the header gives them.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace Kestrova.Tests
{
    public static class LayoutTests
    {
        static readonly KeyValuePair<string, int>[] ServerParamOffsets =
        {
            F("Name", 0), F("CameraNumber", 40), F("UartNumber", 44), F("DINumber", 48), F("DONumber", 52),
            F("VideoCodec", 56), F("AudioCodec", 60), F("VideoPath", 64), F("DownstreamPath", 104),
            F("UpstreamPath", 144), F("QuadPath", 184), F("CameraControlPath", 224), F("RecallPath", 264),
            F("PresetPath", 304), F("GetDIPath", 344), F("SetDOPath", 384), F("SendDataPath", 424),
            F("FamilyCode", 464), F("FamilyText", 468), F("FamilyValue", 480),
        };

        static readonly KeyValuePair<string, int>[] SysInfoOffsets =
        {
            F("Model", 0), F("HostName", 41), F("Location", 74), F("Preset", 602), F("RTSPAccessName", 10842),
            F("Reserved", 11098), F("PTZEnabled", 11100), F("CapVersion", 11164), F("Event", 11168),
            F("RTSPPort", 11172), F("CameraNumber", 11176), F("UartNumber", 11180), F("DINumber", 11184),
            F("DONumber", 11188), F("VideoCodec", 11192), F("AudioCodec", 11196),
            F("MotionDetectionMethod", 11200), F("StreamingProtocol", 11204),
        };

        static KeyValuePair<string, int> F(string name, int offset)
        {
            return new KeyValuePair<string, int>(name, offset);
        }

        static void CheckLayout(Type record, int size, KeyValuePair<string, int>[] offsets)
        {
            Check.Equal(size, Marshal.SizeOf(record), record.Name + " size");
            var fields = record.GetFields(System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.Instance);
            Check.Equal(offsets.Length, fields.Length, record.Name + " field count");
            for (int i = 0; i < offsets.Length; i++)
            {
                Check.Equal(offsets[i].Key, fields[i].Name, record.Name + " field " + i);
                Check.Equal(offsets[i].Value, (int)Marshal.OffsetOf(record, offsets[i].Key), record.Name + "." + offsets[i].Key);
            }
        }

        [Test]
        public static void ServerParamIs496BytesWithEveryFieldAtItsOffset()
        {
            CheckLayout(typeof(ServerParam), 496, ServerParamOffsets);
            Check.Equal(ServerParam.Size, Marshal.SizeOf(typeof(ServerParam)), "ServerParam.Size");
        }

        [Test]
        public static void SysInfoIs11208BytesWithEveryFieldAtItsOffset()
        {
            CheckLayout(typeof(SysInfo), 11208, SysInfoOffsets);
            Check.Equal(SysInfo.Size, Marshal.SizeOf(typeof(SysInfo)), "SysInfo.Size");
        }

        [Test]
        public static void CreatedRecordsMarshalToClearedBytesOfTheirSize()
        {
            Check.Bytes(new byte[496], Records.ToBytes(ServerParam.Create()), "ServerParam.Create()");
            Check.Bytes(new byte[11208], Records.ToBytes(SysInfo.Create()), "SysInfo.Create()");
        }

        [Test]
        public static void EveryFieldLandsAtItsOffsetWhenMarshalled()
        {
            // A value in each field, then read back at the C offsets from the bytes.
            var p = ServerParam.Create();
            p.Name[39] = 0x11;
            p.CameraNumber = 0x22;
            p.AudioCodec = 0x33;
            p.SendDataPath[0] = 0x44;
            p.FamilyText[11] = 0x55;
            p.FamilyValue[3] = 0x66;
            byte[] pb = Records.ToBytes(p);
            Check.Equal(0x11, (int)pb[39], "Name[39]");
            Check.Equal(0x22, BitConverter.ToInt32(pb, 40), "CameraNumber");
            Check.Equal(0x33, BitConverter.ToInt32(pb, 60), "AudioCodec");
            Check.Equal(0x44, (int)pb[424], "SendDataPath");
            Check.Equal(0x55, (int)pb[479], "FamilyText[11]");
            Check.Equal(0x66, BitConverter.ToInt32(pb, 492), "FamilyValue[3]");

            var s = SysInfo.Create();
            s.Location[15 * 33] = 0x11;
            s.Preset[(3 * 20 + 2) * 32] = 0x22;
            s.Reserved[1] = 0x33;
            s.PTZEnabled[15] = 0x44;
            s.StreamingProtocol = 0x55;
            byte[] sb = Records.ToBytes(s);
            Check.Equal(0x11, (int)sb[569], "Location[15]");
            Check.Equal(0x22, (int)sb[2586], "Preset[3][2]");
            Check.Equal(0x33, (int)sb[11099], "Reserved[1]");
            Check.Equal(0x44, BitConverter.ToInt32(sb, 11160), "PTZEnabled[15]");
            Check.Equal(0x55, BitConverter.ToInt32(sb, 11204), "StreamingProtocol");
        }
    }

    public static class Records
    {
        public static byte[] ToBytes<T>(T record) where T : struct
        {
            int size = Marshal.SizeOf(typeof(T));
            IntPtr memory = Marshal.AllocHGlobal(size);
            try
            {
                Marshal.StructureToPtr(record, memory, false);
                var bytes = new byte[size];
                Marshal.Copy(memory, bytes, 0, size);
                return bytes;
            }
            finally
            {
                Marshal.FreeHGlobal(memory);
            }
        }
    }
}
