// SPDX-License-Identifier: MIT
// The answers' texts: decoded when first read, the same for every reader
// on every thread, never changed from outside, and a parse that a host
// reads three texts of stays small.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Threading;

using Xunit;

namespace Kestrova.Tests
{
    public class ReadingTests
    {
        // Latin-1 that counts its decodings: every GetString path of
        // Encoding ends in the array form of GetChars.
        sealed class CountingEncoding : Encoding
        {
            public int Decoded;

            public override int GetByteCount(char[] chars, int index, int count)
            {
                return count;
            }

            public override int GetBytes(char[] chars, int charIndex, int charCount, byte[] bytes, int byteIndex)
            {
                for (int i = 0; i < charCount; i++)
                    bytes[byteIndex + i] = (byte)chars[charIndex + i];
                return charCount;
            }

            public override int GetCharCount(byte[] bytes, int index, int count)
            {
                return count;
            }

            public override int GetChars(byte[] bytes, int byteIndex, int byteCount, char[] chars, int charIndex)
            {
                Interlocked.Increment(ref Decoded);
                for (int i = 0; i < byteCount; i++)
                    chars[charIndex + i] = (char)bytes[byteIndex + i];
                return byteCount;
            }

            public override int GetMaxByteCount(int charCount)
            {
                return charCount;
            }

            public override int GetMaxCharCount(int byteCount)
            {
                return byteCount;
            }
        }

        const string Sample =
            "Model = QN5063-4K-R2\r\nHostName= gate-east \r\nLocation0=Lobby\r\nLocation1=Loading bay\r\n" +
            "Preset1-3=Door\r\nPreset15-9=x\r\nPresetF-9=Roof\r\nRTSPAccessName=live.sdp?stream=a\r\n";

        [Fact]
        public static void TextsAreDecodedWhenFirstReadAndOnlyOnce()
        {
            var encoding = new CountingEncoding();
            var lib = new KestrovaLibrary(encoding);
            SystemInformation info = lib.ParseSysInfo(encoding.GetBytes(Sample));
            Check.Equal(0, encoding.Decoded, "decodings after the parse");
            string model = info.Model;
            Check.Equal("QN5463-R2", model, "Model");
            Check.Equal(1, encoding.Decoded, "decodings after Model");
            Check.That(ReferenceEquals(model, info.Model), "Model read again is the same string");
            Check.Equal(1, encoding.Decoded, "decodings after Model read again");
            Check.Equal("Loading bay", info.Location[1], "Location[1]");
            Check.Equal("", info.Location[15], "Location[15]");
            Check.Equal("Door", info.Preset[1][3], "Preset[1][3]");
            Check.Equal("Roof", info.Preset[15][9], "Preset[15][9]");
            Check.Equal(4, encoding.Decoded, "decodings after three more texts and an empty one");
            info.Raw.ToString();
            Check.Equal(16, info.PTZEnabled.Count, "PTZEnabled");
            Check.Equal(4, encoding.Decoded, "decodings after Raw and the numbers");

            DeviceParameters p;
            Check.That(lib.TryGetParamForServer("KD5063-1K0001XY", out p), "supported");
            Check.Equal(4, encoding.Decoded, "decodings after a lookup");
            Check.Equal("/cgi-bin/video.263", p.VideoPath, "VideoPath");
            Check.Equal("/cgi-bin/video.263", p.VideoPath, "VideoPath again");
            Check.Equal(5, encoding.Decoded, "decodings after VideoPath");
        }

