// SPDX-License-Identifier: MIT
// KestrovaLibrary: strings in, records and exceptions out.
using System;
using System.Text;
using System.Text.RegularExpressions;

using Xunit;

namespace Kestrova.Tests
{
    public class LibraryTests
    {
        static readonly KestrovaLibrary Lib = new KestrovaLibrary();

        [Fact]
        public static void Version()
        {
            Check.Equal(new Version(Native.VersionMajor, Native.VersionMinor, Native.VersionPatch, Native.VersionBuild),
                        Lib.GetVersion(), "version");
        }

        [Theory]
        [InlineData("KD5063-1K0001XY", "QN81630001X")]
        [InlineData("KD5063-1T-MOVA", "QN8167-MOVA")]
        [InlineData("QN5463-ABCDEFGHIJ", "QN5463-ABCD")]
        [InlineData("QN8167-MOVA", "QN8167-MOVA")]
        [InlineData("QN5463", null)]
        [InlineData("KD5063-1K000", null)]
        [InlineData("", null)]
        public static void FriendlyNames(string id, string expected)
        {
            Check.Equal(expected, Lib.GetFriendlyName(id), id);
            string name;
            Check.Equal(expected != null, Lib.TryGetFriendlyName(id, out name), id + " (Try)");
            Check.Equal(expected, name, id + " (Try name)");
        }

        [Fact]
        public static void FriendlyNamesAreCutAtBytes()
        {
            // The first 11 bytes: a character of two UTF-8 bytes takes two of them.
            Check.Equal("QN5463-\u00c4BC", Lib.GetFriendlyName("QN5463-\u00c4BCDE"), "UTF-8");
            var latin1 = new KestrovaLibrary(Encoding.GetEncoding("iso-8859-1"));
            Check.Equal("QN5463-\u00c4BCD", latin1.GetFriendlyName("QN5463-\u00c4BCDE"), "Latin-1");
        }

        [Fact]
        public static void TryGetParamForServer()
        {
            DeviceParameters p;
            Check.That(Lib.TryGetParamForServer("KD5063-1K0001XY", out p), "supported");
            Check.Equal("QN81630001X", p.Name, "Name");
            Check.Equal(1, p.CameraNumber, "CameraNumber");
            Check.Equal(VideoCodec.H263, p.VideoCodec, "VideoCodec");
            Check.Equal(AudioCodec.None, p.AudioCodec, "AudioCodec");
            Check.Equal("/cgi-bin/video.263", p.VideoPath, "VideoPath");
            Check.Equal("", p.QuadPath, "QuadPath");
            Check.Equal("/cgi-bin/senddata.cgi", p.SendDataPath, "SendDataPath");
            Check.Equal(3, p.FamilyCode, "FamilyCode");
            Check.Equal("0", p.FamilyText, "FamilyText");
            Check.Equal("0,0,2,2", string.Join(",", p.FamilyValue), "FamilyValue");
            Check.Equal(2, p.Raw.VideoCodec, "Raw");
            Check.That(!Lib.TryGetParamForServer("XX0000-UNKNOWN", out p), "unsupported");
            Check.That(p == null, "no parameters for an unsupported device");
        }

        [Fact]
        public static void TryGetParamForServerByFriendlyName()
        {
            DeviceParameters p;
            Check.That(Lib.TryGetParamForServerByFriendlyName("KD4066", out p), "KD4066");
            Check.Equal(AudioCodec.GAMR, p.AudioCodec, "family KD41x8");
            Check.That(Lib.TryGetParamForServerByFriendlyName("QN8167-MOVA-EXTRA", out p), "longer name");
            Check.Equal("QN8167-MOVA-EXTRA", p.Name, "Name is the name asked for");
            Check.Equal(AudioCodec.G722 | AudioCodec.G729, p.AudioCodec, "family QN816X");
            foreach (string family in new[] { "QN816X", "KD8191", "RW81xx", "" })
                Check.That(!Lib.TryGetParamForServerByFriendlyName(family, out p), family);
        }

