// SPDX-License-Identifier: MIT
// Texts between .NET strings and the library's NUL-terminated 8-bit texts.
using System;
using System.Diagnostics.CodeAnalysis;
using System.Text;

namespace Kestrova
{
    internal static unsafe class Text
    {
        // A text argument: its bytes and a terminator. A NUL inside would
        // make the library see only what comes before it.
        internal static byte[] Terminated([NotNull] string? value, Encoding encoding, string parameter)
        {
            if (value == null)
                throw new ArgumentNullException(parameter);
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

        private static byte[] CheckNoNul(byte[] bytes, int length, string parameter)
        {
            int nul = Array.IndexOf(bytes, (byte)0, 0, length);
            if (nul >= 0)
                throw new ArgumentException("the text holds a NUL byte at byte " + nul, parameter);
            return bytes;
        }

        // The text of a char[width] field at offset: up to its first NUL, or
        // its whole width when it holds none; never a byte past the field.
        internal static string Field(byte[] field, int offset, int width, Encoding encoding)
        {
            int nul = Array.IndexOf(field, (byte)0, offset, width);
            int length = nul < 0 ? width : nul - offset;
            return encoding.GetString(field, offset, length);
        }

        internal static string Field(byte[] field, Encoding encoding)
        {
            return Field(field, 0, field.Length, encoding);
        }

        // The text of a char[width] field of a record in place: up to its
        // first NUL, or its whole width. Most fields of a record are
        // empty, and an empty field costs no string.
        internal static string Field(byte* field, int width, Encoding encoding)
        {
#if NET8_0_OR_GREATER
            int length = new ReadOnlySpan<byte>(field, width).IndexOf((byte)0);
            if (length < 0)
                length = width;
#else
            int length = 0;
            while (length < width && field[length] != 0)
                length++;
#endif
            return length == 0 ? string.Empty : encoding.GetString(field, length);
        }
    }
}
