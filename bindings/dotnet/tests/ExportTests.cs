// SPDX-License-Identifier: MIT
// Each of the nine exports called through Native, with both the byte and
// the string forms of its text arguments.
using System;
using System.Runtime.InteropServices;
using System.Text;

using Xunit;

namespace Kestrova.Tests
{
    public class ExportTests
    {
        static byte[] Z(string text)
        {
            return Encoding.ASCII.GetBytes(text + "\0");
        }

        static string Str(byte[] field, int offset, int width)
        {
            int nul = Array.IndexOf(field, (byte)0, offset, width);
            return Encoding.ASCII.GetString(field, offset, (nul < 0 ? offset + width : nul) - offset);
        }

        [Fact]
        public static void GetVersionInfo()
        {
            byte major, minor, patch, build;
            Check.Equal(0, Native.Kestrova_GetVersionInfo(out major, out minor, out patch, out build), "status");
            Check.Equal(new Version(Native.VersionMajor, Native.VersionMinor, Native.VersionPatch, Native.VersionBuild),
                        new Version(major, minor, patch, build), "version");
        }

        [Fact]
        public static void GetMappingFriendlyName()
        {
            var buffer = new byte[Native.FriendlyNameSize + 4];
            for (int i = 0; i < buffer.Length; i++)
                buffer[i] = 0xAA;
            var exact = new byte[Native.FriendlyNameSize];
            Check.Equal(0, Native.Kestrova_GetMappingFriendlyName(Z("KD5063-1K0001XY"), exact), "bytes: status");
            Check.Equal("QN81630001X", Str(exact, 0, 12), "bytes: name");
            Check.Equal(0, Native.Kestrova_GetMappingFriendlyName("KD5063-1T-MOVA", buffer), "string: status");
            Check.Equal("QN8167-MOVA", Str(buffer, 0, 12), "string: name");
            Check.Equal(0xAA, (int)buffer[12], "nothing written past the 12 bytes");
            var untouched = new byte[12];
            untouched[0] = 0x7F;
            Check.Equal(Native.StatusNotFound, Native.Kestrova_GetMappingFriendlyName("QN5463", untouched), "short id");
            Check.Equal(0x7F, (int)untouched[0], "nothing written on failure");
        }

        delegate int ParamExport(byte[] key, ref ServerParam param);

        // A cleared record filled by export from the byte form of key, which
        // it is to find, naming the record name.
        static ServerParam Found(ParamExport export, string key, string name)
        {
            var p = ServerParam.Create();
            Check.Equal(0, export(Z(key), ref p), "bytes: status");
            Check.Equal(name, Str(p.Name, 0, 40), "Name");
            return p;
        }

        [Fact]
        public static void GetParamForServer()
        {
            var p = Found(Native.Kestrova_GetParamForServer, "KD5063-1K0001XY", "QN81630001X");
            Check.Equal(2, p.VideoCodec, "VideoCodec");
            Check.Equal("/cgi-bin/video.263", Str(p.VideoPath, 0, 40), "VideoPath");
            var q = ServerParam.Create();
            Check.Equal(0, Native.Kestrova_GetParamForServer("QN5463-ABCDEFGHIJ", ref q), "string: status");
            Check.Equal(4, q.CameraNumber, "CameraNumber");
            Check.Equal("/cgi-bin/quad.cgi", Str(q.QuadPath, 0, 40), "QuadPath");
            var r = ServerParam.Create();
            r.CameraNumber = 77;
            Check.Equal(Native.StatusNotFound, Native.Kestrova_GetParamForServer("XX0000-UNKNOWN", ref r), "unknown");
            Check.Equal(77, r.CameraNumber, "record untouched on failure");
        }

        [Fact]
        public static void ARecordsArraysComeBackAtTheirFieldsWidths()
        {
            // An unknown id leaves the record as it went in: each array cut
            // to its field or filled with zeros, a missing one all zeros.
            var cases = new[]
            {
                new { Bytes = (byte[])null, Ints = (int[])null, Name = new byte[40], Values = new int[4] },
                new { Bytes = new byte[] { 0x41, 0x42 }, Ints = new[] { 7, 8 }, Name = Pad(new byte[] { 0x41, 0x42 }, 40),
                      Values = new[] { 7, 8, 0, 0 } },
                new { Bytes = Filled(0x51, 50), Ints = new[] { 1, 2, 3, 4, 5, 6 }, Name = Filled(0x51, 40),
                      Values = new[] { 1, 2, 3, 4 } },
            };
            foreach (var c in cases)
            {
                string what = c.Bytes == null ? "missing" : c.Bytes.Length + " bytes";
                var r = ServerParam.Create();
                r.Name = c.Bytes;
                r.SendDataPath = c.Bytes;
                r.FamilyText = c.Bytes;
                r.FamilyValue = c.Ints;
                Check.Equal(Native.StatusNotFound, Native.Kestrova_GetParamForServer("XX0000-UNKNOWN", ref r), what + ": unknown");
                Check.Bytes(c.Name, r.Name, what + ": Name");
                Check.Bytes(c.Name, r.SendDataPath, what + ": SendDataPath");
                Check.Bytes(Pad(c.Name, 12), r.FamilyText, what + ": FamilyText");
                Check.Equal(string.Join(",", c.Values), string.Join(",", r.FamilyValue), what + ": FamilyValue");
            }
        }

