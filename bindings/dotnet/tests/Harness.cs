// SPDX-License-Identifier: MIT
// A small test runner: every public static method marked [Test] in this
// assembly runs once; a failed check throws, and the exit status counts
// the failures (a run that matched no test fails too).
using System;
using System.Collections.Generic;
using System.Reflection;

namespace Kestrova.Tests
{
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class TestAttribute : Attribute
    {
    }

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

    public static class Program
    {
        public static int Main(string[] args)
        {
            var tests = new List<MethodInfo>();
            foreach (Type type in typeof(Program).Assembly.GetTypes())
                foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.Static))
                    if (method.GetCustomAttributes(typeof(TestAttribute), false).Length > 0)
                        tests.Add(method);
            tests.Sort((a, b) => string.CompareOrdinal(a.DeclaringType.Name + "." + a.Name, b.DeclaringType.Name + "." + b.Name));

            int failed = 0, run = 0;
            foreach (MethodInfo test in tests)
            {
                string name = test.DeclaringType.Name + "." + test.Name;
                if (args.Length > 0 && name.IndexOf(args[0], StringComparison.Ordinal) < 0)
                    continue;
                run++;
                try
                {
                    test.Invoke(null, null);
                    Console.WriteLine("PASS " + name);
                }
                catch (TargetInvocationException e)
                {
                    failed++;
                    Console.WriteLine("FAIL " + name + ": " + e.InnerException.GetType().Name + ": " + e.InnerException.Message);
                    if (!(e.InnerException is CheckFailed))
                        Console.WriteLine(e.InnerException.StackTrace);
                }
            }
            Console.WriteLine((run - failed) + " passed, " + failed + " failed");
            return failed == 0 && run > 0 ? 0 : 1;
        }
    }
}
