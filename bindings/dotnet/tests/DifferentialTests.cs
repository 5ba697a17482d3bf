// SPDX-License-Identifier: MIT
// The binding against direct calls of the same exports on a few thousand
// generated identification strings and system-information texts. The
// direct calls are declared here with plain pointers into unmanaged memory,
// so they share nothing with the binding's declarations or records: the
// binding's record must marshal to the same bytes, and each property must
// be the text or number at its C offset. Latin-1 keeps every byte value.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

using Xunit;

namespace Kestrova.Tests
{
    public class DifferentialTests
    {
        [DllImport("kestrova", EntryPoint = "Kestrova_GetMappingFriendlyName", CallingConvention = CallingConvention.Winapi)]
        static extern int DirectMap(byte[] id, IntPtr name);

        [DllImport("kestrova", EntryPoint = "Kestrova_GetParamForServer", CallingConvention = CallingConvention.Winapi)]
        static extern int DirectParam(byte[] id, IntPtr record);

        [DllImport("kestrova", EntryPoint = "Kestrova_GetParamForServerByFriendlyName", CallingConvention = CallingConvention.Winapi)]
        static extern int DirectParamByName(byte[] name, IntPtr record);

        [DllImport("kestrova", EntryPoint = "Kestrova_ParseSysInfo", CallingConvention = CallingConvention.Winapi)]
        static extern int DirectParse(byte[] text, IntPtr record);

        static readonly Encoding Latin1 = Encoding.GetEncoding("iso-8859-1");
        static readonly KestrovaLibrary Lib = new KestrovaLibrary(Latin1);
        static readonly string[] LongPrefixes = { "QN5063-4K", "KD5063-1K", "KD5063-1T" };

        // Calls export with the terminated text and a cleared block of size
        // bytes (filled with fill), and returns the status and the block.
        static int Direct(Func<byte[], IntPtr, int> export, byte[] text, int size, byte fill, out byte[] block)
        {
            IntPtr memory = Marshal.AllocHGlobal(size);
            try
            {
                block = new byte[size];
                for (int i = 0; i < size; i++)
                    block[i] = fill;
                Marshal.Copy(block, 0, memory, size);
                var terminated = new byte[text.Length + 1];
                Buffer.BlockCopy(text, 0, terminated, 0, text.Length);
                int status = export(terminated, memory);
                Marshal.Copy(memory, block, 0, size);
                return status;
            }
            finally
            {
                Marshal.FreeHGlobal(memory);
            }
        }

        static string TextAt(byte[] record, int offset, int width)
        {
            int nul = Array.IndexOf(record, (byte)0, offset, width);
            return Latin1.GetString(record, offset, (nul < 0 ? offset + width : nul) - offset);
        }

        static void CheckParameters(byte[] c, DeviceParameters p, string what)
        {
            Check.Bytes(c, Records.ToBytes(p.Raw), what + ": record");
            Check.Equal(TextAt(c, 0, 40), p.Name, what + ": Name");
            Check.Equal(BitConverter.ToInt32(c, 40), p.CameraNumber, what + ": CameraNumber");
            Check.Equal(BitConverter.ToInt32(c, 44), p.UartNumber, what + ": UartNumber");
            Check.Equal(BitConverter.ToInt32(c, 48), p.DINumber, what + ": DINumber");
            Check.Equal(BitConverter.ToInt32(c, 52), p.DONumber, what + ": DONumber");
            Check.Equal(BitConverter.ToInt32(c, 56), (int)p.VideoCodec, what + ": VideoCodec");
            Check.Equal(BitConverter.ToInt32(c, 60), (int)p.AudioCodec, what + ": AudioCodec");
            string[] paths = { p.VideoPath, p.DownstreamPath, p.UpstreamPath, p.QuadPath, p.CameraControlPath,
                               p.RecallPath, p.PresetPath, p.GetDIPath, p.SetDOPath, p.SendDataPath };
            for (int i = 0; i < paths.Length; i++)
                Check.Equal(TextAt(c, 64 + 40 * i, 40), paths[i], what + ": path " + i);
            Check.Equal(BitConverter.ToInt32(c, 464), p.FamilyCode, what + ": FamilyCode");
            Check.Equal(TextAt(c, 468, 12), p.FamilyText, what + ": FamilyText");
            for (int i = 0; i < 4; i++)
                Check.Equal(BitConverter.ToInt32(c, 480 + 4 * i), p.FamilyValue[i], what + ": FamilyValue");
        }