        static byte[] Filled(byte value, int width)
        {
            var bytes = new byte[width];
            for (int i = 0; i < width; i++)
                bytes[i] = value;
            return bytes;
        }

        static byte[] Pad(byte[] bytes, int width)
        {
            var padded = new byte[width];
            Array.Copy(bytes, padded, Math.Min(width, bytes.Length));
            return padded;
        }

        [Fact]
        public static void GetParamForServerByFriendlyName()
        {
            var p = Found(Native.Kestrova_GetParamForServerByFriendlyName, "KD4066", "KD4066");
            Check.Equal(0x800, p.AudioCodec, "family KD41x8's AudioCodec");
            Check.Equal(0, Native.Kestrova_GetParamForServerByFriendlyName("KD81x3-BESK", ref p), "string: status");
            Check.Equal(0, p.AudioCodec, "family KD4066's AudioCodec");
            Check.Equal(Native.StatusNotFound, Native.Kestrova_GetParamForServerByFriendlyName("QN816X", ref p), "family name");
        }

        [Fact]
        public static void EnumerateSupportingModeAndFreeFriendlyNameList()
        {
            IntPtr list;
            int count;
            Check.Equal(0, Native.Kestrova_EnumerateSupportingMode(out list, out count), "status");
            Check.Equal(Native.FriendlyNameCount, count, "count");
            var first = new byte[Native.FriendlyNameBlockSize];
            Marshal.Copy(Marshal.ReadIntPtr(list, 0), first, 0, first.Length);
            Check.Equal("QN5463", Str(first, 0, 20), "slot 0");
            for (int i = 6; i < first.Length; i++)
                Check.Equal(0, (int)first[i], "slot 0 byte " + i);
            Check.Equal(0, Native.Kestrova_FreeFriendlyNameList(ref list), "free status");
            Check.Equal(IntPtr.Zero, list, "list pointer after the release");
            Check.Equal(0, Native.Kestrova_FreeFriendlyNameList(ref list), "a null list is left alone");
        }

        [Fact]
        public static void ParseSysInfo()
        {
            var s = SysInfo.Create();
            Check.Equal(0, Native.Kestrova_ParseSysInfo(Z("Model=QN5463\nLocation1=Hall\nVideoCodec=JPEG,MP4V\n"), ref s), "bytes: status");
            Check.Equal("QN5463", Str(s.Model, 0, 41), "Model");
            Check.Equal("Hall", Str(s.Location, 33, 33), "Location[1]");
            Check.Equal(5, s.VideoCodec, "VideoCodec");
            Check.Equal(-1, s.PTZEnabled[0], "PTZEnabled default");
            var t = SysInfo.Create();
            Check.Equal(0, Native.Kestrova_ParseSysInfo("CapVersion=0102\r\nStreamingProtocol=RTSP_RTP_UDP,RTSP_RTP_TCP", ref t), "string: status");
            Check.Equal(65538, t.CapVersion, "CapVersion");
            Check.Equal(768, t.StreamingProtocol, "StreamingProtocol");
        }

        [Fact]
        public static void SetAndGetDataFilePath()
        {
            var buffer = new byte[Native.DataFilePathSize];
            Check.Equal(0, Native.Kestrova_SetDataFilePath(Z("/var/lib/host/a.dat")), "bytes: set");
            Check.Equal(0, Native.Kestrova_GetDataFilePath(buffer), "get");
            Check.Equal("/var/lib/host/a.dat", Str(buffer, 0, 260), "path");
            // The export itself keeps its first 259 bytes of a longer path.
            Check.Equal(0, Native.Kestrova_SetDataFilePath(new string('p', 300)), "string: set 300 bytes");
            Check.Equal(0, Native.Kestrova_GetDataFilePath(buffer), "get");
            Check.Equal(new string('p', 259), Str(buffer, 0, 260), "cut to 259");
            Check.Equal(0, Native.Kestrova_SetDataFilePath(""), "string: set empty");
            buffer[0] = 0x7F;
            Check.Equal(Native.StatusNotFound, Native.Kestrova_GetDataFilePath(buffer), "empty path");
            Check.Equal(0x7F, (int)buffer[0], "nothing written");
        }
    }
}
