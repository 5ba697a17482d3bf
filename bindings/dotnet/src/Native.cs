// SPDX-License-Identifier: MIT
// The raw layer: the nine exports of kestrova.h as P/Invoke declarations,
// each under the export's own name, with the header's constants. Nothing
// here checks anything, and only a string is converted; KestrovaLibrary is
// built on top.
//
// Each export is declared once, at the bottom, with pointers, numbers and
// the records' fixed-size twins of NativeRecords.cs: blittable, so that no
// target marshals anything at run time, and the net8.0 assembly can be
// trimmed and compiled ahead of time. The public overloads above them pin
// or convert their arguments and call that declaration. The calling
// convention is the platform's default for an import, Winapi: stdcall on
// 32-bit Windows, which the 32-bit DLL uses, the C convention elsewhere.
using System;
using System.Runtime.InteropServices;

namespace Kestrova
{
    /// <summary>The exports of the kestrova library, declared as the header declares them.</summary>
    /// <remarks>
    /// The library is imported as "kestrova": kestrova.dll on Windows, libkestrova.so
    /// (or whatever a dllmap or resolver maps the name to) elsewhere. The calling
    /// convention is Winapi: stdcall on 32-bit Windows, which the 32-bit DLL uses, and
    /// the platform's C convention everywhere else. Text arguments are taken either as
    /// <c>byte[]</c>, which must end with a NUL byte and go to the library unchanged,
    /// or as <c>string</c>, which is converted as the runtime converts an 8-bit ANSI text (the ANSI
    /// code page on Windows, UTF-8 elsewhere), a lone surrogate replaced by another
    /// character, where <see cref="KestrovaLibrary"/> refuses it. Output buffers are
    /// byte arrays of the sizes the constants give; records are passed by reference
    /// and must have been made with <see cref="ServerParam.Create"/> or
    /// <see cref="SysInfo.Create"/>. Nothing here checks the library's version or
    /// serialises the data-file path calls; <see cref="KestrovaLibrary"/> does both.
    /// </remarks>
    public static unsafe class Native
    {
        /// <summary>The library's name for DllImport.</summary>
        public const string LibraryName = "kestrova";

        /// <summary>The major version of the header this layer mirrors. <see cref="KestrovaLibrary"/>
        /// refuses a library of another major or minor version.</summary>
        public const int VersionMajor = 4;
        /// <summary>The minor version of the header this layer mirrors.</summary>
        public const int VersionMinor = 2;
        /// <summary>The patch version of the header this layer mirrors.</summary>
        public const int VersionPatch = 0;
        /// <summary>The build number of the header this layer mirrors.</summary>
        public const int VersionBuild = 2;

        /// <summary>Success.</summary>
        public const int StatusOk = 0;
        /// <summary>Not found, not valid, or nothing stored.</summary>
        public const int StatusNotFound = -1;
        /// <summary>Out of memory: 0x80000002.</summary>
        public const int StatusOutOfMemory = unchecked((int)0x80000002);

        /// <summary>The friendly-name buffer: 11 characters and a NUL.</summary>
        public const int FriendlyNameSize = 12;
        /// <summary>The data-file path buffer.</summary>
        public const int DataFilePathSize = 260;
        /// <summary>The number of entries of the friendly-name list (the header's
        /// KESTROVA_FRIENDLY_NAME_COUNT, which the layout tests hold it to).</summary>
        public const int FriendlyNameCount = 91;
        /// <summary>The bytes of each entry of the friendly-name list.</summary>
        public const int FriendlyNameBlockSize = 20;
        /// <summary>Channels of a SysInfo record.</summary>
        public const int SysInfoChannels = 16;
        /// <summary>Preset slots of each channel of a SysInfo record.</summary>
        public const int SysInfoPresetSlots = 20;

        /// <summary>Allocates the list of every supported friendly name (ordinal 1).</summary>
        public static int Kestrova_EnumerateSupportingMode(out IntPtr list, out int count)
        {
            fixed (IntPtr* l = &list)
            fixed (int* c = &count)
                return Kestrova_EnumerateSupportingMode(l, c);
        }

        /// <summary>Releases a list from Kestrova_EnumerateSupportingMode and sets it to null (ordinal 2).</summary>
        public static int Kestrova_FreeFriendlyNameList(ref IntPtr list)
        {
            fixed (IntPtr* l = &list)
                return Kestrova_FreeFriendlyNameList(l);
        }

        /// <summary>Copies the stored data-file path into a buffer of DataFilePathSize bytes (ordinal 3).</summary>
        public static int Kestrova_GetDataFilePath(byte[] buffer)
        {
            fixed (byte* b = buffer)
                return Kestrova_GetDataFilePath(b);
        }

        /// <summary>Maps an identification string to its friendly name, into FriendlyNameSize bytes (ordinal 4).</summary>
        public static int Kestrova_GetMappingFriendlyName(byte[] id, byte[] friendlyName)
        {
            fixed (byte* i = id)
            fixed (byte* f = friendlyName)
                return Kestrova_GetMappingFriendlyName(i, f);
        }

