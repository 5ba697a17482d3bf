// SPDX-License-Identifier: MIT
// The raw layer: the nine exports of kestrova.h as P/Invoke declarations,
// each under the export's own name, with the header's constants. Nothing
// here converts or checks anything; KestrovaLibrary is built on top.
//
// On net8.0 the imports are source-generated (LibraryImport): the compiler
// writes their marshalling, the runtime makes none, and the assembly can be
// trimmed and compiled ahead of time. The records, which hold arrays, go
// through their fixed-size twins of NativeRecords.cs there. The other targets
// declare the same methods with DllImport. Either way the calling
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
    /// or as <c>string</c>, which the runtime marshals as an 8-bit ANSI text (the ANSI
    /// code page on Windows, UTF-8 elsewhere), a lone surrogate replaced by another
    /// character, where <see cref="KestrovaLibrary"/> refuses it. Output buffers are
    /// byte arrays of the sizes the constants give; records are passed by reference
    /// and must have been made with <see cref="ServerParam.Create"/> or
    /// <see cref="SysInfo.Create"/>. Nothing here checks the library's version or
    /// serialises the data-file path calls; <see cref="KestrovaLibrary"/> does both.
    /// </remarks>
    public static unsafe partial class Native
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

#if NET8_0_OR_GREATER
        /// <summary>Allocates the list of every supported friendly name (ordinal 1).</summary>
        [LibraryImport(LibraryName)]
        public static partial int Kestrova_EnumerateSupportingMode(out IntPtr list, out int count);

        /// <summary>Releases a list from Kestrova_EnumerateSupportingMode and sets it to null (ordinal 2).</summary>
        [LibraryImport(LibraryName)]
        public static partial int Kestrova_FreeFriendlyNameList(ref IntPtr list);

        /// <summary>Copies the stored data-file path into a buffer of DataFilePathSize bytes (ordinal 3).</summary>
        [LibraryImport(LibraryName)]
        public static partial int Kestrova_GetDataFilePath([Out] byte[] buffer);

        /// <summary>Maps an identification string to its friendly name, into FriendlyNameSize bytes (ordinal 4).</summary>
        [LibraryImport(LibraryName)]
        public static partial int Kestrova_GetMappingFriendlyName([In] byte[] id, [Out] byte[] friendlyName);

        /// <summary>Maps an identification string to its friendly name, into FriendlyNameSize bytes (ordinal 4).</summary>
        [LibraryImport(LibraryName)]
        public static partial int Kestrova_GetMappingFriendlyName(
            [MarshalAs(UnmanagedType.LPStr)] string id, [Out] byte[] friendlyName);

        /// <summary>Fills a ServerParam for an identification string (ordinal 5).</summary>
        public static int Kestrova_GetParamForServer(byte[] id, ref ServerParam param)
        {
            ServerParamNative record = ServerParamNative.From(in param);
            int status = Kestrova_GetParamForServer(id, &record);
            record.CopyTo(ref param);
            return status;
        }

        /// <summary>Fills a ServerParam for an identification string (ordinal 5).</summary>
        public static int Kestrova_GetParamForServer(string id, ref ServerParam param)
        {
            ServerParamNative record = ServerParamNative.From(in param);
            int status = Kestrova_GetParamForServer(id, &record);
            record.CopyTo(ref param);
            return status;
        }

        /// <summary>Fills a ServerParam for the first friendly name that begins name (ordinal 6).</summary>
        public static int Kestrova_GetParamForServerByFriendlyName(byte[] name, ref ServerParam param)
        {
            ServerParamNative record = ServerParamNative.From(in param);
            int status = Kestrova_GetParamForServerByFriendlyName(name, &record);
            record.CopyTo(ref param);
            return status;
        }

        /// <summary>Fills a ServerParam for the first friendly name that begins name (ordinal 6).</summary>
        public static int Kestrova_GetParamForServerByFriendlyName(string name, ref ServerParam param)
        {
            ServerParamNative record = ServerParamNative.From(in param);
            int status = Kestrova_GetParamForServerByFriendlyName(name, &record);
            record.CopyTo(ref param);
            return status;
        }

        /// <summary>Stores the library's version, one byte through each pointer (ordinal 7).</summary>
        [LibraryImport(LibraryName)]
        public static partial int Kestrova_GetVersionInfo(out byte major, out byte minor, out byte patch, out byte build);

        /// <summary>Parses a NUL-terminated system-information text into a SysInfo (ordinal 8).</summary>
        public static int Kestrova_ParseSysInfo(byte[] text, ref SysInfo info)
        {
            SysInfoNative record = SysInfoNative.From(in info);
            int status = Kestrova_ParseSysInfo(text, &record);
            record.CopyTo(ref info);
            return status;
        }

        /// <summary>Parses a system-information text into a SysInfo (ordinal 8).</summary>
        public static int Kestrova_ParseSysInfo(string text, ref SysInfo info)
        {
            SysInfoNative record = SysInfoNative.From(in info);
            int status = Kestrova_ParseSysInfo(text, &record);
            record.CopyTo(ref info);
            return status;
        }

        /// <summary>Stores a copy of a path, at most 259 bytes of it (ordinal 9).</summary>
        [LibraryImport(LibraryName)]
        public static partial int Kestrova_SetDataFilePath([In] byte[] path);

        /// <summary>Stores a copy of a path, at most 259 bytes of it (ordinal 9).</summary>
        [LibraryImport(LibraryName)]
        public static partial int Kestrova_SetDataFilePath([MarshalAs(UnmanagedType.LPStr)] string path);

        // The record exports on the records' fixed-size twins, under the
        // public declarations above.
        [LibraryImport(LibraryName, EntryPoint = "Kestrova_GetParamForServer")]
        private static partial int Kestrova_GetParamForServer(byte[] id, ServerParamNative* param);

        [LibraryImport(LibraryName, EntryPoint = "Kestrova_GetParamForServer")]
        private static partial int Kestrova_GetParamForServer([MarshalAs(UnmanagedType.LPStr)] string id, ServerParamNative* param);

        [LibraryImport(LibraryName, EntryPoint = "Kestrova_GetParamForServerByFriendlyName")]
        private static partial int Kestrova_GetParamForServerByFriendlyName(byte[] name, ServerParamNative* param);

        [LibraryImport(LibraryName, EntryPoint = "Kestrova_GetParamForServerByFriendlyName")]
        private static partial int Kestrova_GetParamForServerByFriendlyName([MarshalAs(UnmanagedType.LPStr)] string name, ServerParamNative* param);

        [LibraryImport(LibraryName, EntryPoint = "Kestrova_ParseSysInfo")]
        private static partial int Kestrova_ParseSysInfo(byte[] text, SysInfoNative* info);

        [LibraryImport(LibraryName, EntryPoint = "Kestrova_ParseSysInfo")]
        private static partial int Kestrova_ParseSysInfo([MarshalAs(UnmanagedType.LPStr)] string text, SysInfoNative* info);

        // The binding's own calls: every argument a pointer, nothing marshalled.
        [LibraryImport(LibraryName, EntryPoint = "Kestrova_GetMappingFriendlyName")]
        internal static partial int Kestrova_GetMappingFriendlyName(byte* id, byte* friendlyName);

        [LibraryImport(LibraryName, EntryPoint = "Kestrova_GetParamForServer")]
        internal static partial int Kestrova_GetParamForServer(byte* id, ServerParamNative* param);

        [LibraryImport(LibraryName, EntryPoint = "Kestrova_GetParamForServerByFriendlyName")]
        internal static partial int Kestrova_GetParamForServerByFriendlyName(byte* name, ServerParamNative* param);

        [LibraryImport(LibraryName, EntryPoint = "Kestrova_ParseSysInfo")]
        internal static partial int Kestrova_ParseSysInfo(byte* text, SysInfoNative* info);
