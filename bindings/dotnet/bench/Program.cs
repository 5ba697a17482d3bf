// SPDX-License-Identifier: MIT
// The binding's cost over the bare call. Each export is measured three
// ways besides the binding's method:
//   Bare          the export declared with pointers, into a record on the
//                 stack, reading nothing back: the floor;
//   BareAndTexts  the same call, then the record's texts read into strings
//                 as the binding's object holds them: what a host that
//                 declares the export itself writes to get the same answer,
//                 and the baseline that the target (1.5 times) is set against;
//   Marshalled    the raw layer's declaration on .NET Standard, the record
//                 of arrays marshalled by the runtime.
using System;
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

        [DllImport("kestrova", EntryPoint = "Kestrova_GetParamForServer")]
        public static extern int MarshalledGetParamForServer([In] byte[] id, ref ServerParam param);

        [DllImport("kestrova", EntryPoint = "Kestrova_ParseSysInfo")]
        public static extern int MarshalledParseSysInfo([In] byte[] text, ref SysInfo info);

        public static string Text(byte* field, int width)
        {
            int length = new ReadOnlySpan<byte>(field, width).IndexOf((byte)0);
            if (length < 0)
                length = width;
            return length == 0 ? string.Empty : Encoding.UTF8.GetString(field, length);
        }
    }

    // What the bare calls read back: the same strings as the binding's objects.
    public sealed class Texts
    {
        public string[] Strings = Array.Empty<string>();
        public int[] Numbers = Array.Empty<int>();
    }

    [GroupBenchmarksBy(BenchmarkLogicalGroupRule.ByCategory)]
    [CategoriesColumn]
    [MemoryDiagnoser]
    public unsafe class BindingBenchmarks
    {
        private const string Id = "KD5063-1K0001XY";
        private readonly KestrovaLibrary lib = new KestrovaLibrary();
        private byte[] id = Array.Empty<byte>();
        private byte[] text = Array.Empty<byte>();
        private byte[] terminated = Array.Empty<byte>();

        [GlobalSetup]
        public void Setup()
        {
            id = Encoding.UTF8.GetBytes(Id + "\0");
            // The device's text as it came, and with a terminator for the bare calls.
            text = File.ReadAllBytes(Path.Combine(AppContext.BaseDirectory, "server-4ch.txt"));
            terminated = new byte[text.Length + 1];
            text.CopyTo(terminated, 0);
            if (!lib.TryGetParamForServer(Id, out _))
                throw new InvalidOperationException(Id + " is not supported");
        }

        [Benchmark(Description = "bare call"), BenchmarkCategory("GetParamForServer")]
        public int GetParamBare()
        {
            ServerParamBare p;
            fixed (byte* s = id)
                return Bare.Kestrova_GetParamForServer(s, &p) + p.CameraNumber;
        }

        [Benchmark(Baseline = true, Description = "bare call + texts"), BenchmarkCategory("GetParamForServer")]
        public Texts GetParamBareAndTexts()
        {
            ServerParamBare p;
            fixed (byte* s = Encoding.UTF8.GetBytes(Id + "\0"))
                if (Bare.Kestrova_GetParamForServer(s, &p) != 0)
                    throw new InvalidOperationException();
            var strings = new string[12];
            strings[0] = Bare.Text(p.Name, 40);
            for (int i = 0; i < 10; i++)
                strings[1 + i] = Bare.Text(p.Paths + 40 * i, 40);
            strings[11] = Bare.Text(p.FamilyText, 12);
            return new Texts
            {
                Strings = strings,
                Numbers = new[] { p.CameraNumber, p.UartNumber, p.DINumber, p.DONumber, p.VideoCodec, p.AudioCodec,
                                  p.FamilyCode, p.FamilyValue[0], p.FamilyValue[1], p.FamilyValue[2], p.FamilyValue[3] },
            };
        }

        [Benchmark(Description = "runtime-marshalled record"), BenchmarkCategory("GetParamForServer")]
        public int GetParamMarshalled()
        {
            ServerParam p = ServerParam.Create();
            return Bare.MarshalledGetParamForServer(id, ref p) + p.CameraNumber;
        }

        [Benchmark(Description = "TryGetParamForServer"), BenchmarkCategory("GetParamForServer")]
        public DeviceParameters? GetParamBinding()
        {
            lib.TryGetParamForServer(Id, out DeviceParameters? p);
            return p;
        }

        [Benchmark(Description = "bare call"), BenchmarkCategory("ParseSysInfo")]
        public int ParseBare()
        {
            SysInfoBare info;
            fixed (byte* s = terminated)
                return Bare.Kestrova_ParseSysInfo(s, &info) + info.CameraNumber;
        }

        [Benchmark(Baseline = true, Description = "bare call + texts"), BenchmarkCategory("ParseSysInfo")]
        public Texts ParseBareAndTexts()
        {
            SysInfoBare info;
            byte[] copy = new byte[text.Length + 1];
            Buffer.BlockCopy(text, 0, copy, 0, text.Length);
            fixed (byte* s = copy)
                if (Bare.Kestrova_ParseSysInfo(s, &info) != 0)
                    throw new InvalidOperationException();
            var strings = new string[3 + 16 + 16 * 20];
            strings[0] = Bare.Text(info.Model, 41);
            strings[1] = Bare.Text(info.HostName, 33);
            strings[2] = Bare.Text(info.RTSPAccessName, 256);
            for (int c = 0; c < 16; c++)
                strings[3 + c] = Bare.Text(info.Location + 33 * c, 33);
            for (int slot = 0; slot < 16 * 20; slot++)
                strings[19 + slot] = Bare.Text(info.Preset + 32 * slot, 32);
            var numbers = new int[16 + 11];
            for (int c = 0; c < 16; c++)
                numbers[c] = info.PTZEnabled[c];
            numbers[16] = info.CapVersion;
            numbers[17] = info.Event;
            numbers[18] = info.RTSPPort;
            numbers[19] = info.CameraNumber;
            numbers[20] = info.UartNumber;
            numbers[21] = info.DINumber;
            numbers[22] = info.DONumber;
            numbers[23] = info.VideoCodec;
            numbers[24] = info.AudioCodec;
            numbers[25] = info.MotionDetectionMethod;
            numbers[26] = info.StreamingProtocol;
            return new Texts { Strings = strings, Numbers = numbers };
        }

        [Benchmark(Description = "runtime-marshalled record"), BenchmarkCategory("ParseSysInfo")]
        public int ParseMarshalled()
        {
            SysInfo info = SysInfo.Create();
            return Bare.MarshalledParseSysInfo(terminated, ref info) + info.CameraNumber;
        }

        [Benchmark(Description = "ParseSysInfo(byte[])"), BenchmarkCategory("ParseSysInfo")]
        public SystemInformation ParseBinding()
        {
            return lib.ParseSysInfo(text);
        }
    }
}
