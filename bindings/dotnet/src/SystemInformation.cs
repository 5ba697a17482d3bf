// SPDX-License-Identifier: MIT
using System;
using System.Collections.Generic;
using System.Collections.ObjectModel;
using System.Runtime.CompilerServices;
using System.Text;
using System.Threading;
#if NET8_0_OR_GREATER
using System.Numerics;
using System.Runtime.Intrinsics;
#endif

namespace Kestrova
{
    /// <summary>What the parser understood of a device's system-information text,
    /// read from a <see cref="SysInfo"/>.</summary>
    /// <remarks>The record is cleared before the parse, so a field the text does not set
    /// holds its default (-1 for PTZEnabled, CapVersion and Event; 1 for CameraNumber and
    /// MotionDetectionMethod) or zero and empty text. Per-channel properties are indexed
    /// by channel, 0 to 15; Preset[channel][slot] has 20 slots. <see cref="Raw"/> keeps
    /// the record as the library filled it. Each text is decoded when it is first read,
    /// and the same string is returned from then on; an object and its lists never
    /// change and may be read from any number of threads at once.</remarks>
    public sealed unsafe class SystemInformation
    {
        // The record's texts as the parse left them, packed: for each text
        // that holds a byte other than zero (its bit set in present), in
        // the record's order, its end in this array as two bytes, low byte
        // first; after those ends, the texts' bytes up to each one's last
        // byte other than zero. The record itself, 11208 bytes of which a
        // small text sets a few hundred, is not kept.
        private readonly byte[] texts;
        private readonly int start;
        private TextSet present;
        private Kept kept;
        private readonly Encoding encoding;

        // The texts and lists as they are first read.
        private string? model, hostName, rtspAccessName;
        private IReadOnlyList<string>? location;
        private IReadOnlyList<IReadOnlyList<string>>? preset;
        private IReadOnlyList<int>? ptzEnabled;

        private unsafe struct TextSet
        {
            internal fixed ulong Words[Size];
            // The texts kept before each word's.
            internal fixed short Before[Size];
            internal const int Size = (SysInfoNative.TextCount + 63) / 64;
        }

        private unsafe struct Kept
        {
            internal fixed int PTZEnabled[16];
            internal fixed byte Reserved[2];
        }

        // The record each thread parses into, all zero between parses. The
        // library writes a few hundred of its 11208 bytes for a small text,
        // and the scan finds each one; clearing those again after the scan
        // costs much less than clearing the whole record before each parse.
        // A parse takes the thread's record and gives it back cleared; one
        // that fails on the way drops it, and the next parse makes a new one.
        private sealed class Scratch
        {
            internal SysInfoNative Record;
        }

        [ThreadStatic]
        private static Scratch? scratch;

        // A parse into a cleared record; null when the library returned a
        // failure status.
        internal static SystemInformation? Parse(byte* terminated, Encoding encoding, out int status)
        {
            Scratch taken = scratch ?? new Scratch();
            scratch = null;
            SystemInformation? info = null;
            fixed (SysInfoNative* record = &taken.Record)
            {
                status = Native.Kestrova_ParseSysInfo(terminated, record);
                if (status != Native.StatusOk)
                    return null;
                info = new SystemInformation(record, encoding);
            }
            scratch = taken;
            // An encoding whose decoder may throw (an exception fallback, or
            // one of the host's own) decodes every text now, so that what it
            // throws comes from the parse; one that replaces what it cannot
            // read never throws, and decodes each text when first read.
            if (!(encoding.DecoderFallback is DecoderReplacementFallback))
                info.DecodeAll();
            return info;
        }

        private void DecodeAll()
        {
            _ = Model;
            _ = HostName;
            _ = RTSPAccessName;
            foreach (string _ in Location)
            {
            }
            foreach (IReadOnlyList<string> channel in Preset)
                foreach (string _ in channel)
                {
                }
        }

        // What the scan of a record found: the number and the bytes kept of
        // each text it kept, in the record's order.
        private struct Found
        {
            internal short* Text;
            internal ushort* Used;
            internal int Count;
            internal int Bytes;
        }

