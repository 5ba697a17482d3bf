// SPDX-License-Identifier: MIT
// The records' marshalled layout and the binding's constants against the
// header as the C compiler sees it: the output of bindings/probes/layout_probe.c,
// which the Python binding's tests read too, in the file that
// KESTROVA_LAYOUT_PROBE names.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;

using Xunit;

namespace Kestrova.Tests
{
    public static class Probe
    {
        public sealed class Record
        {
            public int Size;
            public readonly List<KeyValuePair<string, int[]>> Fields = new List<KeyValuePair<string, int[]>>();

            public int Offset(string field)
            {
                foreach (var f in Fields)
                    if (f.Key == field)
                        return f.Value[0];
                throw new CheckFailed("the header's record has no field " + field);
            }

            public int Width(string field)
            {
                foreach (var f in Fields)
                    if (f.Key == field)
                        return f.Value[1];
                throw new CheckFailed("the header's record has no field " + field);
            }
        }

        static Dictionary<string, Record> records;
        static Dictionary<string, string> constants;

        static void Load()
        {
            if (records != null)
                return;
            string path = Environment.GetEnvironmentVariable("KESTROVA_LAYOUT_PROBE");
            if (string.IsNullOrEmpty(path))
                throw new CheckFailed("KESTROVA_LAYOUT_PROBE names no file: set it to the output of bindings/probes/layout_probe.c");
            records = new Dictionary<string, Record>();
            constants = new Dictionary<string, string>();
            foreach (string line in File.ReadAllLines(path))
            {
                string[] parts = line.Split(new[] { ' ' }, 3);
                if (parts[0] == "=")
                    constants[parts[1]] = parts[2];
                else if (parts[1] == "-")
                    records[parts[0]] = new Record { Size = int.Parse(parts[2].Split(' ')[1]) };
                else
                {
                    string[] numbers = parts[2].Split(' ');
                    records[parts[0]].Fields.Add(new KeyValuePair<string, int[]>(
                        parts[1], new[] { int.Parse(numbers[0]), int.Parse(numbers[1]) }));
                }
            }
        }

        public static Record Of(string record)
        {
            Load();
            return records[record];
        }

        public static int Constant(string name)
        {
            Load();
            return int.Parse(constants[name]);
        }
    }

    public class LayoutTests
    {
        static void CheckLayout(Type type, int size)
        {
            Probe.Record record = Probe.Of(type.Name);
            Check.Equal(record.Size, size, type.Name + ".Size");
            Check.Equal(record.Size, Marshal.SizeOf(type), type.Name + " marshalled size");
            // The header's fields tile the record, so the probe names them all.
            int end = 0;
            foreach (var field in record.Fields)
            {
                Check.Equal(end, field.Value[0], "the header's " + type.Name + "." + field.Key + " follows the field before it");
                end = field.Value[0] + field.Value[1];
            }
            Check.Equal(record.Size, end, "the header's " + type.Name + " ends with its last field");

            var fields = type.GetFields(System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.Instance);
            Check.Equal(record.Fields.Count, fields.Length, type.Name + " field count");
            for (int i = 0; i < fields.Length; i++)
            {
                string name = record.Fields[i].Key;
                Check.Equal(name, fields[i].Name, type.Name + " field " + i);
                Check.Equal(record.Fields[i].Value[0], (int)Marshal.OffsetOf(type, name), type.Name + "." + name);
            }
        }

        [Fact]
        public static void ServerParamHasTheHeadersSizeWithEveryFieldAtItsOffset()
        {
            CheckLayout(typeof(ServerParam), ServerParam.Size);
        }

        [Fact]
        public static void SysInfoHasTheHeadersSizeWithEveryFieldAtItsOffset()
        {
            CheckLayout(typeof(SysInfo), SysInfo.Size);
            Probe.Record s = Probe.Of("SysInfo");
            Check.Equal(s.Width("Location"), Native.SysInfoChannels * SysInfo.LocationWidth, "Location");
            Check.Equal(s.Width("Preset"), Native.SysInfoChannels * Native.SysInfoPresetSlots * SysInfo.PresetWidth, "Preset");
            Check.Equal(s.Width("PTZEnabled"), Native.SysInfoChannels * 4, "PTZEnabled");
        }