        static byte[] RandomId(Random rng, string[] names)
        {
            const string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_ xX";
            int shape = rng.Next(6);
            string start = shape == 0 ? LongPrefixes[rng.Next(3)] : shape == 1 ? "" : names[rng.Next(names.Length)];
            var id = new List<byte>(Latin1.GetBytes(start));
            for (int n = rng.Next(14); n > 0; n--)
                id.Add((byte)alphabet[rng.Next(alphabet.Length)]);
            for (int n = id.Count > 0 ? rng.Next(3) : 0; n > 0; n--)
                id[rng.Next(id.Count)] = (byte)rng.Next(1, 256);
            if (id.Count > 0 && rng.Next(5) == 0)
            {
                int cut = rng.Next(id.Count);
                id.RemoveRange(cut, id.Count - cut);
            }
            return id.ToArray();
        }

        [Fact]
        public static void IdentificationStrings()
        {
            var rng = new Random(13);
            string[] names = Lib.GetSupportedModels();
            int supported = 0, unsupported = 0;
            for (int n = 0; n < 3000; n++)
            {
                byte[] id = RandomId(rng, names);
                string text = Latin1.GetString(id);
                string what = "id \"" + text + "\"";

                byte[] buffer;
                int status = Direct(DirectMap, id, 16, 0xAA, out buffer);
                Check.Equal(status == 0 ? TextAt(buffer, 0, 12) : null, Lib.GetFriendlyName(text), what);
                if (status == 0) supported++; else unsupported++;

                DeviceParameters p;
                byte[] record;
                status = Direct(DirectParam, id, ServerParam.Size, 0, out record);
                Check.Equal(status == 0, Lib.TryGetParamForServer(text, out p), what + ": found");
                if (status == 0)
                    CheckParameters(record, p, what);
                status = Direct(DirectParamByName, id, ServerParam.Size, 0, out record);
                Check.Equal(status == 0, Lib.TryGetParamForServerByFriendlyName(text, out p), what + ": found by name");
                if (status == 0)
                    CheckParameters(record, p, what + " by name");
            }
            Check.That(supported > 500 && unsupported > 500, "both outcomes: " + supported + " and " + unsupported);
        }

        static readonly string[] Keys =
        {
            "Model", "HostName", "Location", "CapVersion", "Event", "RTSPPort", "RTSPAccessName", "Preset",
            "PTZEnabled", "CameraNumber", "UartNumber", "DINumber", "DONumber", "VideoCodec", "AudioCodec",
            "MotionDetectionMethod", "StreamingProtocol", "hostname", "Presets", "X",
        };
        static readonly string[] Suffixes = { "", "", "0", "3", "F", "g", "1-9", "3-2", "10", "2-", "A-0" };
        static readonly string[] Flags =
        {
            "JPEG", "H263", "MP4V", "G722", "G729", "AAC4", "GAMR", "SG_JPEG_HTTP", "MP_MJPEG_HTTP", "3000_V_HTTP",
            "3000_AV_TCP", "3000_AV_UDP", "6000_AV_HTTP", "6000_AV_UDP", "6000_TALK_HTTP", "RTSP_RTP_UDP",
            "RTSP_RTP_TCP", "RTSP_RTP_HTTP", "RTSP_RTP_MCAST", "RTP_MCAST", "jpeg", "MPEG4", "",
        };