        [Fact]
        public static void GetSupportedModels()
        {
            string[] names = Lib.GetSupportedModels();
            Check.Equal(Native.FriendlyNameCount, names.Length, "count");
            Check.Equal("QN5463", names[0], "first");
            Check.Equal("QN8167-MOVA", names[7], "row 7");
            Check.Equal("KD21x8", names[41], "row 41");
            Check.Equal("KD21x8", names[45], "row 45");
            DeviceParameters p;
            foreach (string name in names)
                Check.That(Lib.TryGetParamForServerByFriendlyName(name, out p), name);
        }

        sealed class FailingEncoding : UTF8Encoding
        {
            public override string GetString(byte[] bytes, int index, int count)
            {
                throw new DecoderFallbackException("no");
            }
        }

        [Fact]
        public static void GetSupportedModelsReleasesTheListWhateverHappens()
        {
            var released = new System.Collections.Generic.List<IntPtr>();
            KestrovaLibrary.FreeCall free = KestrovaLibrary.Free;
            KestrovaLibrary.Free = (ref IntPtr list) =>
            {
                int status = free(ref list);
                released.Add(list);
                return status;
            };
            try
            {
                Check.Throws<DecoderFallbackException>(() => new KestrovaLibrary(new FailingEncoding()).GetSupportedModels(), "reading fails");
                Check.Equal(1, released.Count, "released once after the failure");
                Check.Equal(IntPtr.Zero, released[0], "the list pointer after the release");
                Lib.GetSupportedModels();
                Check.Equal(2, released.Count, "released once after success");
            }
            finally
            {
                KestrovaLibrary.Free = free;
            }
        }

        static void WithEnumerateStatus(int status, Action action)
        {
            KestrovaLibrary.EnumerateCall enumerate = KestrovaLibrary.Enumerate;
            KestrovaLibrary.Enumerate = (out IntPtr list, out int count) =>
            {
                list = IntPtr.Zero;
                count = 0;
                return status;
            };
            try
            {
                action();
            }
            finally
            {
                KestrovaLibrary.Enumerate = enumerate;
            }
        }

        [Fact]
        public static void FailureStatusesBecomeExceptions()
        {
            WithEnumerateStatus(Native.StatusOutOfMemory, () =>
                Check.Throws<OutOfMemoryException>(() => Lib.GetSupportedModels(), "out of memory"));
            WithEnumerateStatus(-7, () =>
            {
                var e = Check.Throws<KestrovaException>(() => Lib.GetSupportedModels(), "another status");
                Check.Equal(-7, e.Status, "Status");
                Check.Equal("Kestrova_EnumerateSupportingMode", e.Function, "Function");
            });
        }

        [Fact]
        public static void BadArgumentsThrow()
        {
            DeviceParameters p;
            string nul = "QN5463-ABCD\0EFGH";
            Action[] nulls =
            {
                () => Lib.GetFriendlyName(null),
                () => Lib.TryGetParamForServer(null, out p),
                () => Lib.TryGetParamForServerByFriendlyName(null, out p),
                () => Lib.ParseSysInfo((byte[])null),
                () => Lib.ParseSysInfo((string)null),
                () => Lib.SetDataFilePath(null),
                () => new KestrovaLibrary(null),
            };
            foreach (Action call in nulls)
                Check.Throws<ArgumentNullException>(call, "null");
            Action[] nuls =
            {
                () => Lib.GetFriendlyName(nul),
                () => Lib.TryGetParamForServer(nul, out p),
                () => Lib.TryGetParamForServerByFriendlyName(nul, out p),
                () => Lib.ParseSysInfo(new byte[] { 0x41, 0, 0x42 }),
                () => Lib.ParseSysInfo(nul),
                () => Lib.SetDataFilePath(nul),
            };
            foreach (Action call in nuls)
                Check.Throws<ArgumentException>(call, "NUL inside");
            // Keys too long for the stack and texts too long for it are checked the same way.
            byte[] longText = new byte[3000];
            longText[0] = (byte)'X';
            Check.Throws<ArgumentException>(() => Lib.ParseSysInfo(longText), "NUL at byte 1 of a long text");
            string longKey = new string('Q', 300) + "\0";
            Check.Throws<ArgumentException>(() => Lib.GetFriendlyName(longKey), "NUL at the end of a long id");
            Check.Throws<ArgumentException>(() => Lib.TryGetParamForServer(longKey, out p), "NUL at the end of a long id");
        }

