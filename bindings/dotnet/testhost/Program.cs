// SPDX-License-Identifier: MIT
// Runs the binding's tests, compiled into this program, with xunit's own
// test framework: the same discovery of facts and theories (each data row a
// case) and the same execution as under `dotnet test`, but one test at a
// time. Prints each failure with its message and stack, then one closing
// line,
//
//   RID: N passed, N failed, N skipped
//
// where RID is the runtime's own (win-x86 for a 32-bit Windows process),
// and exits 1 when a test failed or errored, discovery failed, or none ran.
// Arguments, if any, name the test classes to run; a name after a minus
// sign (-ExplanationTests), one to leave out.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Threading;

using Xunit;
using Xunit.Abstractions;
using Xunit.Sdk;

namespace Kestrova.Tests.Host
{
    // What a runner may set for discovery and execution, by name; an unset
    // name gives xunit its default.
    sealed class Options : ITestFrameworkDiscoveryOptions, ITestFrameworkExecutionOptions
    {
        readonly Dictionary<string, object> values = new Dictionary<string, object>();

        public TValue GetValue<TValue>(string name)
        {
            return values.TryGetValue(name, out object value) ? (TValue)value : default;
        }

        public void SetValue<TValue>(string name, TValue value)
        {
            values[name] = value;
        }
    }

    sealed class Report : LongLivedMarshalByRefObject, IMessageSink, IDisposable
    {
        public int Passed, Failed, Skipped, Errors;
        public readonly ManualResetEventSlim Finished = new ManualResetEventSlim();

        static void Print(string what, IFailureInformation failure)
        {
            Console.WriteLine("FAILED " + what);
            for (int i = 0; i < failure.Messages.Length; i++)
            {
                Console.WriteLine("  " + failure.Messages[i]);
                if (i < failure.StackTraces.Length && !string.IsNullOrEmpty(failure.StackTraces[i]))
                    Console.WriteLine(failure.StackTraces[i]);
            }
        }

        public bool OnMessage(IMessageSinkMessage message)
        {
            switch (message)
            {
                case ITestPassed _:
                    Passed++;
                    break;
                case ITestFailed failed:
                    Failed++;
                    Print(failed.Test.DisplayName, failed);
                    break;
                case ITestSkipped skipped:
                    Skipped++;
                    Console.WriteLine("skipped " + skipped.Test.DisplayName + ": " + skipped.Reason);
                    break;
                // A failure outside a test: a class's or collection's set-up or
                // clean-up, a theory's data, the framework itself.
                case IErrorMessage error:
                    Errors++;
                    Print("(outside a test)", error);
                    break;
                case ITestClassCleanupFailure cleanup:
                    Errors++;
                    Print(cleanup.TestClass.Class.Name + " (clean-up)", cleanup);
                    break;
                case ITestCollectionCleanupFailure cleanup:
                    Errors++;
                    Print(cleanup.TestCollection.DisplayName + " (clean-up)", cleanup);
                    break;
                case ITestAssemblyCleanupFailure cleanup:
                    Errors++;
                    Print("the assembly (clean-up)", cleanup);
                    break;
                case ITestAssemblyFinished _:
                    Finished.Set();
                    break;
            }
            return true;
        }

        public void Dispose()
        {
            Finished.Dispose();
        }
    }

    // Messages of the framework about itself (none fail a run).
    sealed class Diagnostics : LongLivedMarshalByRefObject, IMessageSink
    {
        public bool OnMessage(IMessageSinkMessage message)
        {
            if (message is IDiagnosticMessage diagnostic)
                Console.Error.WriteLine("xunit: " + diagnostic.Message);
            return true;
        }
    }

    // The test cases that discovery finds, in its order, and its errors.
    sealed class Discovery : LongLivedMarshalByRefObject, IMessageSink, IDisposable
    {
        public readonly List<ITestCase> Cases = new List<ITestCase>();
        public readonly ManualResetEventSlim Complete = new ManualResetEventSlim();
        public int Errors;

        public bool OnMessage(IMessageSinkMessage message)
        {
            if (message is ITestCaseDiscoveryMessage found)
                Cases.Add(found.TestCase);
            else if (message is IErrorMessage error)
            {
                Errors++;
                Console.WriteLine("FAILED discovery: " + string.Join(" ", error.Messages));
            }
            else if (message is IDiscoveryCompleteMessage)
                Complete.Set();
            return true;
        }

        public void Dispose()
        {
            Complete.Dispose();
        }
    }

    static class Program
    {
        // Kestrova.Net.Tests [CLASS...] [-CLASS...]: every test, or those of
        // the classes named (LibraryTests or Kestrova.Tests.LibraryTests), but
        // those of the classes named after a minus sign.
        static int Main(string[] classes)
        {
            var options = new Options();
            // One test at a time, in xunit's order: the tests swap the list
            // calls' seam, and a run under Wine is easier to read so.
            options.SetValue<bool?>("xunit.execution.DisableParallelization", true);
            options.SetValue<int?>("xunit.execution.MaxParallelThreads", 1);
            var wanted = new HashSet<string>();
            var unwanted = new HashSet<string>();
            foreach (string name in classes)
            {
                if (name.StartsWith("-", StringComparison.Ordinal))
                    unwanted.Add(name.Substring(1));
                else
                    wanted.Add(name);
            }
            using (var discovery = new Discovery())
            using (var report = new Report())
            using (var framework = new XunitTestFramework(new Diagnostics()))
            using (ITestFrameworkDiscoverer discoverer = framework.GetDiscoverer(Reflector.Wrap(typeof(Program).Assembly)))
            using (ITestFrameworkExecutor executor = framework.GetExecutor(typeof(Program).Assembly.GetName()))
            {
                discoverer.Find(false, discovery, options);
                discovery.Complete.Wait();
                if (discovery.Errors != 0)
                    return 1;
                var cases = discovery.Cases.FindAll(c =>
                {
                    string name = c.TestMethod.TestClass.Class.Name;
                    string shortName = name.Substring(name.LastIndexOf('.') + 1);
                    bool Named(HashSet<string> names) => names.Contains(name) || names.Contains(shortName);
                    return (wanted.Count == 0 || Named(wanted)) && !Named(unwanted);
                });
                if (cases.Count == 0)
                {
                    Console.WriteLine("no test case in the classes named: " + string.Join(" ", classes));
                    return 1;
                }
                executor.RunTests(cases, report, options);
                report.Finished.Wait();
                Console.WriteLine(RuntimeInformation.RuntimeIdentifier + ": " + report.Passed + " passed, " +
                                  (report.Failed + report.Errors) + " failed, " + report.Skipped + " skipped");
                if (report.Passed == 0)
                    Console.WriteLine("no test ran");
                return report.Failed + report.Errors == 0 && report.Passed > 0 ? 0 : 1;
            }
        }
    }
}
