// SPDX-License-Identifier: MIT
// The typed explanations against the tool's documents: for each text and
// id, ToJson() must be the tool's JSON line less its "input" member, and
// every typed member must be what that document says. KESTROVA_TOOL names
// the kestrova tool built with the library under test. Latin-1 keeps every
// byte value of a generated text.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text;
using System.Text.Json;

using Xunit;

namespace Kestrova.Tests
{
    public static class Tool
    {
        static string Path()
        {
            string path = Environment.GetEnvironmentVariable("KESTROVA_TOOL");
            Check.That(!string.IsNullOrEmpty(path) && File.Exists(path),
                       "KESTROVA_TOOL must name the kestrova tool (it is '" + path + "')");
            return path;
        }

        // The tool's one JSON line for arguments and standard input, without
        // its "input" member (the first), as the library writes the document.
        public static string Document(byte[] stdin, params string[] arguments)
        {
            var start = new ProcessStartInfo(Path())
            {
                RedirectStandardInput = true,
                RedirectStandardOutput = true,
                RedirectStandardError = true,
                UseShellExecute = false,
                StandardOutputEncoding = new UTF8Encoding(false, true),
            };
            foreach (string a in arguments)
                start.ArgumentList.Add(a);
            using (Process p = Process.Start(start))
            {
                p.StandardInput.BaseStream.Write(stdin, 0, stdin.Length);
                p.StandardInput.Close();
                var stderrRead = p.StandardError.ReadToEndAsync();
                string stdout = p.StandardOutput.ReadToEnd();
                string stderr = stderrRead.Result;
                p.WaitForExit();
                Check.That(stdout.EndsWith("\n", StringComparison.Ordinal) && stdout.IndexOf('\n') == stdout.Length - 1,
                           "kestrova " + string.Join(" ", arguments) + " printed one line: " + stdout + stderr);
                int comma = stdout.IndexOf(", ", StringComparison.Ordinal);
                Check.That(stdout.StartsWith("{\"input\": ", StringComparison.Ordinal) && comma > 0,
                           "the tool's line starts with its input: " + stdout);
                return "{" + stdout.Substring(comma + 2, stdout.Length - comma - 3);
            }
        }
    }

    // One collection with the tests below, which replace the calls: the two
    // never run at once.
    [Collection("explanation calls")]
    public class ExplanationTests
    {
        static readonly Encoding Latin1 = Encoding.GetEncoding("iso-8859-1");
        static readonly KestrovaLibrary Lib = new KestrovaLibrary(Latin1);

        // Named texts, each showing one thing a text can lose or keep.
        static readonly (string Name, string Text)[] Texts =
        {
            ("lf", "Model=KD4066-0001\nCapVerison=2.0\n"),
            ("cr-lf", "Model=QN5063-4K-R2\r\nHostName=gate-east\r\nLocation1=Loading bay\r\n"),
            ("byte-order-mark", "\u00ef\u00bb\u00bfModel=KD4066-0001\nHostName=yard\n"),
            ("nul", "Model=KD4066-0001\nHost\0Name=x\nLocation1=never read\n"),
            ("nul-at-start", "\0Model=KD4066-0001\n"),
            ("dbcs", "Model=KD4066-0001\nHostName=\u0081\u0040\u0082\u00a0\nLocation2=\u0088\u009f\u0089\u00ef\n"),
            ("refused", "Model=KD4066-0001\r\nCapVersion=abc\r\nVideoCodec=H264,FOO\r\n"),
            ("skipped", "noequals\n=value\n\n"),
            ("altered", "Model=QN5063-4K-R2\nLocation1=" + new string('L', 60) + "\nStreamingProtocol=RTSP_RTP_TCP,NOPE\n"),
            ("ignored", "Model=KD4066-0001\nModle=KD4066\nHostName=a\nHostName=b\n"),
            ("empty", ""),
            ("no-line-end", "Model=KD4066-0001"),
        };

        public static TheoryData<string> TextNames()
        {
            var data = new TheoryData<string>();
            foreach (var t in Texts)
                data.Add(t.Name);
            return data;
        }

        static readonly string[] Keys =
        {
            "Model", "HostName", "Location1", "Location16", "Location17", "Preset1-3", "Preset2-20", "Preset1-21",
            "RTSPAccessName", "PTZEnabled1", "PTZEnabled16", "CapVersion", "CapVerison", "Event", "RTSPPort",
            "CameraNumber", "UartNumber", "DINumber", "DONumber", "VideoCodec", "AudioCodec", "MotionDetectionMethod",
            "StreamingProtocol", "model", "Modle", " HostName", "",
        };