        static string RandomValue(Random rng, string key, string[] names)
        {
            var value = new StringBuilder();
            int shape = rng.Next(8);
            if (key == "Model" && shape < 5)
            {
                value.Append(rng.Next(4) == 0 ? LongPrefixes[rng.Next(3)] : names[rng.Next(names.Length)]);
                for (int n = rng.Next(40); n > 0; n--)
                    value.Append("-0123456789AFRfz"[rng.Next(16)]);
            }
            else if (shape == 0)
                value.Append(new[] { "0", "1", "4", "16", "102", "200", "2147483647", "2147483648", "99999999999" }[rng.Next(9)]);
            else if (shape == 1)
                for (int n = rng.Next(7); n > 0; n--)
                    value.Append((char)('0' + rng.Next(10)));
            else if (shape == 2)
                for (int n = rng.Next(6); n > 0; n--)
                    value.Append(n == 1 ? "" : ",").Append(new[] { "", " ", "\t" }[rng.Next(3)]).Append(Flags[rng.Next(Flags.Length)]);
            else if (shape == 3)
                value.Append('q', new[] { 31, 32, 33, 40, 255, 256, 260, 300 }[rng.Next(8)]);
            else if (shape == 4)
                for (int n = rng.Next(40); n > 0; n--)
                {
                    int b = rng.Next(1, 256);
                    value.Append(b == 10 || b == 13 ? 'z' : (char)b);
                }
            else
                for (int n = rng.Next(20); n > 0; n--)
                    value.Append("abc -=+.,1"[rng.Next(10)]);
            return value.ToString();
        }

        [Fact]
        public static void SystemInformationTexts()
        {
            var rng = new Random(13);
            string[] names = Lib.GetSupportedModels();
            for (int n = 0; n < 2000; n++)
            {
                var text = new StringBuilder();
                string ending = new[] { "\n", "\r\n", "\r" }[rng.Next(3)];
                for (int lines = rng.Next(30); lines > 0; lines--)
                {
                    string key = Keys[rng.Next(Keys.Length)];
                    text.Append(new[] { "", " ", "\t" }[rng.Next(3)]).Append(key).Append(Suffixes[rng.Next(Suffixes.Length)])
                        .Append(rng.Next(2) == 0 ? "" : " ").Append('=').Append(rng.Next(2) == 0 ? "" : " ")
                        .Append(RandomValue(rng, key, names)).Append(ending);
                }
                byte[] bytes = Latin1.GetBytes(text.ToString());
                byte[] c;
                Check.Equal(0, Direct(DirectParse, bytes, SysInfo.Size, 0, out c), "status");
                SystemInformation info = Lib.ParseSysInfo(bytes);
                string what = "text " + n;
                Check.Bytes(c, Records.ToBytes(info.Raw), what + ": record");
                Check.Equal(TextAt(c, 0, 41), info.Model, what + ": Model");
                Check.Equal(TextAt(c, 41, 33), info.HostName, what + ": HostName");
                for (int ch = 0; ch < 16; ch++)
                {
                    Check.Equal(TextAt(c, 74 + 33 * ch, 33), info.Location[ch], what + ": Location");
                    for (int slot = 0; slot < 20; slot++)
                        Check.Equal(TextAt(c, 602 + 640 * ch + 32 * slot, 32), info.Preset[ch][slot], what + ": Preset");
                    Check.Equal(BitConverter.ToInt32(c, 11100 + 4 * ch), info.PTZEnabled[ch], what + ": PTZEnabled");
                }
                Check.Equal(TextAt(c, 10842, 256), info.RTSPAccessName, what + ": RTSPAccessName");
                int[] numbers =
                {
                    info.CapVersion, info.Event, info.RTSPPort, info.CameraNumber, info.UartNumber, info.DINumber,
                    info.DONumber, (int)info.VideoCodec, (int)info.AudioCodec, info.MotionDetectionMethod,
                    (int)info.StreamingProtocol,
                };
                for (int i = 0; i < numbers.Length; i++)
                    Check.Equal(BitConverter.ToInt32(c, 11164 + 4 * i), numbers[i], what + ": number " + i);
                Check.Equal(info.Model, Lib.ParseSysInfo(text.ToString()).Model, what + ": string form");
            }
        }
    }
}
