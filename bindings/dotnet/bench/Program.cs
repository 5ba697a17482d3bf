// SPDX-License-Identifier: MIT
// The binding's cost over the bare call, read as a host reads an answer.
// Each export is measured against the same export declared with pointers,
// into a record on the stack:
//   bare call           the call alone, its argument ready, nothing read
//                       back: the floor;
//   bare call + reads   what a host that declares the export itself writes
//                       to read the same fields: the argument terminated
//                       (or encoded) on the stack, the call, the fields read
//                       into strings. The baseline of each group: the
//                       targets are set against it;
//   the binding         the binding's method, then the same fields read.
// A parse is read twice over: its three texts a host reads (Model,
// HostName, RTSPAccessName, and CameraNumber), and every text. A lookup
// reads Name, VideoPath and CameraNumber, of a different identification
// string at each call (4096 of them, every friendly name's). The typed
// explanation of the 16-channel text is set against the library's call and
// free alone: with nothing read (its members are read from the document
// when first asked for), with every line and warning read, and with the
// document's text.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using BenchmarkDotNet.Attributes;
using BenchmarkDotNet.Configs;
using BenchmarkDotNet.Jobs;
using BenchmarkDotNet.Running;
using BenchmarkDotNet.Toolchains.InProcess.Emit;
using Kestrova;

namespace Kestrova.Bench
{
    public static class Program
    {
        // In process, since the library is the loader's "kestrova" as this
        // process finds it. --smoke runs each benchmark once, to show that
        // they run; it measures nothing.
        public static void Main(string[] args)
        {
            bool smoke = Array.IndexOf(args, "--smoke") >= 0;
            Job job = (smoke ? Job.Dry : Job.Default).WithToolchain(InProcessEmitToolchain.Instance);
            IConfig config = ManualConfig.Create(DefaultConfig.Instance).AddJob(job);
            BenchmarkSwitcher.FromAssembly(typeof(Program).Assembly)
                .Run(Array.FindAll(args, a => a != "--smoke"), config);
        }
    }

    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    internal unsafe struct ServerParamBare
    {
        public fixed byte Name[40];
        public int CameraNumber, UartNumber, DINumber, DONumber, VideoCodec, AudioCodec;
        public fixed byte Paths[10 * 40];
        public int FamilyCode;
        public fixed byte FamilyText[12];
        public fixed int FamilyValue[4];
    }

    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    internal unsafe struct SysInfoBare
    {
        public fixed byte Model[41];
        public fixed byte HostName[33];
        public fixed byte Location[16 * 33];
        public fixed byte Preset[16 * 20 * 32];
        public fixed byte RTSPAccessName[256];
        public fixed byte Reserved[2];
        public fixed int PTZEnabled[16];
        public int CapVersion, Event, RTSPPort, CameraNumber, UartNumber, DINumber, DONumber;
        public int VideoCodec, AudioCodec, MotionDetectionMethod, StreamingProtocol;
    }

    internal static unsafe class Bare
    {
        [DllImport("kestrova")]
        public static extern int Kestrova_GetParamForServer(byte* id, ServerParamBare* param);

        [DllImport("kestrova")]
        public static extern int Kestrova_ParseSysInfo(byte* text, SysInfoBare* info);

        [DllImport("kestrova_explain")]
        public static extern int KestrovaExplain_SysInfo(byte* text, nuint length, byte** json, nuint* jsonLength);

        [DllImport("kestrova_explain")]
        public static extern void KestrovaExplain_Free(byte* json);

        public static string Text(byte* field, int width)
        {
            int length = new ReadOnlySpan<byte>(field, width).IndexOf((byte)0);
            if (length < 0)
                length = width;
            return length == 0 ? string.Empty : Encoding.UTF8.GetString(field, length);
        }
    }

    // What a host keeps of an answer: the fields it read.
    public sealed class Read
    {
        public string[] Strings = Array.Empty<string>();
        public int Number;
    }

    // The device texts: camera_215b and server_911b (bench/data here), and
    // the library benchmark's 16-channel server_16ch (7849 bytes).
    public abstract class TextBenchmarks
    {
        [Params("camera_215b", "server_911b", "server_16ch")]
        public string Text { get; set; } = "camera_215b";

        protected readonly KestrovaLibrary Lib = new KestrovaLibrary();
        protected byte[] Bytes = Array.Empty<byte>();
        protected byte[] Terminated = Array.Empty<byte>();