        static readonly string[] Values =
        {
            "KD4066-0001", "QN5063-4K-R2", "QN8167-MOVA", "1", "0", "-1", "99999999999", "0102", "2.0", "abc",
            "JPEG,H263", "MP4V,H264", "G711,NOPE", "RTSP_RTP_TCP,3000_AV_TCP", "Loading bay", new string('x', 40),
            "\u0081\u0040\u0082\u00a0", "\u00e9t\u00e9", "", " spaced ", "a=b",
        };

        // Generated texts, the same on every run: lines of the keys and
        // values above with LF or CR LF, a byte-order mark in front now and
        // then, and a NUL somewhere in some.
        public static TheoryData<int> Generated()
        {
            var data = new TheoryData<int>();
            for (int seed = 0; seed < 120; seed++)
                data.Add(seed);
            return data;
        }

        static byte[] GeneratedText(int seed)
        {
            var random = new Random(seed);
            var text = new StringBuilder();
            if (random.Next(8) == 0)
                text.Append("\u00ef\u00bb\u00bf");
            int lines = random.Next(1, 12);
            for (int i = 0; i < lines; i++)
            {
                if (random.Next(10) == 0)
                    text.Append("a line without a pair");
                else
                    text.Append(Keys[random.Next(Keys.Length)]).Append('=').Append(Values[random.Next(Values.Length)]);
                text.Append(random.Next(3) == 0 ? "\r\n" : "\n");
            }
            if (random.Next(6) == 0)
                text.Insert(random.Next(text.Length + 1), '\0');
            return Latin1.GetBytes(text.ToString());
        }

        static byte[] Named(string name) => Latin1.GetBytes(Texts.Single(t => t.Name == name).Text);

        [Theory]
        [MemberData(nameof(TextNames))]
        public static void NamedTextsAreTheToolsDocument(string name) => CheckText(Named(name), name);

        [Theory]
        [MemberData(nameof(Generated))]
        public static void GeneratedTextsAreTheToolsDocument(int seed) => CheckText(GeneratedText(seed), "text " + seed);

        [Fact]
        public static void TheTextsHaveEveryOutcome()
        {
            // The differential cases above are worth as much as the outcomes
            // they reach. An altered line is a taken one whose value was cut,
            // clamped or lost names: line_counts counts it apart.
            var seen = new HashSet<LineOutcome>();
            int altered = 0;
            foreach (var t in Texts)
            {
                SysInfoExplanation e = Lib.ExplainSysInfo(Latin1.GetBytes(t.Text));
                foreach (ExplainedLine line in e.Lines)
                    seen.Add(line.Outcome);
                altered += e.LineCounts.Altered;
            }
            foreach (LineOutcome outcome in Enum.GetValues(typeof(LineOutcome)))
                Check.That(seen.Contains(outcome), "no named text has a line that is " + outcome);
            Check.That(altered > 0, "no named text has an altered line");
        }

        static void CheckText(byte[] text, string what)
        {
            string expected = Tool.Document(text, "parse", "--json", "--explain", "-");
            SysInfoExplanation e = Lib.ExplainSysInfo(text);
            Check.Equal(expected, e.ToJson(), what + ": ToJson()");
            CheckMembers(e, expected, what);

            // The record is the parser's for the same bytes, which it reads up
            // to the first NUL.
            int nul = Array.IndexOf(text, (byte)0);
            byte[] read = nul < 0 ? text : text.Take(nul).ToArray();
            Check.Bytes(Records.ToBytes(Lib.ParseSysInfo(read).Raw), Records.ToBytes(e.Record.Raw), what + ": Record");

            // A string gives the same document as its bytes.
            if (nul < 0)
                Check.Equal(expected, Lib.ExplainSysInfo(Latin1.GetString(text)).ToJson(), what + ": as a string");
        }

        static string Optional(JsonElement o, string member) =>
            o.TryGetProperty(member, out JsonElement v) && v.ValueKind != JsonValueKind.Null ? v.GetString() : null;