        // Takes the texts and numbers of a record that was cleared before the
        // parse, and leaves it cleared again.
        [SkipLocalsInit]
        private SystemInformation(SysInfoNative* r, Encoding encoding)
        {
            this.encoding = encoding;
            byte* record = (byte*)r;
            short* which = stackalloc short[SysInfoNative.TextCount];
            ushort* used = stackalloc ushort[SysInfoNative.TextCount];
            var found = new Found { Text = which, Used = used };
            // Whole runs of zeros first: most channels of most texts set
            // nothing. The texts are visited in the record's order.
            Measure(record, SysInfoNative.ModelText, ref found);
            Measure(record, SysInfoNative.HostNameText, ref found);
            if (!AllZero(record + SysInfoNative.LocationOffset, 16 * 33))
                for (int c = 0; c < 16; c++)
                    Measure(record, SysInfoNative.LocationText + c, ref found);
            for (uint channels = PresetChannels(record + SysInfoNative.PresetOffset); channels != 0; channels &= channels - 1)
            {
                int c = TrailingZeros(channels);
                byte* channel = record + SysInfoNative.PresetOffset + 640 * c;
                for (int slot = 0; slot < 20; slot++)
                {
                    int n = Used(channel + 32 * slot, 32);
                    if (n != 0)
                        Keep(SysInfoNative.PresetText + 20 * c + slot, n, ref found);
                }
            }
            Measure(record, SysInfoNative.RTSPAccessNameText, ref found);

            start = 2 * found.Count;
            // A text of up to 32 bytes is moved as one vector where there
            // are vectors: the 32 bytes from its start lie within its field,
            // whose width is at least 32, and the array has room for the
            // last one's.
            texts = new byte[start + found.Bytes + Slack];
            fixed (byte* packed = texts)
            {
                int end = start;
                for (int entry = 0; entry < found.Count; entry++)
                {
                    int t = found.Text[entry], n = found.Used[entry];
                    byte* text = record + SysInfoNative.TextOffset(t);
#if NET8_0_OR_GREATER
                    if (Vector256.IsHardwareAccelerated && n <= 32)
                    {
                        Vector256.Load(text).Store(packed + end);
                        Vector256<byte>.Zero.Store(text);
                    }
                    else
#endif
                    {
                        Buffer.MemoryCopy(text, packed + end, n, n);
                        Clear(text, n);
                    }
                    end += n;
                    packed[2 * entry] = (byte)end;
                    packed[2 * entry + 1] = (byte)(end >> 8);
                    present.Words[t >> 6] |= 1UL << (t & 63);
                }
            }
            for (int w = 1; w < TextSet.Size; w++)
                present.Before[w] = (short)(present.Before[w - 1] + Ones(present.Words[w - 1]));
            for (int c = 0; c < 16; c++)
                kept.PTZEnabled[c] = r->PTZEnabled[c];
            kept.Reserved[0] = r->Reserved[0];
            kept.Reserved[1] = r->Reserved[1];
            CapVersion = r->CapVersion;
            Event = r->Event;
            RTSPPort = r->RTSPPort;
            CameraNumber = r->CameraNumber;
            UartNumber = r->UartNumber;
            DINumber = r->DINumber;
            DONumber = r->DONumber;
            VideoCodec = (VideoCodec)r->VideoCodec;
            AudioCodec = (AudioCodec)r->AudioCodec;
            MotionDetectionMethod = r->MotionDetectionMethod;
            StreamingProtocol = (StreamingProtocol)r->StreamingProtocol;
            Clear(record + SysInfoNative.TextBytes, SysInfo.Size - SysInfoNative.TextBytes);
        }

#if NET8_0_OR_GREATER
        private const int Slack = 32;
#else
        private const int Slack = 0;
#endif

        private static void Clear(byte* p, int length)
        {
#if NET8_0_OR_GREATER
            new Span<byte>(p, length).Clear();
#else
            for (int i = 0; i < length; i++)
                p[i] = 0;
#endif
        }