        [Fact]
        public static void AnEncodingThatThrowsThrowsFromTheParse()
        {
            // UTF-8 that throws on bytes that are no UTF-8, as a host asks
            // for one: what it throws comes from the parse, where a host
            // catches it, never from a later read.
            var lib = new KestrovaLibrary(new UTF8Encoding(false, true));
            byte[] bad = Encoding.ASCII.GetBytes("Model=QN5463\nHostName=gate x\n");
            bad[bad.Length - 3] = 0xFF;
            Check.Throws<DecoderFallbackException>(() => lib.ParseSysInfo(bad), "a host name that is no UTF-8");
            SystemInformation info = lib.ParseSysInfo(Encoding.ASCII.GetBytes("Model=QN5463\nHostName=gate\n"));
            Check.Equal("gate", info.HostName, "HostName of a text that is UTF-8");
        }

        // Every text and list of an object, read in an order that begins at start.
        static object[] ReadAll(SystemInformation info, int start)
        {
            var read = new object[3 + 16 + 16 * 20 + 3];
            for (int k = 0; k < read.Length; k++)
            {
                int i = (start + k) % read.Length;
                if (i == 0) read[i] = info.Model;
                else if (i == 1) read[i] = info.HostName;
                else if (i == 2) read[i] = info.RTSPAccessName;
                else if (i < 19) read[i] = info.Location[i - 3];
                else if (i < 339) read[i] = info.Preset[(i - 19) / 20][(i - 19) % 20];
                else if (i == 339) read[i] = info.Location;
                else if (i == 340) read[i] = info.Preset;
                else read[i] = info.PTZEnabled;
            }
            return read;
        }

        [Fact]
        public static void ThreadsReadingOneObjectAtOnceGetTheSameTextsAndLists()
        {
            var lib = new KestrovaLibrary();
            byte[] text = Encoding.UTF8.GetBytes(Sample);
            object[] expected = ReadAll(lib.ParseSysInfo(text), 0);
            const int Threads = 6;
            for (int round = 0; round < 200; round++)
            {
                SystemInformation shared = lib.ParseSysInfo(text);
                var results = new object[Threads][];
                var start = new Barrier(Threads);
                var threads = new Thread[Threads];
                for (int t = 0; t < Threads; t++)
                {
                    int me = t;
                    threads[t] = new Thread(() =>
                    {
                        start.SignalAndWait();
                        results[me] = ReadAll(shared, me * 57);
                    });
                    threads[t].Start();
                }
                foreach (Thread thread in threads)
                    thread.Join();
                for (int i = 0; i < expected.Length; i++)
                {
                    if (expected[i] is string)
                        Check.Equal((string)expected[i], (string)results[0][i], "round " + round + ", text " + i);
                    for (int t = 1; t < Threads; t++)
                        Check.That(ReferenceEquals(results[0][i], results[t][i]), "round " + round + ", item " + i + ": thread " + t + " got another object");
                }
            }
        }

        [Fact]
        public static void ListsRefuseChangesAndReadLikeArrays()
        {
            SystemInformation info = new KestrovaLibrary().ParseSysInfo(Sample);
            DeviceParameters p;
            Check.That(new KestrovaLibrary().TryGetParamForServer("KD5063-1K0001XY", out p), "supported");
            var texts = new[] { info.Location, info.Preset[1], info.Preset[15] };
            foreach (IReadOnlyList<string> list in texts)
            {
                var asList = (IList<string>)list;
                Check.Throws<NotSupportedException>(() => asList[0] = "x", "set an item");
                Check.Throws<NotSupportedException>(() => asList.Add("x"), "Add");
                Check.Throws<NotSupportedException>(() => asList.Clear(), "Clear");
                Check.Throws<ArgumentOutOfRangeException>(() => list[list.Count].ToString(), "past the end");
                Check.Throws<ArgumentOutOfRangeException>(() => list[-1].ToString(), "before the start");
                var copy = new string[list.Count + 1];
                asList.CopyTo(copy, 1);
                var enumerated = new List<string>(list);
                for (int i = 0; i < list.Count; i++)
                {
                    Check.Equal(list[i], copy[i + 1], "CopyTo item " + i);
                    Check.Equal(list[i], enumerated[i], "enumerated item " + i);
                }
                Check.Equal(list.Count, enumerated.Count, "enumerated items");
                Check.Throws<ArgumentException>(() => asList.CopyTo(new string[list.Count], 1), "CopyTo, too short");
            }
            Check.Equal(1, ((IList<string>)info.Location).IndexOf("Loading bay"), "IndexOf");
            Check.That(((IList<string>)info.Preset[15]).Contains("Roof"), "Contains");
            Check.Throws<NotSupportedException>(() => ((IList<IReadOnlyList<string>>)info.Preset)[0] = info.Location, "set a channel");
            Check.Throws<NotSupportedException>(() => ((IList<int>)info.PTZEnabled)[0] = 1, "set a PTZ setting");
            Check.Throws<NotSupportedException>(() => ((IList<int>)p.FamilyValue)[0] = 1, "set a family value");
            Check.That(ReferenceEquals(info.Preset[3], info.Preset[3]), "a channel's presets are one list");
        }