        // Each case: the text with its surrogates written as \u escapes (the
        // cases' names and serialised arguments keep them so), where its
        // first lone surrogate stands, and the encoding (UTF-8: the default
        // library's).
        public static TheoryData<string, int, string> LoneSurrogates()
        {
            var cases = new TheoryData<string, int, string>();
            foreach (string encoding in new[] { "utf-8", "iso-8859-1" })
            {
                cases.Add(@"QN5463-\uD800BCDE", 7, encoding);
                cases.Add(@"QN5463-ABCD\uDC00", 11, encoding);
                cases.Add(@"\uDBFF", 0, encoding);
                cases.Add(@"QN5463-\uDC00\uD800X", 7, encoding);
                cases.Add(@"QN5463-\uD83D\uDE00\uD83D", 9, encoding);
                cases.Add(new string('K', 200) + @"\uD800", 200, encoding);
            }
            return cases;
        }

        [Theory]
        [MemberData(nameof(LoneSurrogates))]
        public static void LoneSurrogatesAreRefusedWhateverTheEncoding(string escaped, int first, string encoding)
        {
            // Encoded, each would become another character (U+FFFD, or '?'),
            // and the library would answer for another text.
            string text = Regex.Unescape(escaped), what = "\"" + escaped + "\" with " + encoding;
            KestrovaLibrary lib = encoding == Lib.Encoding.WebName ? Lib : new KestrovaLibrary(Encoding.GetEncoding(encoding));
            DeviceParameters p;
            // Each call: the parameter, what it hands over, the call.
            var calls = new[]
            {
                Tuple.Create("id", text, (Action)(() => lib.GetFriendlyName(text))),
                Tuple.Create("id", text, (Action)(() => lib.TryGetParamForServer(text, out p))),
                Tuple.Create("name", text, (Action)(() => lib.TryGetParamForServerByFriendlyName(text, out p))),
                Tuple.Create("text", "HostName=" + text, (Action)(() => lib.ParseSysInfo("HostName=" + text))),
                Tuple.Create("path", "/srv/" + text, (Action)(() => lib.SetDataFilePath("/srv/" + text))),
                Tuple.Create("text", "HostName=" + text, (Action)(() => lib.ExplainSysInfo("HostName=" + text))),
                Tuple.Create("id", text, (Action)(() => lib.ExplainId(text))),
            };
            foreach (var call in calls)
            {
                var e = Check.Throws<ArgumentException>(call.Item3, what + " (" + call.Item1 + ")");
                Check.Equal(call.Item1, e.ParamName, what + ": ParamName");
                int at = first + call.Item2.Length - text.Length;
                string expected = "the text holds a lone surrogate (U+" + ((int)call.Item2[at]).ToString("X4") + ") at character " + at;
                Check.That(e.Message.StartsWith(expected, StringComparison.Ordinal), what + ": " + e.Message);
            }
        }

        [Fact]
        public static void SurrogatePairsAreOneCharacter()
        {
            // A pair is one character, which UTF-8 encodes in four bytes.
            Check.Equal("\uD83D\uDE00-cam", Lib.ParseSysInfo("HostName=\uD83D\uDE00-cam").HostName, "a pair in a text");
            Check.Equal("QN5463-\uD83D\uDE00", Lib.GetFriendlyName("QN5463-\uD83D\uDE00ABCD"), "a pair in an id");
        }

        [Fact]
        public static void KeysLongerThanTheStackBufferGetTheLibrarysAnswer()
        {
            // The first three go to the heap; the last three are encoded on
            // the stack, two at the longest a key on the stack may be in
            // UTF-8, 41 characters (of up to 3 bytes each).
            string[] ids =
            {
                "KD5063-1K0001XY" + new string('Z', 300), "QN5463-" + new string('\u00e9', 70), new string('Q', 127),
                "QN5463-" + new string('\u20ac', 34), "KD5063-1K0001XY" + new string('9', 26), "QN5463-\u20acBCDEF",
            };
            foreach (string id in ids)
            {
                byte[] name = new byte[Native.FriendlyNameSize];
                byte[] key = Encoding.UTF8.GetBytes(id + "\0");
                bool found = Native.Kestrova_GetMappingFriendlyName(key, name) == Native.StatusOk;
                Check.Equal(found ? Encoding.UTF8.GetString(name, 0, Array.IndexOf(name, (byte)0)) : null, Lib.GetFriendlyName(id), id);
                DeviceParameters p;
                var record = ServerParam.Create();
                Check.Equal(Native.Kestrova_GetParamForServer(key, ref record) == Native.StatusOk, Lib.TryGetParamForServer(id, out p), id + ": found");
                if (p != null)
                    Check.Bytes(Records.ToBytes(record), Records.ToBytes(p.Raw), id + ": record");
            }
        }