        [GlobalSetup]
        public void Setup()
        {
            Bytes = File.ReadAllBytes(Path.Combine(AppContext.BaseDirectory, "data", Text + ".txt"));
            Terminated = new byte[Bytes.Length + 1];
            Bytes.CopyTo(Terminated, 0);
        }
    }

    [GroupBenchmarksBy(BenchmarkLogicalGroupRule.ByCategory)]
    [CategoriesColumn]
    [MemoryDiagnoser]
    public unsafe class ParseBenchmarks : TextBenchmarks
    {
        [Benchmark(Description = "bare call"), BenchmarkCategory("ParseSysInfo, 3 texts read")]
        public int Bare()
        {
            SysInfoBare info;
            fixed (byte* s = Terminated)
                return Kestrova.Bench.Bare.Kestrova_ParseSysInfo(s, &info) + info.CameraNumber;
        }

        // The device's bytes terminated on the stack, as the binding does for
        // a text of up to 2 KB (a longer one it copies to the heap).
        private static int ParseBare(byte[] text, SysInfoBare* info)
        {
            if (text.Length < 2048)
            {
                byte* copy = stackalloc byte[text.Length + 1];
                text.CopyTo(new Span<byte>(copy, text.Length));
                copy[text.Length] = 0;
                return Kestrova.Bench.Bare.Kestrova_ParseSysInfo(copy, info);
            }
            byte[] terminated = new byte[text.Length + 1];
            text.CopyTo(terminated, 0);
            fixed (byte* s = terminated)
                return Kestrova.Bench.Bare.Kestrova_ParseSysInfo(s, info);
        }

        [Benchmark(Baseline = true, Description = "bare call + reads"), BenchmarkCategory("ParseSysInfo, 3 texts read")]
        public Read BareAndThree()
        {
            SysInfoBare info;
            if (ParseBare(Bytes, &info) != 0)
                throw new InvalidOperationException();
            return new Read
            {
                Strings = new[] { Kestrova.Bench.Bare.Text(info.Model, 41), Kestrova.Bench.Bare.Text(info.HostName, 33),
                                  Kestrova.Bench.Bare.Text(info.RTSPAccessName, 256) },
                Number = info.CameraNumber,
            };
        }

        [Benchmark(Description = "ParseSysInfo(byte[]) + reads"), BenchmarkCategory("ParseSysInfo, 3 texts read")]
        public Read BindingAndThree()
        {
            SystemInformation info = Lib.ParseSysInfo(Bytes);
            return new Read { Strings = new[] { info.Model, info.HostName, info.RTSPAccessName }, Number = info.CameraNumber };
        }

        [Benchmark(Baseline = true, Description = "bare call + reads"), BenchmarkCategory("ParseSysInfo, every text read")]
        public Read BareAndEvery()
        {
            SysInfoBare info;
            if (ParseBare(Bytes, &info) != 0)
                throw new InvalidOperationException();
            var strings = new string[3 + 16 + 16 * 20];
            strings[0] = Kestrova.Bench.Bare.Text(info.Model, 41);
            strings[1] = Kestrova.Bench.Bare.Text(info.HostName, 33);
            strings[2] = Kestrova.Bench.Bare.Text(info.RTSPAccessName, 256);
            for (int c = 0; c < 16; c++)
                strings[3 + c] = Kestrova.Bench.Bare.Text(info.Location + 33 * c, 33);
            for (int slot = 0; slot < 16 * 20; slot++)
                strings[19 + slot] = Kestrova.Bench.Bare.Text(info.Preset + 32 * slot, 32);
            return new Read { Strings = strings, Number = info.CameraNumber };
        }

        [Benchmark(Description = "ParseSysInfo(byte[]) + reads"), BenchmarkCategory("ParseSysInfo, every text read")]
        public Read BindingAndEvery()
        {
            SystemInformation info = Lib.ParseSysInfo(Bytes);
            var strings = new string[3 + 16 + 16 * 20];
            strings[0] = info.Model;
            strings[1] = info.HostName;
            strings[2] = info.RTSPAccessName;
            for (int c = 0; c < 16; c++)
                strings[3 + c] = info.Location[c];
            for (int c = 0; c < 16; c++)
            {
                IReadOnlyList<string> presets = info.Preset[c];
                for (int slot = 0; slot < 20; slot++)
                    strings[19 + 20 * c + slot] = presets[slot];
            }
            return new Read { Strings = strings, Number = info.CameraNumber };
        }
    }