        [Fact]
        public static void AParseLeavesNothingOfItsTextForTheNextOne()
        {
            // Every text field filled to its width, every number set, then
            // texts that set less and less: each record is as if parsed alone.
            var full = new StringBuilder("Model=QN5063-4K-" + new string('M', 31) + "\nHostName=" + new string('H', 40) +
                                         "\nRTSPAccessName=" + new string('R', 280) + "\nCapVersion=0102\nEvent=1\nRTSPPort=554\n" +
                                         "UartNumber=2\nDINumber=3\nDONumber=4\nVideoCodec=JPEG\nAudioCodec=G722\n");
            for (int c = 0; c < 16; c++)
            {
                full.Append("Location").Append(c.ToString("X")).Append('=').Append('L', 40).Append('\n');
                full.Append("PTZEnabled").Append(c.ToString("X")).Append("=1\n");
                for (int slot = 0; slot < 10; slot++)
                    full.Append("Preset").Append(c.ToString("X")).Append('-').Append(slot).Append('=').Append('P', 40).Append('\n');
            }
            string[] texts = { full.ToString(), "Model=QN5463\nLocation=a\nPreset9=b\n", "HostName=x", "" };
            var lib = new KestrovaLibrary();
            foreach (string first in texts)
                foreach (string second in texts)
                {
                    SysInfo alone = default(SysInfo);
                    var thread = new Thread(() => alone = lib.ParseSysInfo(second).Raw);
                    thread.Start();
                    thread.Join();
                    lib.ParseSysInfo(first);
                    SystemInformation after = lib.ParseSysInfo(second);
                    string what = second.Length + " bytes after " + first.Length;
                    Check.Bytes(Records.ToBytes(alone), Records.ToBytes(after.Raw), what);
                    if (second.Length == 0)
                        Check.Equal("", after.Model + after.HostName + after.Location[15] + after.Preset[15][9] + after.RTSPAccessName, what + ": texts");
                }
        }

        static byte[] Fixture(string name)
        {
            return File.ReadAllBytes(Path.Combine(AppContext.BaseDirectory, "data", name));
        }

        [Fact]
        public static void AParseWhoseHostReadsThreeTextsTakesAtMostTwoKilobytes()
        {
            var lib = new KestrovaLibrary();
            foreach (string name in new[] { "camera_215b.txt", "server_911b.txt" })
            {
                byte[] text = Fixture(name);
                long least = long.MaxValue;
                for (int round = 0; round < 5; round++)
                {
                    long before = GC.GetAllocatedBytesForCurrentThread();
                    SystemInformation info = lib.ParseSysInfo(text);
                    int read = info.Model.Length + info.HostName.Length + info.RTSPAccessName.Length;
                    least = Math.Min(least, GC.GetAllocatedBytesForCurrentThread() - before);
                    Check.That(read > 0, name + ": texts read");
                }
                Check.That(least <= 2048, name + ": " + least + " bytes");
            }
        }
    }
}