        const string Sample =
            "Model = QN5063-4K-R2\r\nHostName= gate-east \r\nLocation0=Lobby\r\nLocation1=Loading bay\r\n" +
            "PTZEnabled0=0\r\nPTZEnabled2=1\r\nPreset1-3=Door\r\nCapVersion=0200\r\nRTSPPort=8554\r\n" +
            "RTSPAccessName=live.sdp?stream=a\r\nCameraNumber=4\r\nVideoCodec=JPEG, H263\r\nAudioCodec=G722,MPEG4\r\n" +
            "StreamingProtocol=SG_JPEG_HTTP,MP_MJPEG_HTTP,3000_AV_TCP\r\n";

        [Fact]
        public static void ParseSysInfo()
        {
            SystemInformation info = Lib.ParseSysInfo(Encoding.ASCII.GetBytes(Sample));
            Check.Equal("QN5463-R2", info.Model, "Model");
            Check.Equal("gate-east", info.HostName, "HostName");
            Check.Equal("Lobby", info.Location[0], "Location[0]");
            Check.Equal("Loading bay", info.Location[1], "Location[1]");
            Check.Equal("", info.Location[15], "Location[15]");
            Check.Equal(16, info.Location.Count, "channels");
            Check.Equal("0,-1,1,-1", string.Join(",", info.PTZEnabled[0], info.PTZEnabled[1], info.PTZEnabled[2], info.PTZEnabled[3]), "PTZEnabled");
            Check.Equal("Door", info.Preset[1][3], "Preset[1][3]");
            Check.Equal(20, info.Preset[0].Count, "slots");
            Check.Equal(2 << 16, info.CapVersion, "CapVersion");
            Check.Equal(-1, info.Event, "Event");
            Check.Equal(8554, info.RTSPPort, "RTSPPort");
            Check.Equal("live.sdp?stream=a", info.RTSPAccessName, "RTSPAccessName");
            Check.Equal(4, info.CameraNumber, "CameraNumber");
            Check.Equal(VideoCodec.JPEG | VideoCodec.H263, info.VideoCodec, "VideoCodec");
            Check.Equal(AudioCodec.G722, info.AudioCodec, "AudioCodec");
            Check.Equal(StreamingProtocol.SG_JPEG_HTTP | StreamingProtocol.MP_MJPEG_HTTP | StreamingProtocol._3000_AV_TCP,
                        info.StreamingProtocol, "StreamingProtocol");
            Check.Equal(1, info.MotionDetectionMethod, "MotionDetectionMethod");
            Check.Equal(info.Model, Lib.ParseSysInfo(Sample).Model, "string form");
        }

        [Fact]
        public static void FullWidthTextsReadTheirWholeWidth()
        {
            string preset = new string('P', 32), access = new string('a', 256);
            SystemInformation info = Lib.ParseSysInfo(
                "Model=QN5463\nPreset0-9=" + preset + "\nPreset0-8=" + preset + "\nRTSPAccessName=" + access + "xyz\n");
            Check.Equal(preset, info.Preset[0][9], "Preset[0][9]");
            Check.Equal(preset, info.Preset[0][8], "Preset[0][8]");
            Check.Equal("", info.Preset[0][10], "Preset[0][10]");
            Check.Equal(access, info.RTSPAccessName, "RTSPAccessName");
        }

        [Fact]
        public static void EveryFlagNameSetsItsBit()
        {
            foreach (StreamingProtocol bit in Enum.GetValues(typeof(StreamingProtocol)))
            {
                if (bit == StreamingProtocol.None)
                    continue;
                string name = bit.ToString().TrimStart('_');
                Check.Equal(bit, Lib.ParseSysInfo("StreamingProtocol=" + name).StreamingProtocol, name);
            }
            foreach (VideoCodec bit in Enum.GetValues(typeof(VideoCodec)))
                if (bit != VideoCodec.None)
                    Check.Equal(bit, Lib.ParseSysInfo("VideoCodec=" + bit).VideoCodec, bit.ToString());
            foreach (AudioCodec bit in Enum.GetValues(typeof(AudioCodec)))
                if (bit != AudioCodec.None)
                    Check.Equal(bit, Lib.ParseSysInfo("AudioCodec=" + bit).AudioCodec, bit.ToString());
        }

