// SPDX-License-Identifier: MIT
// The raw layer of the explanation library: the three exports of
// kestrova_explain.h, declared as Native.cs declares kestrova.h's, once
// each with pointers and numbers (blittable, so that nothing is marshalled
// on any target), under the export's own name.
using System;
using System.Runtime.InteropServices;

namespace Kestrova
{
    /// <summary>The exports of the explanation library, declared as its header declares them.</summary>
    /// <remarks>
    /// The library is imported as "kestrova_explain": kestrova_explain.dll on Windows,
    /// libkestrova_explain.so (or whatever a dllmap or resolver maps the name to)
    /// elsewhere, with the calling convention of <see cref="Native"/>. A document the
    /// library writes is a NUL-terminated UTF-8 JSON text in the library's memory, which
    /// the caller must release with <see cref="KestrovaExplain_Free(IntPtr)"/>. Nothing here
    /// checks or frees anything; <see cref="KestrovaLibrary.ExplainSysInfo(byte[])"/> and
    /// <see cref="KestrovaLibrary.ExplainId"/> do both.
    /// </remarks>
    public static unsafe class NativeExplain
    {
        /// <summary>The explanation library's name for DllImport.</summary>
        public const string LibraryName = "kestrova_explain";

        /// <summary>The version of the documents' schema that this binding reads.</summary>
        public const int SchemaVersion = 1;

        /// <summary>Explains all bytes of a system-information text (it may hold NUL bytes,
        /// after which the parser reads nothing) into a JSON document (ordinal 1).</summary>
        public static int KestrovaExplain_SysInfo(byte[] text, out IntPtr json, out UIntPtr jsonLength)
        {
            fixed (byte* t = text)
            fixed (IntPtr* j = &json)
            fixed (UIntPtr* n = &jsonLength)
                return KestrovaExplain_SysInfo(t, text == null ? 0 : (nuint)text.Length, (byte**)j, (nuint*)n);
        }

        /// <summary>Explains a NUL-terminated identification string into a JSON document (ordinal 2).</summary>
        public static int KestrovaExplain_Id(byte[] id, out IntPtr json, out UIntPtr jsonLength)
        {
            fixed (byte* i = id)
            fixed (IntPtr* j = &json)
            fixed (UIntPtr* n = &jsonLength)
                return KestrovaExplain_Id(i, (byte**)j, (nuint*)n);
        }

        /// <summary>Releases a document of KestrovaExplain_SysInfo or KestrovaExplain_Id; takes
        /// IntPtr.Zero (ordinal 3).</summary>
        public static void KestrovaExplain_Free(IntPtr json) => KestrovaExplain_Free((byte*)json);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern int KestrovaExplain_SysInfo(byte* text, nuint length, byte** json, nuint* jsonLength);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern int KestrovaExplain_Id(byte* id, byte** json, nuint* jsonLength);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Winapi)]
        internal static extern void KestrovaExplain_Free(byte* json);
    }
}
