// SPDX-License-Identifier: MIT
// The tests' checks: each names what it checked, which xunit's report
// shows beside the test's name when it fails.
using System;
using System.Collections.Generic;
using System.Reflection;

namespace Kestrova.Tests
{
    public sealed class CheckFailed : Exception
    {
        public CheckFailed(string message) : base(message) { }
    }

    public static class Check
    {
        public static void That(bool condition, string what)
        {
            if (!condition)
                throw new CheckFailed(what);
        }

        public static void Equal<T>(T expected, T actual, string what)
        {
            if (!EqualityComparer<T>.Default.Equals(expected, actual))
                throw new CheckFailed(what + ": expected <" + expected + ">, got <" + actual + ">");
        }

        public static void Bytes(byte[] expected, byte[] actual, string what)
        {
            Equal(expected.Length, actual.Length, what + " (length)");
            for (int i = 0; i < expected.Length; i++)
                if (expected[i] != actual[i])
                    throw new CheckFailed(what + ": first difference at byte " + i);
        }

        public static TException Throws<TException>(Action action, string what) where TException : Exception
        {
            try
            {
                action();
            }
            catch (TException e)
            {
                return e;
            }
            catch (Exception e)
            {
                throw new CheckFailed(what + ": threw " + e.GetType().Name + " instead of " + typeof(TException).Name);
            }
            throw new CheckFailed(what + ": threw nothing instead of " + typeof(TException).Name);
        }
    }
}
