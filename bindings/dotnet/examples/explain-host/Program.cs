// SPDX-License-Identifier: MIT
using System;
using System.Text;
using Kestrova;

static class Host
{
    // Logs each line that did not reach the record as sent, with the key or
    // value it may have meant, and what the text as a whole lost.
    static void Log(string name, SysInfoExplanation e)
    {
        foreach (ExplanationWarning w in e.Warnings)
            Console.WriteLine(name + ": " + w.Code + ": " + w.Message);
        foreach (ExplainedLine line in e.Lines)
        {
            if (line.Outcome == LineOutcome.Taken && line.Field != null && line.Suggestion == null)
                continue;
            Console.WriteLine(name + ": line " + line.Line + ": " + line.Outcome + " (" + line.Reason + ")" +
                              (line.Suggestion != null ? ", did you mean " + line.Suggestion + "?" : ""));
        }
    }

    static int Main()
    {
        var lib = new KestrovaLibrary();
        SysInfoExplanation e = lib.ExplainSysInfo("Model=KD4066-0001\nCapVerison=2.0\n");
        Log("cam-1", e);
        bool misspelt = e.Lines[1].Line == 2 && e.Lines[1].Reason == "unknown-key" && e.Lines[1].Suggestion == "CapVersion";

        // The same text as a device's file may send it, with a UTF-8 byte-order mark.
        byte[] text = Encoding.UTF8.GetBytes("\uFEFFModel=KD4066-0001\n");
        e = lib.ExplainSysInfo(text);
        Log("cam-2", e);
        bool marked = e.Record.Model == "" && e.Warnings.Count > 0 && e.Warnings[0].Code == "byte-order-mark";
        return misspelt && marked ? 0 : 1;
    }
}