    [GroupBenchmarksBy(BenchmarkLogicalGroupRule.ByCategory)]
    [CategoriesColumn]
    [MemoryDiagnoser]
    public unsafe class LookupBenchmarks
    {
        private const int Ids = 4096;
        private readonly KestrovaLibrary lib = new KestrovaLibrary();
        private string[] ids = Array.Empty<string>();
        private byte[][] encoded = Array.Empty<byte[]>();
        private int next;

        // Every friendly name with serial numbers of its own behind it: a
        // host's fleet, each device asked for once.
        [GlobalSetup]
        public void Setup()
        {
            string[] names = lib.GetSupportedModels();
            var found = new List<string>();
            for (int i = 0; found.Count < Ids; i++)
            {
                string id = names[i % names.Length] + "-" + (i / names.Length).ToString("X4");
                if (lib.TryGetParamForServer(id, out _))
                    found.Add(id);
            }
            ids = found.ToArray();
            encoded = Array.ConvertAll(ids, id => Encoding.UTF8.GetBytes(id + "\0"));
        }

        [Benchmark(Description = "bare call"), BenchmarkCategory("GetParamForServer, different ids")]
        public int Bare()
        {
            ServerParamBare p;
            fixed (byte* s = encoded[next++ & (Ids - 1)])
                return Kestrova.Bench.Bare.Kestrova_GetParamForServer(s, &p) + p.CameraNumber;
        }

        [Benchmark(Baseline = true, Description = "bare call + reads"), BenchmarkCategory("GetParamForServer, different ids")]
        public Read BareAndReads()
        {
            string id = ids[next++ & (Ids - 1)];
            byte* key = stackalloc byte[128];
            int length = Encoding.UTF8.GetBytes(id, new Span<byte>(key, 127));
            key[length] = 0;
            ServerParamBare p;
            if (Kestrova.Bench.Bare.Kestrova_GetParamForServer(key, &p) != 0)
                throw new InvalidOperationException();
            return new Read
            {
                Strings = new[] { Kestrova.Bench.Bare.Text(p.Name, 40), Kestrova.Bench.Bare.Text(p.Paths, 40) },
                Number = p.CameraNumber,
            };
        }

        [Benchmark(Description = "TryGetParamForServer + reads"), BenchmarkCategory("GetParamForServer, different ids")]
        public Read BindingAndReads()
        {
            if (!lib.TryGetParamForServer(ids[next++ & (Ids - 1)], out DeviceParameters? p))
                throw new InvalidOperationException();
            return new Read { Strings = new[] { p.Name, p.VideoPath }, Number = p.CameraNumber };
        }
    }

    [GroupBenchmarksBy(BenchmarkLogicalGroupRule.ByCategory)]
    [CategoriesColumn]
    [MemoryDiagnoser]
    public unsafe class ExplainBenchmarks
    {
        private readonly KestrovaLibrary lib = new KestrovaLibrary();
        private byte[] text = Array.Empty<byte>();

        [GlobalSetup]
        public void Setup()
        {
            text = File.ReadAllBytes(Path.Combine(AppContext.BaseDirectory, "data", "server_16ch.txt"));
        }

        [Benchmark(Baseline = true, Description = "KestrovaExplain_SysInfo + Free"), BenchmarkCategory("ExplainSysInfo, server_16ch")]
        public nuint Bare()
        {
            byte* json = null;
            nuint length = 0;
            fixed (byte* t = text)
            {
                if (Kestrova.Bench.Bare.KestrovaExplain_SysInfo(t, (nuint)text.Length, &json, &length) != 0)
                    throw new InvalidOperationException();
            }
            Kestrova.Bench.Bare.KestrovaExplain_Free(json);
            return length;
        }

        [Benchmark(Description = "ExplainSysInfo(byte[])"), BenchmarkCategory("ExplainSysInfo, server_16ch")]
        public SysInfoExplanation Binding() => lib.ExplainSysInfo(text);

        [Benchmark(Description = "ExplainSysInfo(byte[]) + every line read"), BenchmarkCategory("ExplainSysInfo, server_16ch")]
        public int BindingAndLines()
        {
            SysInfoExplanation e = lib.ExplainSysInfo(text);
            int n = e.LineCounts.Taken + e.Warnings.Count;
            foreach (ExplainedLine line in e.Lines)
                n += line.Line + (int)line.Outcome + line.Reason.Length + line.Message.Length + (line.Suggestion?.Length ?? 0);
            return n;
        }

        [Benchmark(Description = "ExplainSysInfo(byte[]) + ToJson()"), BenchmarkCategory("ExplainSysInfo, server_16ch")]
        public int BindingAndJson() => lib.ExplainSysInfo(text).ToJson().Length;
    }
}
