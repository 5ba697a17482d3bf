// SPDX-License-Identifier: MIT
using System;
using System.Diagnostics.CodeAnalysis;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace Kestrova
{
    /// <summary>The kestrova library for .NET hosts: lookups and the system-information
    /// parser with strings, records and exceptions, over <see cref="Native"/>.</summary>
    /// <remarks>
    /// Strings go to the library in the object's <see cref="Encoding"/> (UTF-8 unless
    /// the constructor was given another), and texts come back decoded the same way,
    /// bytes that do not decode replaced; each text of an answer is decoded when it is
    /// first read. A null argument throws <see cref="ArgumentNullException"/>; a text
    /// with a NUL inside, and a string with a lone surrogate (a UTF-16 surrogate that is
    /// not half of a pair, which every encoding would turn into another character),
    /// <see cref="ArgumentException"/>; the library's out-of-memory status throws
    /// <see cref="OutOfMemoryException"/>, any other unexpected status
    /// <see cref="KestrovaException"/>. An unsupported device is no error: the Try
    /// methods return false. The object holds no native resource; any number of them
    /// may be used on any threads. The library's stored data-file path is unguarded, so
    /// <see cref="SetDataFilePath"/> and <see cref="GetDataFilePath"/> take one lock of
    /// the process: a set never overlaps another path call made through this class.
    /// The first object made checks the library's version: one of another major or
    /// minor version than <see cref="Native.VersionMajor"/>.<see cref="Native.VersionMinor"/>
    /// throws <see cref="LibraryVersionException"/>, as does every later attempt.
    /// </remarks>
    public sealed unsafe class KestrovaLibrary
    {
        /// <summary>A library object with the UTF-8 encoding.</summary>
        public KestrovaLibrary()
            : this(new UTF8Encoding(false, false))
        {
        }

        /// <summary>A library object whose texts are in the given encoding.</summary>
        public KestrovaLibrary(Encoding encoding)
        {
            if (encoding == null)
                throw new ArgumentNullException(nameof(encoding));
            CheckLibraryVersion();
            Encoding = encoding;
        }

        private static readonly object VersionLock = new object();
        private static bool versionChecked;

        // Once the library has passed, later objects skip the call; a refused
        // library is asked again, and refused again, by each constructor.
        private static void CheckLibraryVersion()
        {
            lock (VersionLock)
            {
                if (versionChecked)
                    return;
                Version found = LoadedVersion();
                if (found.Major != Native.VersionMajor || found.Minor != Native.VersionMinor)
                    throw new LibraryVersionException(found);
                versionChecked = true;
            }
        }

        private static Version LoadedVersion()
        {
            byte major, minor, patch, build;
            Check("Kestrova_GetVersionInfo", Native.Kestrova_GetVersionInfo(out major, out minor, out patch, out build));
            return new Version(major, minor, patch, build);
        }

        // The library's data-file path is unguarded: a set must not overlap
        // another set or a get, on any thread.
        private static readonly object DataFilePathLock = new object();

        // The list calls, replaceable by the tests so that they can make the
        // list fail or watch it being released.
        internal delegate int EnumerateCall(out IntPtr list, out int count);
        internal delegate int FreeCall(ref IntPtr list);
        internal static EnumerateCall Enumerate = Native.Kestrova_EnumerateSupportingMode;
        internal static FreeCall Free = Native.Kestrova_FreeFriendlyNameList;

        // The explanation calls, replaceable by the tests in the same way.
        internal delegate int ExplainTextCall(byte* text, nuint length, byte** json, nuint* jsonLength);
        internal delegate int ExplainIdCall(byte* id, byte** json, nuint* jsonLength);
        internal delegate void ExplainFreeCall(byte* json);
        internal static ExplainTextCall ExplainText = NativeExplain.KestrovaExplain_SysInfo;
        internal static ExplainIdCall ExplainIdentification = NativeExplain.KestrovaExplain_Id;
        internal static ExplainFreeCall ExplainFree = NativeExplain.KestrovaExplain_Free;

        /// <summary>The encoding of the texts the object hands to and reads from the library.</summary>
        public Encoding Encoding { get; private set; }

        /// <summary>The library's version; its major and minor are <see cref="Native.VersionMajor"/>
        /// and <see cref="Native.VersionMinor"/>.</summary>
        public Version GetVersion()
        {
            return LoadedVersion();
        }

        /// <summary>The 11-character friendly name of a device's identification string,
        /// or null for a device the library does not support.</summary>
        public string? GetFriendlyName(string id)
        {
            string? name;
            return TryGetFriendlyName(id, out name) ? name : null;
        }

        /// <summary>Maps a device's identification string to its friendly name; false for a
        /// device the library does not support.</summary>
        [SkipLocalsInit]
        public bool TryGetFriendlyName(string id, [NotNullWhen(true)] out string? friendlyName)
        {
            byte* stack = stackalloc byte[Text.KeyBytes];
            byte* name = stackalloc byte[Native.FriendlyNameSize];
            for (int i = 0; i < Native.FriendlyNameSize; i++)
                name[i] = 0;
            int status;
            fixed (byte* heap = Text.Key(id, Encoding, "id", stack))
                status = Native.Kestrova_GetMappingFriendlyName(heap != null ? heap : stack, name);
            friendlyName = Found("Kestrova_GetMappingFriendlyName", status) ? Text.Field(name, Native.FriendlyNameSize, Encoding) : null;
            return friendlyName != null;
        }

        /// <summary>The parameters of the family of the device that an identification string
        /// names, Name holding its friendly name; false (and null) for a device the library
        /// does not support.</summary>
        [SkipLocalsInit]
        public bool TryGetParamForServer(string id, [NotNullWhen(true)] out DeviceParameters? p)
        {
            byte* stack = stackalloc byte[Text.KeyBytes];
            fixed (byte* heap = Text.Key(id, Encoding, "id", stack))
                p = DeviceParameters.Find(false, heap != null ? heap : stack, Encoding);
            return p != null;
        }

        /// <summary>The parameters of the family of the first friendly name that begins
        /// name, Name holding name itself (at most 39 bytes of it); false (and null) when no
        /// friendly name begins it.</summary>
        [SkipLocalsInit]
        public bool TryGetParamForServerByFriendlyName(string name, [NotNullWhen(true)] out DeviceParameters? p)
        {
            byte* stack = stackalloc byte[Text.KeyBytes];
            fixed (byte* heap = Text.Key(name, Encoding, "name", stack))
                p = DeviceParameters.Find(true, heap != null ? heap : stack, Encoding);
            return p != null;
        }

        /// <summary>Every supported friendly name, in the library's table order
        /// (<see cref="Native.FriendlyNameCount"/> names; one is listed twice). The
        /// library's list is released before the method returns, also when reading it
        /// fails.</summary>
        public string[] GetSupportedModels()
        {
            IntPtr list;
            int count;
            int status = Enumerate(out list, out count);
            try
            {
                Check("Kestrova_EnumerateSupportingMode", status);
                var names = new string[count];
                var block = new byte[Native.FriendlyNameBlockSize];
                for (int i = 0; i < count; i++)
                {
                    // Each entry is a block of 20 bytes; read it within those bytes.
                    Marshal.Copy(Marshal.ReadIntPtr(list, i * IntPtr.Size), block, 0, block.Length);
                    names[i] = Text.Field(block, Encoding);
                }
                return names;
            }
            finally
            {
                if (list != IntPtr.Zero)
                    Free(ref list);
            }
        }

        /// <summary>Parses a device's system-information text (key=value lines), given as
        /// the bytes the device sent. The parser accepts every text.</summary>
        [SkipLocalsInit]
        public SystemInformation ParseSysInfo(byte[] text)
        {
            if (text == null)
                throw new ArgumentNullException(nameof(text));
            if (text.Length < Text.StackTextBytes)
            {
                byte* copy = stackalloc byte[text.Length + 1];
                Text.Terminated(text, copy, nameof(text));
                return Parse(copy);
            }
            fixed (byte* terminated = Text.Terminated(text, nameof(text)))
                return Parse(terminated);
        }

        /// <summary>Parses a system-information text given as a string, encoded with
        /// <see cref="Encoding"/>.</summary>
        public SystemInformation ParseSysInfo(string text)
        {
            fixed (byte* terminated = Text.Terminated(text, Encoding, nameof(text)))
                return Parse(terminated);
        }

        private SystemInformation Parse(byte* terminated)
        {
            SystemInformation? info = SystemInformation.Parse(terminated, Encoding, out int status);
            Check("Kestrova_ParseSysInfo", status);
            return info!;
        }

        /// <summary>Explains a device's system-information text, given as the bytes the
        /// device sent: what became of each line, what the text as a whole lost, and the
        /// record that <see cref="ParseSysInfo(byte[])"/> gives for it.</summary>
        /// <remarks>Every byte of the text goes to the library; a NUL byte is no error here:
        /// the parser reads nothing after it, and the explanation says so.</remarks>
        [SkipLocalsInit]
        public SysInfoExplanation ExplainSysInfo(byte[] text)
        {
            if (text == null)
                throw new ArgumentNullException(nameof(text));
            if (text.Length < Text.StackTextBytes)
            {
                byte* copy = stackalloc byte[text.Length + 1];
                fixed (byte* from = text)
                    Buffer.MemoryCopy(from, copy, text.Length, text.Length);
                copy[text.Length] = 0;
                return Explain(copy, text.Length);
            }
            // The library reads the bytes the host handed over, and the record
            // is parsed from the same copy, whatever the host does to its
            // array meanwhile.
            byte[] terminated = new byte[text.Length + 1];
            Buffer.BlockCopy(text, 0, terminated, 0, text.Length);
            fixed (byte* t = terminated)
                return Explain(t, text.Length);
        }

        /// <summary>Explains a system-information text given as a string, encoded with
        /// <see cref="Encoding"/> and refused as <see cref="ParseSysInfo(string)"/> refuses
        /// it (a NUL, or a lone surrogate, throws <see cref="ArgumentException"/>).</summary>
        public SysInfoExplanation ExplainSysInfo(string text)
        {
            byte[] terminated = Text.Terminated(text, Encoding, nameof(text));
            fixed (byte* t = terminated)
                return Explain(t, terminated.Length - 1);
        }

        // The document of length bytes at terminated, which has a NUL after
        // them, and the record of the same bytes.
        private SysInfoExplanation Explain(byte* terminated, int length)
        {
            byte* json = null;
            nuint size = 0;
            byte[] document;
            try
            {
                Check("KestrovaExplain_SysInfo", ExplainText(terminated, (nuint)length, &json, &size));
                document = Document("KestrovaExplain_SysInfo", json, size);
            }
            finally
            {
                ExplainFree(json);
            }
            return new SysInfoExplanation(document, Parse(terminated));
        }

        /// <summary>Explains how the library maps a device's identification string: the
        /// friendly name and family, or, for one it does not support, why not and the
        /// string it may have meant. The id is encoded and refused as
        /// <see cref="TryGetFriendlyName"/> takes it.</summary>
        public IdExplanation ExplainId(string id)
        {
            byte[] terminated = Text.Terminated(id, Encoding, nameof(id));
            byte* json = null;
            nuint size = 0;
            byte[] document;
            try
            {
                fixed (byte* i = terminated)
                    Check("KestrovaExplain_Id", ExplainIdentification(i, &json, &size));
                document = Document("KestrovaExplain_Id", json, size);
            }
            finally
            {
                ExplainFree(json);
            }
            return IdExplanation.Read(document);
        }

        // A document's bytes, out of the library's memory. A success that
        // wrote no document (or one no array can hold) is the library's fault.
        private static byte[] Document(string function, byte* json, nuint size)
        {
            if (json == null || size > int.MaxValue)
                throw new KestrovaException(function, Native.StatusOk);
            var document = new byte[(int)size];
            Marshal.Copy((IntPtr)json, document, 0, document.Length);
            return document;
        }

        /// <summary>The stored data-file path, or null when none (or only an empty one) was
        /// stored.</summary>
        public string? GetDataFilePath()
        {
            byte[] buffer = new byte[Native.DataFilePathSize];
            int status;
            lock (DataFilePathLock)
                status = Native.Kestrova_GetDataFilePath(buffer);
            return Found("Kestrova_GetDataFilePath", status) ? Text.Field(buffer, Encoding) : null;
        }

        /// <summary>Stores a data-file path for the host. The library never opens it, and
        /// keeps at most 259 bytes: a longer path (in <see cref="Encoding"/>) throws
        /// <see cref="ArgumentException"/> and leaves the stored one as it was, where the
        /// library would cut it without a word. Safe from any thread.</summary>
        public void SetDataFilePath(string path)
        {
            byte[] text = Text.Terminated(path, Encoding, "path");
            if (text.Length > Native.DataFilePathSize)
                throw new ArgumentException("the path is " + (text.Length - 1) + " bytes, and the library keeps at most " +
                                            (Native.DataFilePathSize - 1), nameof(path));
            int status;
            lock (DataFilePathLock)
                status = Native.Kestrova_SetDataFilePath(text);
            Check("Kestrova_SetDataFilePath", status);
        }

        private static void Check(string function, int status)
        {
            if (status != Native.StatusOk)
                throw Failure(function, status);
        }

        // OK: true; not found: false; anything else throws.
        internal static bool Found(string function, int status)
        {
            if (status == Native.StatusOk)
                return true;
            if (status == Native.StatusNotFound)
                return false;
            throw Failure(function, status);
        }

        private static Exception Failure(string function, int status)
        {
            if (status == Native.StatusOutOfMemory)
                return new OutOfMemoryException(function + ": the library is out of memory");
            return new KestrovaException(function, status);
        }
    }
}