        /// <summary>Maps an identification string to its friendly name, into FriendlyNameSize bytes (ordinal 4).</summary>
        public static int Kestrova_GetMappingFriendlyName(string id, byte[] friendlyName)
        {
            using (var i = new AnsiText(id))
            fixed (byte* f = friendlyName)
                return Kestrova_GetMappingFriendlyName(i.Bytes, f);
        }

        /// <summary>Fills a ServerParam for an identification string (ordinal 5).</summary>
        public static int Kestrova_GetParamForServer(byte[] id, ref ServerParam param) => GetParam(false, id, ref param);

        /// <summary>Fills a ServerParam for an identification string (ordinal 5).</summary>
        public static int Kestrova_GetParamForServer(string id, ref ServerParam param) => GetParam(false, id, ref param);

        /// <summary>Fills a ServerParam for the first friendly name that begins name (ordinal 6).</summary>
        public static int Kestrova_GetParamForServerByFriendlyName(byte[] name, ref ServerParam param) => GetParam(true, name, ref param);

        /// <summary>Fills a ServerParam for the first friendly name that begins name (ordinal 6).</summary>
        public static int Kestrova_GetParamForServerByFriendlyName(string name, ref ServerParam param) => GetParam(true, name, ref param);

        /// <summary>Stores the library's version, one byte through each pointer (ordinal 7).</summary>
        public static int Kestrova_GetVersionInfo(out byte major, out byte minor, out byte patch, out byte build)
        {
            fixed (byte* a = &major)
            fixed (byte* b = &minor)
            fixed (byte* c = &patch)
            fixed (byte* d = &build)
                return Kestrova_GetVersionInfo(a, b, c, d);
        }

        /// <summary>Parses a NUL-terminated system-information text into a SysInfo (ordinal 8).</summary>
        public static int Kestrova_ParseSysInfo(byte[] text, ref SysInfo info)
        {
            fixed (byte* t = text)
                return ParseSysInfo(t, ref info);
        }

        /// <summary>Parses a system-information text into a SysInfo (ordinal 8).</summary>
        public static int Kestrova_ParseSysInfo(string text, ref SysInfo info)
        {
            using (var t = new AnsiText(text))
                return ParseSysInfo(t.Bytes, ref info);
        }

        /// <summary>Stores a copy of a path, at most 259 bytes of it (ordinal 9).</summary>
        public static int Kestrova_SetDataFilePath(byte[] path)
        {
            fixed (byte* p = path)
                return Kestrova_SetDataFilePath(p);
        }

        /// <summary>Stores a copy of a path, at most 259 bytes of it (ordinal 9).</summary>
        public static int Kestrova_SetDataFilePath(string path)
        {
            using (var p = new AnsiText(path))
                return Kestrova_SetDataFilePath(p.Bytes);
        }

        private static int GetParam(bool byFriendlyName, byte[] key, ref ServerParam param)
        {
            fixed (byte* k = key)
                return GetParam(byFriendlyName, k, ref param);
        }

        private static int GetParam(bool byFriendlyName, string key, ref ServerParam param)
        {
            using (var k = new AnsiText(key))
                return GetParam(byFriendlyName, k.Bytes, ref param);
        }

        // The records go to the library as their fixed-size twins, copied in
        // and back.
        private static int GetParam(bool byFriendlyName, byte* key, ref ServerParam param)
        {
            ServerParamNative record = ServerParamNative.From(in param);
            int status = byFriendlyName ? Kestrova_GetParamForServerByFriendlyName(key, &record)
                                        : Kestrova_GetParamForServer(key, &record);
            record.CopyTo(ref param);
            return status;
        }

        private static int ParseSysInfo(byte* text, ref SysInfo info)
        {
            SysInfoNative record = SysInfoNative.From(in info);
            int status = Kestrova_ParseSysInfo(text, &record);
            record.CopyTo(ref info);
            return status;
        }

        // A text as an 8-bit ANSI string with a NUL, in memory of its own:
        // the ANSI code page on Windows (a character it lacks becomes '?',
        // never a look-alike), UTF-8 elsewhere; null stays null.
        private readonly struct AnsiText : IDisposable
        {
            private readonly IntPtr text;

            internal AnsiText(string? managed)
            {
                text = Marshal.StringToHGlobalAnsi(managed);
            }

            internal byte* Bytes => (byte*)text;

            public void Dispose() => Marshal.FreeHGlobal(text);
        }

        // The exports themselves, once: every argument a pointer or a
        // number, the records their fixed-size twins, so that nothing is
        // marshalled on any target, and the calling convention the
        // platform's default, Winapi. The binding's own calls use these.
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern int Kestrova_EnumerateSupportingMode(IntPtr* list, int* count);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern int Kestrova_FreeFriendlyNameList(IntPtr* list);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern int Kestrova_GetDataFilePath(byte* buffer);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern int Kestrova_GetMappingFriendlyName(byte* id, byte* friendlyName);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern int Kestrova_GetParamForServer(byte* id, ServerParamNative* param);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern int Kestrova_GetParamForServerByFriendlyName(byte* name, ServerParamNative* param);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern int Kestrova_GetVersionInfo(byte* major, byte* minor, byte* patch, byte* build);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern int Kestrova_ParseSysInfo(byte* text, SysInfoNative* info);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern int Kestrova_SetDataFilePath(byte* path);
    }
}