        [Fact]
        public static void CapVersionGivesMajorAndMinor()
        {
            SystemInformation info = Lib.ParseSysInfo("CapVersion=0103");
            Check.Equal((1 << 16) | 3, info.CapVersion, "CapVersion");
            Check.Equal((int?)1, info.CapVersionMajor, "major");
            Check.Equal((int?)3, info.CapVersionMinor, "minor");
            SystemInformation unset = Lib.ParseSysInfo("Model=QN5463");
            Check.Equal(-1, unset.CapVersion, "CapVersion not sent");
            Check.That(unset.CapVersionMajor == null && unset.CapVersionMinor == null, "no major or minor when not sent");
        }

        [Fact]
        public static void FlagNamesInTheDevicesSpelling()
        {
            SystemInformation info = Lib.ParseSysInfo(
                "StreamingProtocol=3000_AV_TCP,SG_JPEG_HTTP,RTP_MCAST\nVideoCodec=MP4V,JPEG\nAudioCodec=GAMR");
            Check.Equal("SG_JPEG_HTTP,3000_AV_TCP,RTP_MCAST", string.Join(",", info.StreamingProtocol.DeviceNames()), "protocols");
            Check.Equal("JPEG,MP4V", string.Join(",", info.VideoCodec.DeviceNames()), "video");
            Check.Equal("GAMR", string.Join(",", info.AudioCodec.DeviceNames()), "audio");
            Check.Equal("JPEG", ((VideoCodec)(1 | 8)).DeviceNames()[0], "a bit no name carries is left out");
            Check.Equal(0, StreamingProtocol.None.DeviceNames().Count, "none");
            Check.Equal("6000_TALK_HTTP", StreamingProtocol._6000_TALK_HTTP.DeviceName(), "one bit");
            Check.Throws<ArgumentException>(() => (VideoCodec.JPEG | VideoCodec.H263).DeviceName(), "two bits");
            Check.Throws<ArgumentException>(() => AudioCodec.None.DeviceName(), "no bit");
            // Every member, spelt as devices write it, is the bit the parser sets.
            foreach (StreamingProtocol bit in Enum.GetValues(typeof(StreamingProtocol)))
            {
                if (bit == StreamingProtocol.None)
                    continue;
                StreamingProtocol back;
                Check.That(DeviceFlags.TryFromDeviceName(bit.DeviceName(), out back) && back == bit, bit.DeviceName());
                Check.Equal(bit, Lib.ParseSysInfo("StreamingProtocol=" + bit.DeviceName()).StreamingProtocol, bit.DeviceName());
            }
            VideoCodec none;
            Check.That(!DeviceFlags.TryFromDeviceName("jpeg", out none) && none == VideoCodec.None, "case matters");
            Check.That(!DeviceFlags.TryFromDeviceName(null!, out none) && none == VideoCodec.None, "a null name");
        }

        [Fact]
        public static void RawIsACopyOfTheRecord()
        {
            SystemInformation info = Lib.ParseSysInfo("Model=QN5463\nPTZEnabled0=1");
            SysInfo raw = info.Raw;
            raw.Model[0] = (byte)'X';
            raw.PTZEnabled[0] = 7;
            Check.Equal((int)'Q', (int)info.Raw.Model[0], "SysInfo.Model after a change to a copy");
            Check.Equal(1, info.Raw.PTZEnabled[0], "SysInfo.PTZEnabled after a change to a copy");
            Check.Bytes(Records.ToBytes(info.Raw), Records.ToBytes(info.Raw), "two copies");
            DeviceParameters p;
            Check.That(Lib.TryGetParamForServer("KD5063-1K0001XY", out p), "supported");
            ServerParam param = p.Raw;
            param.VideoPath[0] = (byte)'X';
            param.FamilyValue[2] = 9;
            Check.Equal((int)'/', (int)p.Raw.VideoPath[0], "ServerParam.VideoPath after a change to a copy");
            Check.Equal(2, p.Raw.FamilyValue[2], "ServerParam.FamilyValue after a change to a copy");
        }