        static void CheckMembers(SysInfoExplanation e, string document, string what)
        {
            using (JsonDocument d = JsonDocument.Parse(document))
            {
                JsonElement root = d.RootElement;
                Check.Equal("schema_version", root.EnumerateObject().First().Name, what + ": first member");
                Check.Equal(root.GetProperty("schema_version").GetInt32(), e.SchemaVersion, what + ": SchemaVersion");
                Check.Equal(NativeExplain.SchemaVersion, e.SchemaVersion, what + ": the schema the binding reads");
                JsonElement counts = root.GetProperty("line_counts");
                Check.Equal(counts.GetProperty("taken").GetInt32(), e.LineCounts.Taken, what + ": Taken");
                Check.Equal(counts.GetProperty("skipped").GetInt32(), e.LineCounts.Skipped, what + ": Skipped");
                Check.Equal(counts.GetProperty("refused").GetInt32(), e.LineCounts.Refused, what + ": Refused");
                Check.Equal(counts.GetProperty("ignored").GetInt32(), e.LineCounts.Ignored, what + ": Ignored");
                Check.Equal(counts.GetProperty("altered").GetInt32(), e.LineCounts.Altered, what + ": Altered");

                JsonElement[] warnings = root.GetProperty("warnings").EnumerateArray().ToArray();
                Check.Equal(warnings.Length, e.Warnings.Count, what + ": Warnings.Count");
                for (int i = 0; i < warnings.Length; i++)
                {
                    Check.Equal(warnings[i].GetProperty("code").GetString(), e.Warnings[i].Code, what + ": Warnings[" + i + "].Code");
                    Check.Equal(warnings[i].GetProperty("message").GetString(), e.Warnings[i].Message, what + ": Warnings[" + i + "].Message");
                }

                JsonElement[] lines = root.GetProperty("lines").EnumerateArray().ToArray();
                Check.Equal(lines.Length, e.Lines.Count, what + ": Lines.Count");
                for (int i = 0; i < lines.Length; i++)
                {
                    JsonElement l = lines[i];
                    ExplainedLine line = e.Lines[i];
                    string at = what + ": Lines[" + i + "].";
                    Check.Equal(l.GetProperty("line").GetInt32(), line.Line, at + "Line");
                    Check.Equal(l.GetProperty("offset").GetInt64(), line.Offset, at + "Offset");
                    Check.Equal(Optional(l, "key"), line.Key, at + "Key");
                    Check.Equal(l.GetProperty("outcome").GetString(), line.Outcome.ToString().ToLowerInvariant(), at + "Outcome");
                    Check.Equal(l.GetProperty("reason").GetString(), line.Reason, at + "Reason");
                    Check.Equal(l.GetProperty("message").GetString(), line.Message, at + "Message");
                    Check.Equal(Optional(l, "field"), line.Field, at + "Field");
                    Check.Equal(Optional(l, "suggestion"), line.Suggestion, at + "Suggestion");
                    Check.Equal(l.GetProperty("text").GetString(), line.Text, at + "Text");
                }
            }
        }

        // Ids: supported ones, near misses, letter case, long codes, and
        // strings too short or empty.
        [Theory]
        [InlineData("KD4066-0001")]
        [InlineData("KD5063-1K0001XY")]
        [InlineData("kd5063-1k0001xy")]
        [InlineData("Kd4066-0001")]
        [InlineData("KD5063-1K000")]
        [InlineData("KD5063-1T-MOVA")]
        [InlineData("KD4O66-0001")]
        [InlineData("QN5463")]
        [InlineData("QN5463-ABCDEFGHIJ")]
        [InlineData("qn8167-mova")]
        [InlineData("ZZ9999-0001")]
        [InlineData("")]
        public static void IdsAreTheToolsDocument(string id)
        {
            string expected = Tool.Document(Array.Empty<byte>(), "map", "--json", "--explain", "--", id);
            IdExplanation e = Lib.ExplainId(id);
            Check.Equal(expected, e.ToJson(), id + ": ToJson()");
            using (JsonDocument d = JsonDocument.Parse(expected))
            {
                JsonElement root = d.RootElement;
                Check.Equal("schema_version", root.EnumerateObject().First().Name, id + ": first member");
                Check.Equal(root.GetProperty("schema_version").GetInt32(), e.SchemaVersion, id + ": SchemaVersion");
                Check.Equal(root.GetProperty("supported").GetBoolean(), e.Supported, id + ": Supported");
                Check.Equal(Optional(root, "FriendlyName"), e.FriendlyName, id + ": FriendlyName");
                Check.Equal(Lib.GetFriendlyName(id), e.FriendlyName, id + ": the library's friendly name");
                Check.Equal(root.GetProperty("reason").GetString(), e.Reason, id + ": Reason");
                Check.Equal(Optional(root, "family"), e.Family, id + ": Family");
                Check.Equal(Optional(root, "suggestion"), e.Suggestion, id + ": Suggestion");
                if (root.TryGetProperty("long_code", out JsonElement code))
                {
                    Check.That(e.LongCode != null, id + ": LongCode");
                    Check.Equal(code.GetProperty("code").GetString(), e.LongCode.Code, id + ": LongCode.Code");
                    Check.Equal(code.GetProperty("stands_for").GetString(), e.LongCode.StandsFor, id + ": LongCode.StandsFor");
                }
                else
                {
                    Check.Equal(null, e.LongCode, id + ": LongCode");
                }
                string[] sentences = root.GetProperty("explanation").EnumerateArray().Select(s => s.GetString()).ToArray();
                Check.That(sentences.SequenceEqual(e.Explanation), id + ": Explanation");
            }
        }