#else
        /// <summary>Allocates the list of every supported friendly name (ordinal 1).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_EnumerateSupportingMode(out IntPtr list, out int count);

        /// <summary>Releases a list from Kestrova_EnumerateSupportingMode and sets it to null (ordinal 2).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_FreeFriendlyNameList(ref IntPtr list);

        /// <summary>Copies the stored data-file path into a buffer of DataFilePathSize bytes (ordinal 3).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_GetDataFilePath([Out] byte[] buffer);

        /// <summary>Maps an identification string to its friendly name, into FriendlyNameSize bytes (ordinal 4).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_GetMappingFriendlyName([In] byte[] id, [Out] byte[] friendlyName);

        /// <summary>Maps an identification string to its friendly name, into FriendlyNameSize bytes (ordinal 4).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_GetMappingFriendlyName(
            [MarshalAs(UnmanagedType.LPStr)] string id, [Out] byte[] friendlyName);

        /// <summary>Fills a ServerParam for an identification string (ordinal 5).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_GetParamForServer([In] byte[] id, ref ServerParam param);

        /// <summary>Fills a ServerParam for an identification string (ordinal 5).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_GetParamForServer(
            [MarshalAs(UnmanagedType.LPStr)] string id, ref ServerParam param);

        /// <summary>Fills a ServerParam for the first friendly name that begins name (ordinal 6).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_GetParamForServerByFriendlyName([In] byte[] name, ref ServerParam param);

        /// <summary>Fills a ServerParam for the first friendly name that begins name (ordinal 6).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_GetParamForServerByFriendlyName(
            [MarshalAs(UnmanagedType.LPStr)] string name, ref ServerParam param);

        /// <summary>Stores the library's version, one byte through each pointer (ordinal 7).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_GetVersionInfo(out byte major, out byte minor, out byte patch, out byte build);

        /// <summary>Parses a NUL-terminated system-information text into a SysInfo (ordinal 8).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_ParseSysInfo([In] byte[] text, ref SysInfo info);

        /// <summary>Parses a system-information text into a SysInfo (ordinal 8).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_ParseSysInfo([MarshalAs(UnmanagedType.LPStr)] string text, ref SysInfo info);

        /// <summary>Stores a copy of a path, at most 259 bytes of it (ordinal 9).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_SetDataFilePath([In] byte[] path);

        /// <summary>Stores a copy of a path, at most 259 bytes of it (ordinal 9).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        public static extern int Kestrova_SetDataFilePath([MarshalAs(UnmanagedType.LPStr)] string path);

        // The binding's own calls: every argument a pointer, the records
        // their fixed-size twins, nothing marshalled.
        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi, EntryPoint = "Kestrova_GetMappingFriendlyName")]
        internal static extern int Kestrova_GetMappingFriendlyName(byte* id, byte* friendlyName);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi, EntryPoint = "Kestrova_GetParamForServer")]
        internal static extern int Kestrova_GetParamForServer(byte* id, ServerParamNative* param);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi, EntryPoint = "Kestrova_GetParamForServerByFriendlyName")]
        internal static extern int Kestrova_GetParamForServerByFriendlyName(byte* name, ServerParamNative* param);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi, EntryPoint = "Kestrova_ParseSysInfo")]
        internal static extern int Kestrova_ParseSysInfo(byte* text, SysInfoNative* info);
#endif
    }
}