        [Fact]
        public static void DataFilePathCallsFromThreadsNeverSeeAHalfSetPath()
        {
            // One thread sets two paths in turn while three read; without the
            // lock a read lands inside a set now and then and sees nothing
            // stored, or the start of one path with the rest of the other.
            string[] paths = { "/srv/a/" + new string('a', 240), "/srv/bb/" + new string('b', 120) };
            const int Rounds = 4000;
            Lib.SetDataFilePath(paths[0]);
            var torn = new System.Collections.Concurrent.ConcurrentQueue<string>();
            var start = new System.Threading.Barrier(4);
            var threads = new System.Collections.Generic.List<System.Threading.Thread>();
            threads.Add(new System.Threading.Thread(() =>
            {
                start.SignalAndWait();
                for (int i = 0; i < Rounds; i++)
                    Lib.SetDataFilePath(paths[i % 2]);
            }));
            for (int r = 0; r < 3; r++)
                threads.Add(new System.Threading.Thread(() =>
                {
                    start.SignalAndWait();
                    for (int i = 0; i < Rounds; i++)
                    {
                        string path = Lib.GetDataFilePath();
                        if (path != paths[0] && path != paths[1])
                            torn.Enqueue(path ?? "(nothing stored)");
                    }
                }));
            foreach (var thread in threads)
                thread.Start();
            foreach (var thread in threads)
                thread.Join();
            string first;
            Check.That(!torn.TryPeek(out first), torn.Count + " of " + 3 * Rounds + " reads were torn, as " + first);
        }

        [Fact]
        public static void DataFilePath()
        {
            Lib.SetDataFilePath("/var/lib/host/devices.dat");
            Check.Equal("/var/lib/host/devices.dat", Lib.GetDataFilePath(), "stored");
            Lib.SetDataFilePath(new string('p', 259));
            Check.Equal(new string('p', 259), Lib.GetDataFilePath(), "259 bytes");
            // A byte more, also as a last character of two UTF-8 bytes, is refused
            // rather than cut, and the stored path stays.
            foreach (string longer in new[] { new string('p', 260), new string('p', 258) + "\u00e9" })
            {
                var e = Check.Throws<ArgumentException>(() => Lib.SetDataFilePath(longer), "260 bytes");
                Check.Equal("path", e.ParamName, "ParamName");
                Check.That(e.Message.StartsWith("the path is 260 bytes, and the library keeps at most 259", StringComparison.Ordinal), e.Message);
                Check.Equal(new string('p', 259), Lib.GetDataFilePath(), "kept");
            }
            Lib.SetDataFilePath("/donn\u00e9es");
            Check.Equal("/donn\u00e9es", Lib.GetDataFilePath(), "UTF-8");
            Lib.SetDataFilePath("");
            Check.Equal(null, Lib.GetDataFilePath(), "empty");
        }
    }

    // No library object is made before the test: with a stand-in, making one throws.
    public class StandInTests
    {
        // The stage runs these tests once more for each stand-in library, which
        // reports the version in KESTROVA_STAND_IN_VERSION and which the loader
        // finds in place of the real one; without it, the real library passes.
        [Fact]
        public static void AnotherMajorOrMinorVersionIsRefused()
        {
            string standIn = Environment.GetEnvironmentVariable("KESTROVA_STAND_IN_VERSION");
            Version expected = standIn == null
                ? new Version(Native.VersionMajor, Native.VersionMinor, Native.VersionPatch, Native.VersionBuild)
                : new Version(standIn);
            bool refused = expected.Major != Native.VersionMajor || expected.Minor != Native.VersionMinor;
            for (int attempt = 0; attempt < 2; attempt++)
            {
                if (!refused)
                {
                    Check.Equal(expected, new KestrovaLibrary().GetVersion(), "an accepted library's version");
                    continue;
                }
                var e = Check.Throws<LibraryVersionException>(() => new KestrovaLibrary(), "attempt " + attempt);
                Check.Equal(expected, e.Found, "Found");
                Check.Equal("kestrova: the loaded library is version " + expected + "; this binding needs " +
                            Native.VersionMajor + "." + Native.VersionMinor + ".x.x", e.Message, "message");
            }
        }
    }
}