        [Fact]
        public static void ConstantsAreTheHeaders()
        {
            Check.Equal(Probe.Constant("KESTROVA_VERSION_MAJOR"), Native.VersionMajor, "VersionMajor");
            Check.Equal(Probe.Constant("KESTROVA_VERSION_MINOR"), Native.VersionMinor, "VersionMinor");
            Check.Equal(Probe.Constant("KESTROVA_VERSION_PATCH"), Native.VersionPatch, "VersionPatch");
            Check.Equal(Probe.Constant("KESTROVA_VERSION_BUILD"), Native.VersionBuild, "VersionBuild");
            Check.Equal(Probe.Constant("KESTROVA_FRIENDLY_NAME_COUNT"), Native.FriendlyNameCount, "FriendlyNameCount");
            Check.Equal(Probe.Constant("KESTROVA_FRIENDLY_NAME_SIZE"), Native.FriendlyNameSize, "FriendlyNameSize");
            Check.Equal(Probe.Constant("KESTROVA_DATA_FILE_PATH_SIZE"), Native.DataFilePathSize, "DataFilePathSize");
        }

        [Fact]
        public static void CreatedRecordsMarshalToClearedBytesOfTheirSize()
        {
            Check.Bytes(new byte[ServerParam.Size], Records.ToBytes(ServerParam.Create()), "ServerParam.Create()");
            Check.Bytes(new byte[SysInfo.Size], Records.ToBytes(SysInfo.Create()), "SysInfo.Create()");
        }

        [Fact]
        public static void EveryFieldLandsAtItsOffsetWhenMarshalled()
        {
            // A value at the last byte or element of fields, then read back at
            // the header's offsets from the bytes.
            Probe.Record sp = Probe.Of("ServerParam");
            var p = ServerParam.Create();
            p.Name[39] = 0x11;
            p.CameraNumber = 0x22;
            p.AudioCodec = 0x33;
            p.SendDataPath[0] = 0x44;
            p.FamilyText[11] = 0x55;
            p.FamilyValue[3] = 0x66;
            byte[] pb = Records.ToBytes(p);
            Check.Equal(0x11, (int)pb[sp.Offset("Name") + 39], "Name[39]");
            Check.Equal(0x22, BitConverter.ToInt32(pb, sp.Offset("CameraNumber")), "CameraNumber");
            Check.Equal(0x33, BitConverter.ToInt32(pb, sp.Offset("AudioCodec")), "AudioCodec");
            Check.Equal(0x44, (int)pb[sp.Offset("SendDataPath")], "SendDataPath");
            Check.Equal(0x55, (int)pb[sp.Offset("FamilyText") + 11], "FamilyText[11]");
            Check.Equal(0x66, BitConverter.ToInt32(pb, sp.Offset("FamilyValue") + 12), "FamilyValue[3]");

            Probe.Record si = Probe.Of("SysInfo");
            var s = SysInfo.Create();
            s.Location[15 * SysInfo.LocationWidth] = 0x11;
            s.Preset[(3 * Native.SysInfoPresetSlots + 2) * SysInfo.PresetWidth] = 0x22;
            s.Reserved[1] = 0x33;
            s.PTZEnabled[15] = 0x44;
            s.StreamingProtocol = 0x55;
            byte[] sb = Records.ToBytes(s);
            int location = si.Width("Location") / Native.SysInfoChannels;
            int preset = si.Width("Preset") / (Native.SysInfoChannels * Native.SysInfoPresetSlots);
            Check.Equal(0x11, (int)sb[si.Offset("Location") + 15 * location], "Location[15]");
            Check.Equal(0x22, (int)sb[si.Offset("Preset") + (3 * Native.SysInfoPresetSlots + 2) * preset], "Preset[3][2]");
            Check.Equal(0x33, (int)sb[si.Offset("Reserved") + 1], "Reserved[1]");
            Check.Equal(0x44, BitConverter.ToInt32(sb, si.Offset("PTZEnabled") + 15 * 4), "PTZEnabled[15]");
            Check.Equal(0x55, BitConverter.ToInt32(sb, si.Offset("StreamingProtocol")), "StreamingProtocol");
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