        [Fact]
        public static void WhatAHostLogs()
        {
            // The README's case: a misspelt key, with the key it may have meant.
            SysInfoExplanation e = Lib.ExplainSysInfo("Model=KD4066-0001\nCapVerison=2.0\n");
            ExplainedLine line = e.Lines[1];
            Check.Equal(2, line.Line, "line 2");
            Check.Equal("CapVerison", line.Key, "its key");
            Check.Equal(LineOutcome.Ignored, line.Outcome, "its outcome");
            Check.Equal("unknown-key", line.Reason, "its reason");
            Check.Equal("CapVersion", line.Suggestion, "its suggestion");
            Check.Equal(-1, e.Record.CapVersion, "the record's CapVersion");

            // A byte-order mark in front: no Model line, and the warning says why.
            e = Lib.ExplainSysInfo(new byte[] { 0xEF, 0xBB, 0xBF }.Concat(Encoding.ASCII.GetBytes("Model=KD4066-0001\n")).ToArray());
            Check.That(e.Warnings.Any(w => w.Code == "byte-order-mark"), "a byte-order-mark warning");
            Check.That(e.Warnings.Any(w => w.Code == "no-model-line"), "a no-model-line warning");
            Check.That(e.Lines.All(l => l.Field != "Model"), "no line set Model");
            Check.Equal("byte-order-mark", e.Lines[0].Reason, "line 1's reason");
            Check.Equal("", e.Record.Model, "the record's Model");
        }

        [Fact]
        public static void TheListsCannotBeChanged()
        {
            SysInfoExplanation e = Lib.ExplainSysInfo("Model=KD4066-0001\nCapVerison=2.0\n");
            Check.That(!(e.Lines is ExplainedLine[]) && !(e.Lines is List<ExplainedLine>), "Lines is read-only");
            Check.That(!(e.Warnings is ExplanationWarning[]), "Warnings is read-only");
            Check.That(!(Lib.ExplainId("KD4066-0001").Explanation is string[]), "Explanation is read-only");
            Check.That(ReferenceEquals(e.Lines, e.Lines) && ReferenceEquals(e.ToJson(), e.ToJson()), "read once");
        }

        [Fact]
        public static void ArgumentsAreRefusedAsTheParserRefusesThem()
        {
            var e = Check.Throws<ArgumentNullException>(() => Lib.ExplainSysInfo((byte[])null), "a null byte[]");
            Check.Equal("text", e.ParamName, "its parameter");
            Check.Throws<ArgumentNullException>(() => Lib.ExplainSysInfo((string)null), "a null string");
            Check.Throws<ArgumentNullException>(() => Lib.ExplainId(null), "a null id");
            var a = Check.Throws<ArgumentException>(() => Lib.ExplainSysInfo("Model=A\0B"), "a NUL in a string");
            Check.Equal("text", a.ParamName, "its parameter");
            a = Check.Throws<ArgumentException>(() => Lib.ExplainId("KD4066-0001\0X"), "a NUL in an id");
            Check.Equal("id", a.ParamName, "its parameter");
            // Bytes may hold a NUL: the explanation says where the text ends.
            SysInfoExplanation n = Lib.ExplainSysInfo(new byte[] { 65, 0, 66 });
            Check.Equal("nul-byte", n.Warnings[0].Code, "a NUL in bytes");
        }

