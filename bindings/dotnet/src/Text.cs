// SPDX-License-Identifier: MIT
// Texts between .NET strings and the library's NUL-terminated 8-bit texts.
using System;
using System.Diagnostics.CodeAnalysis;
using System.Text;

namespace Kestrova
{
    internal static unsafe class Text
    {
        // The bytes of a key (an identification string or a friendly name)
        // that a lookup encodes on the stack; a longer key goes to the heap.
        // Every supported key is far shorter.
        internal const int KeyBytes = 128;

        // A text argument: its bytes and a terminator. A NUL inside would
        // make the library see only what comes before it.
        internal static byte[] Terminated([NotNull] string? value, Encoding encoding, string parameter)
        {
            CheckString(value, parameter);
            byte[] bytes = new byte[encoding.GetByteCount(value) + 1];
            encoding.GetBytes(value, 0, value.Length, bytes, 0);
            return CheckNoNul(bytes, bytes.Length - 1, parameter);
        }

        internal static byte[] Terminated([NotNull] byte[]? value, string parameter)
        {
            if (value == null)
                throw new ArgumentNullException(parameter);
            byte[] bytes = new byte[value.Length + 1];
            Buffer.BlockCopy(value, 0, bytes, 0, value.Length);
            return CheckNoNul(bytes, value.Length, parameter);
        }

        // The bytes of a text to parse that are copied on the stack; a longer
        // text is copied to the heap. Devices send a few hundred bytes.
        internal const int StackTextBytes = 2048;

        // A byte text, terminated, into to (value.Length + 1 bytes).
        internal static void Terminated(byte[] value, byte* to, string parameter)
        {
            fixed (byte* from = value)
                Buffer.MemoryCopy(from, to, value.Length, value.Length);
            to[value.Length] = 0;
            CheckNoNul(to, value.Length, parameter);
        }

        // A key, terminated, into stack, which holds KeyBytes bytes; or, when
        // it may need more, into a new array, which is returned (null when
        // the key went into stack).
        internal static byte[]? Key([NotNull] string? value, Encoding encoding, string parameter, byte* stack)
        {
            CheckString(value, parameter);
            if (value.Length >= KeyBytes || encoding.GetMaxByteCount(value.Length) >= KeyBytes)
                return Terminated(value, encoding, parameter);
            int length;
            fixed (char* chars = value)
                length = encoding.GetBytes(chars, value.Length, stack, KeyBytes - 1);
            stack[length] = 0;
            CheckNoNul(stack, length, parameter);
            return null;
        }

        // A string the library cannot be given as it stands: null, or one
        // that holds a lone surrogate, which every encoding would replace by
        // another character (so that a lookup would answer for another id).
        private static void CheckString([NotNull] string? value, string parameter)
        {
            if (value == null)
                throw new ArgumentNullException(parameter);
            int at = LoneSurrogate(value);
            if (at >= 0)
                throw new ArgumentException("the text holds a lone surrogate (U+" + ((int)value[at]).ToString("X4") +
                                            ") at character " + at, parameter);
        }

        // The index of the first surrogate that is not half of a pair, or -1.
        internal static int LoneSurrogate(string value)
        {
#if NET8_0_OR_GREATER
            int i = value.AsSpan().IndexOfAnyInRange('\uD800', '\uDFFF');
            if (i < 0)
                return -1;
#else
            int i = 0;
#endif
            for (; i < value.Length; i++)
            {
                char c = value[i];
                if (!char.IsSurrogate(c))
                    continue;
                if (char.IsHighSurrogate(c) && i + 1 < value.Length && char.IsLowSurrogate(value[i + 1]))
                    i++;
                else
                    return i;
            }
            return -1;
        }

        private static byte[] CheckNoNul(byte[] bytes, int length, string parameter)
        {
            fixed (byte* b = bytes)
                CheckNoNul(b, length, parameter);
            return bytes;
        }

        private static void CheckNoNul(byte* bytes, int length, string parameter)
        {
            int nul = Length(bytes, length);
            if (nul < length)
                throw new ArgumentException("the text holds a NUL byte at byte " + nul, parameter);
        }

        // The bytes before the first NUL of the width bytes at field, or
        // width when there is none.
        internal static int Length(byte* field, int width)
        {
#if NET8_0_OR_GREATER
            int length = new ReadOnlySpan<byte>(field, width).IndexOf((byte)0);
            return length < 0 ? width : length;
#else
            int length = 0;
            while (length < width && field[length] != 0)
                length++;
            return length;
#endif
        }

        // The text of a char[width] field: up to its first NUL, or its whole
        // width when it holds none; never a byte past the field.
        internal static string Field(byte[] field, int offset, int width, Encoding encoding)
        {
            int nul = Array.IndexOf(field, (byte)0, offset, width);
            int length = nul < 0 ? width : nul - offset;
            return length == 0 ? string.Empty : encoding.GetString(field, offset, length);
        }

        internal static string Field(byte[] field, Encoding encoding)
        {
            return Field(field, 0, field.Length, encoding);
        }

        // The same of a field in place. Most fields of a record are empty,
        // and an empty field costs no string.
        internal static string Field(byte* field, int width, Encoding encoding)
        {
            int length = Length(field, width);
            return length == 0 ? string.Empty : encoding.GetString(field, length);
        }
    }
}