        // Keeps text t's bytes up to its last byte other than zero, if any.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        private static void Measure(byte* record, int t, ref Found found)
        {
            int n = Used(record + SysInfoNative.TextOffset(t), SysInfoNative.TextWidth(t));
            if (n != 0)
                Keep(t, n, ref found);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        private static void Keep(int t, int n, ref Found found)
        {
            found.Text[found.Count] = (short)t;
            found.Used[found.Count] = (ushort)n;
            found.Count++;
            found.Bytes += n;
        }

        // A bit for each channel whose 640 bytes of presets at p hold a byte
        // other than zero.
        private static uint PresetChannels(byte* p)
        {
            uint channels = 0;
#if NET8_0_OR_GREATER
            if (Vector512.IsHardwareAccelerated)
            {
                for (int c = 0; c < 16; c++, p += 640)
                {
                    Vector512<byte> a = Vector512.Load(p) | Vector512.Load(p + 64);
                    Vector512<byte> b = Vector512.Load(p + 128) | Vector512.Load(p + 192);
                    a |= Vector512.Load(p + 256) | Vector512.Load(p + 320);
                    b |= Vector512.Load(p + 384) | Vector512.Load(p + 448);
                    a |= Vector512.Load(p + 512) | Vector512.Load(p + 576);
                    if ((a | b) != Vector512<byte>.Zero)
                        channels |= 1u << c;
                }
                return channels;
            }
#endif
            for (int c = 0; c < 16; c++)
                if (!AllZero(p + 640 * c, 640))
                    channels |= 1u << c;
            return channels;
        }

        private static int TrailingZeros(uint value)
        {
#if NET8_0_OR_GREATER
            return BitOperations.TrailingZeroCount(value);
#else
            int n = 0;
            while ((value & 1) == 0)
            {
                value >>= 1;
                n++;
            }
            return n;
#endif
        }

        // Whether the length bytes at p (at least 64 where there are vectors)
        // are all zero.
        private static bool AllZero(byte* p, int length)
        {
#if NET8_0_OR_GREATER
            // Two sums of the widest vectors, the last one read from the end.
            if (Vector512.IsHardwareAccelerated)
            {
                Vector512<byte> a = Vector512.Load(p + length - 64), b = Vector512<byte>.Zero;
                int i = 0;
                for (; i + 128 <= length; i += 128)
                {
                    a |= Vector512.Load(p + i);
                    b |= Vector512.Load(p + i + 64);
                }
                if (i + 64 <= length)
                    a |= Vector512.Load(p + i);
                return (a | b) == Vector512<byte>.Zero;
            }
            if (Vector256.IsHardwareAccelerated)
            {
                Vector256<byte> a = Vector256.Load(p + length - 32), b = Vector256<byte>.Zero;
                int i = 0;
                for (; i + 64 <= length; i += 64)
                {
                    a |= Vector256.Load(p + i);
                    b |= Vector256.Load(p + i + 32);
                }
                if (i + 32 <= length)
                    a |= Vector256.Load(p + i);
                return (a | b) == Vector256<byte>.Zero;
            }
            if (Vector128.IsHardwareAccelerated)
            {
                Vector128<byte> a = Vector128.Load(p + length - 16), b = Vector128<byte>.Zero;
                int i = 0;
                for (; i + 32 <= length; i += 32)
                {
                    a |= Vector128.Load(p + i);
                    b |= Vector128.Load(p + i + 16);
                }
                if (i + 16 <= length)
                    a |= Vector128.Load(p + i);
                return (a | b) == Vector128<byte>.Zero;
            }
#endif
            // Eight bytes at a time where they are aligned, as some
            // processors need them.
            int at = 0;
            byte edge = 0;
            for (; at < length && ((ulong)(p + at) & 7) != 0; at++)
                edge |= p[at];
            ulong words = 0;
            for (; at + 8 <= length; at += 8)
                words |= *(ulong*)(p + at);
            for (; at < length; at++)
                edge |= p[at];
            return edge == 0 && words == 0;
        }

        // The bytes of a field up to and including its last byte other than
        // zero; 0 for a field of zeros. The width is at least 32.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        private static int Used(byte* field, int width)
        {
#if NET8_0_OR_GREATER
            // From the end, a vector at a time; the last step (from the first
            // byte) may overlap bytes already known to be zero.
            if (Vector256.IsHardwareAccelerated)
            {
                for (int at = width; at > 0;)
                {
                    at = Math.Max(at - 32, 0);
                    uint nonzero = ~Vector256.Equals(Vector256.Load(field + at), Vector256<byte>.Zero).ExtractMostSignificantBits();
                    if (nonzero != 0)
                        return at + 32 - BitOperations.LeadingZeroCount(nonzero);
                }
                return 0;
            }
            if (Vector128.IsHardwareAccelerated)
            {
                for (int at = width; at > 0;)
                {
                    at = Math.Max(at - 16, 0);
                    uint nonzero = ~Vector128.Equals(Vector128.Load(field + at), Vector128<byte>.Zero).ExtractMostSignificantBits() & 0xFFFF;
                    if (nonzero != 0)
                        return at + 32 - BitOperations.LeadingZeroCount(nonzero);
                }
                return 0;
            }
#endif
            if (AllZero(field, width))
                return 0;
            int n = width;
            while (field[n - 1] == 0)
                n--;
            return n;
        }

        // Text number t, decoded; the empty string for a text of zeros.
        private string Read(int t)
        {
            ulong word = present.Words[t >> 6];
            if ((word & (1UL << (t & 63))) == 0)
                return string.Empty;
            int entry = present.Before[t >> 6] + Ones(word & ((1UL << (t & 63)) - 1));
            fixed (byte* packed = texts)
            {
                int start = entry == 0 ? this.start : End(packed, entry - 1);
                int length = Kestrova.Text.Length(packed + start, End(packed, entry) - start);
                return length == 0 ? string.Empty : encoding.GetString(packed + start, length);
            }
        }

        private static int End(byte* packed, int entry)
        {
            return packed[2 * entry] | packed[2 * entry + 1] << 8;
        }

        private int End(int entry)
        {
            return texts[2 * entry] | texts[2 * entry + 1] << 8;
        }

        private static int Ones(ulong word)
        {
#if NET8_0_OR_GREATER
            return BitOperations.PopCount(word);
#else
            word -= (word >> 1) & 0x5555555555555555UL;
            word = (word & 0x3333333333333333UL) + ((word >> 2) & 0x3333333333333333UL);
            word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FUL;
            return (int)((word * 0x0101010101010101UL) >> 56);
#endif
        }

        private string Text(ref string? cache, int t)
        {
            string? text = Volatile.Read(ref cache);
            if (text != null)
                return text;
            text = Read(t);
            return Interlocked.CompareExchange(ref cache, text, null) ?? text;
        }

        private static TList Publish<TList>(ref TList? cache, TList made)
            where TList : class
        {
            return Interlocked.CompareExchange(ref cache, made, null) ?? made;
        }

        // The lists of a channel without presets and of a text without
        // locations, which every object shares: nothing can change them.
        private static readonly IReadOnlyList<string> NoPresets = Empties(Native.SysInfoPresetSlots);
        private static readonly IReadOnlyList<string> NoLocations = Empties(Native.SysInfoChannels);

        private static IReadOnlyList<string> Empties(int count)
        {
            var empty = new string[count];
            for (int i = 0; i < count; i++)
                empty[i] = string.Empty;
            return Array.AsReadOnly(empty);
        }

        // Whether any of count texts from text first holds a byte other than zero.
        private bool AnyText(int first, int count)
        {
            for (int t = first; t < first + count; t++)
                if ((present.Words[t >> 6] & (1UL << (t & 63))) != 0)
                    return true;
            return false;
        }

        private sealed class Texts : TextList
        {
            private readonly SystemInformation info;
            private readonly int first;

            internal Texts(SystemInformation info, int first, int count)
                : base(count)
            {
                this.info = info;
                this.first = first;
            }

            protected override string Make(int index)
            {
                return info.Read(first + index);
            }
        }

        /// <summary>A copy of the record as the library filled it: each call returns a new
        /// one, so that changing its arrays changes neither this object nor a later copy.</summary>
        public SysInfo Raw
        {
            get
            {
                SysInfoNative record = default;
                byte* r = (byte*)&record;
                int entry = 0, start = this.start;
                fixed (byte* packed = texts)
                    for (int t = 0; t < SysInfoNative.TextCount; t++)
                    {
                        if ((present.Words[t >> 6] & (1UL << (t & 63))) == 0)
                            continue;
                        int end = End(entry++);
                        Buffer.MemoryCopy(packed + start, r + SysInfoNative.TextOffset(t), end - start, end - start);
                        start = end;
                    }
                for (int c = 0; c < 16; c++)
                    record.PTZEnabled[c] = kept.PTZEnabled[c];
                record.Reserved[0] = kept.Reserved[0];
                record.Reserved[1] = kept.Reserved[1];
                record.CapVersion = CapVersion;
                record.Event = Event;
                record.RTSPPort = RTSPPort;
                record.CameraNumber = CameraNumber;
                record.UartNumber = UartNumber;
                record.DINumber = DINumber;
                record.DONumber = DONumber;
                record.VideoCodec = (int)VideoCodec;
                record.AudioCodec = (int)AudioCodec;
                record.MotionDetectionMethod = MotionDetectionMethod;
                record.StreamingProtocol = (int)StreamingProtocol;
                return record.ToManaged();
            }
        }
        /// <summary>The model text.</summary>
        public string Model
        {
            get { return Text(ref model, SysInfoNative.ModelText); }
        }
        /// <summary>The host name.</summary>
        public string HostName
        {
            get { return Text(ref hostName, SysInfoNative.HostNameText); }
        }
        /// <summary>Each channel's location.</summary>
        public IReadOnlyList<string> Location
        {
            get
            {
                IReadOnlyList<string>? list = Volatile.Read(ref location);
                if (list != null)
                    return list;
                list = AnyText(SysInfoNative.LocationText, Native.SysInfoChannels)
                           ? new ReadOnlyCollection<string>(new Texts(this, SysInfoNative.LocationText, Native.SysInfoChannels))
                           : NoLocations;
                return Publish(ref location, list);
            }
        }
        /// <summary>Each channel's 20 preset slots.</summary>
        public IReadOnlyList<IReadOnlyList<string>> Preset
        {
            get
            {
                IReadOnlyList<IReadOnlyList<string>>? list = Volatile.Read(ref preset);
                if (list != null)
                    return list;
                // Each channel's list decodes nothing until a text is read.
                var channels = new IReadOnlyList<string>[Native.SysInfoChannels];
                for (int c = 0; c < channels.Length; c++)
                {
                    int first = SysInfoNative.PresetText + Native.SysInfoPresetSlots * c;
                    channels[c] = AnyText(first, Native.SysInfoPresetSlots)
                                      ? new ReadOnlyCollection<string>(new Texts(this, first, Native.SysInfoPresetSlots))
                                      : NoPresets;
                }
                return Publish(ref preset, Array.AsReadOnly(channels));
            }
        }
        /// <summary>The RTSP access name.</summary>
        public string RTSPAccessName
        {
            get { return Text(ref rtspAccessName, SysInfoNative.RTSPAccessNameText); }
        }
        /// <summary>Each channel's PTZ setting; -1 when the text did not set it.</summary>
        public IReadOnlyList<int> PTZEnabled
        {
            get
            {
                IReadOnlyList<int>? list = Volatile.Read(ref ptzEnabled);
                if (list != null)
                    return list;
                var values = new int[Native.SysInfoChannels];
                for (int c = 0; c < values.Length; c++)
                    values[c] = kept.PTZEnabled[c];
                return Publish(ref ptzEnabled, Array.AsReadOnly(values));
            }
        }
        /// <summary>major &lt;&lt; 16 | minor; -1 when the text did not set it.</summary>
        public int CapVersion { get; private set; }
        /// <summary>The major version of <see cref="CapVersion"/> (1 for CapVersion=0103); null
        /// when the text did not set it.</summary>
        public int? CapVersionMajor
        {
            get { return CapVersion < 0 ? (int?)null : CapVersion >> 16; }
        }
        /// <summary>The minor version of <see cref="CapVersion"/> (3 for CapVersion=0103); null
        /// when the text did not set it.</summary>
        public int? CapVersionMinor
        {
            get { return CapVersion < 0 ? (int?)null : CapVersion & 0xFFFF; }
        }
        /// <summary>-1 when the text did not set it.</summary>
        public int Event { get; private set; }
        /// <summary>The RTSP port.</summary>
        public int RTSPPort { get; private set; }
        /// <summary>Cameras; 1 when the text did not set it.</summary>
        public int CameraNumber { get; private set; }
        /// <summary>Serial ports.</summary>
        public int UartNumber { get; private set; }
        /// <summary>Digital inputs.</summary>
        public int DINumber { get; private set; }
        /// <summary>Digital outputs.</summary>
        public int DONumber { get; private set; }
        /// <summary>Video codecs.</summary>
        public VideoCodec VideoCodec { get; private set; }
        /// <summary>Audio codecs.</summary>
        public AudioCodec AudioCodec { get; private set; }
        /// <summary>1 when the text did not set it.</summary>
        public int MotionDetectionMethod { get; private set; }
        /// <summary>Streaming protocols.</summary>
        public StreamingProtocol StreamingProtocol { get; private set; }
    }
}