        [Fact]
        public static void LongTextsGoThroughTheHeap()
        {
            // Past the stack copy's size: the same document as the tool's.
            var text = new StringBuilder("Model=QN5063-4K-R2\n");
            for (int c = 1; text.Length < 3 * 2048; c = c % 16 + 1)
                text.Append("Location").Append(c).Append("=Bay ").Append(c).Append('\n');
            CheckText(Latin1.GetBytes(text.ToString()), "a long text");
        }
    }

    // The explanation calls replaced, one test at a time, to see each status
    // reach the host as the binding's exceptions and each document be freed.
    [Collection("explanation calls")]
    public unsafe class ExplanationStatusTests
    {
        static readonly KestrovaLibrary Lib = new KestrovaLibrary();

        static void WithCalls(int status, bool writeDocument, Action<List<IntPtr>> test)
        {
            var freed = new List<IntPtr>();
            var text = KestrovaLibrary.ExplainText;
            var id = KestrovaLibrary.ExplainIdentification;
            var free = KestrovaLibrary.ExplainFree;
            byte[] json = Encoding.ASCII.GetBytes("{\"schema_version\": 1}\0");
            int Write(byte** document, nuint* length)
            {
                if (writeDocument)
                {
                    IntPtr memory = Marshal.AllocHGlobal(json.Length);
                    Marshal.Copy(json, 0, memory, json.Length);
                    *document = (byte*)memory;
                    *length = (nuint)(json.Length - 1);
                }
                return status;
            }
            KestrovaLibrary.ExplainText = (t, n, j, l) => Write(j, l);
            KestrovaLibrary.ExplainIdentification = (i, j, l) => Write(j, l);
            KestrovaLibrary.ExplainFree = j =>
            {
                freed.Add((IntPtr)j);
                if (j != null)
                    Marshal.FreeHGlobal((IntPtr)j);
            };
            try
            {
                test(freed);
            }
            finally
            {
                KestrovaLibrary.ExplainText = text;
                KestrovaLibrary.ExplainIdentification = id;
                KestrovaLibrary.ExplainFree = free;
            }
        }

        [Theory]
        [InlineData(unchecked((int)0x80000002), false, "OutOfMemoryException")]
        [InlineData(unchecked((int)0x80000002), true, "OutOfMemoryException")]
        [InlineData(-1, false, "KestrovaException")]
        [InlineData(7, true, "KestrovaException")]
        [InlineData(0, false, "KestrovaException")]
        public static void StatusesThrowAndDocumentsAreFreed(int status, bool writeDocument, string exception)
        {
            var calls = new (string Function, Action Call)[]
            {
                ("KestrovaExplain_SysInfo", () => Lib.ExplainSysInfo(new byte[] { 65 })),
                ("KestrovaExplain_SysInfo", () => Lib.ExplainSysInfo(new byte[5000])),
                ("KestrovaExplain_SysInfo", () => Lib.ExplainSysInfo("A")),
                ("KestrovaExplain_Id", () => Lib.ExplainId("KD4066-0001")),
            };
            foreach (var call in calls)
                WithCalls(status, writeDocument, freed =>
                {
                    string what = call.Function + " returning " + status + (writeDocument ? " with a document" : "");
                    Exception e = Check.Throws<Exception>(call.Call, what);
                    Check.Equal(exception, e.GetType().Name, what + ": " + e.Message);
                    if (e is KestrovaException k)
                    {
                        Check.Equal(call.Function, k.Function, what + ": Function");
                        Check.Equal(status, k.Status, what + ": Status");
                    }
                    Check.Equal(1, freed.Count, what + ": KestrovaExplain_Free calls");
                    Check.Equal(writeDocument, freed[0] != IntPtr.Zero, what + ": the document freed");
                });
        }

        [Fact]
        public static void ADocumentIsFreedOnceRead()
        {
            WithCalls(0, true, freed =>
            {
                Check.Equal("{\"schema_version\": 1}", Lib.ExplainSysInfo("A").ToJson(), "the document");
                Check.Equal(1, freed.Count, "KestrovaExplain_Free calls");
                Check.That(freed[0] != IntPtr.Zero, "the document freed");
            });
        }
    }
}
