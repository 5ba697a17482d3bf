// SPDX-License-Identifier: MIT
// A host's first use of the binding, through its public names only; exits
// non-zero at the first answer that is not the library's.
using System;
using System.Text;
using Kestrova;

static class Smoke
{
    static void Check(bool condition, string what)
    {
        if (condition)
            return;
        Console.Error.WriteLine("smoke: " + what);
        Environment.Exit(1);
    }

    static int Main()
    {
        // The raw layer.
        var param = ServerParam.Create();
        Check(Native.Kestrova_GetParamForServer("KD5063-1K0001XY", ref param) == Native.StatusOk, "Kestrova_GetParamForServer");
        Check(param.CameraNumber == 1 && param.VideoCodec == (int)VideoCodec.H263, "ServerParam fields");
        byte major, minor, patch, build;
        Check(Native.Kestrova_GetVersionInfo(out major, out minor, out patch, out build) == 0 && major == Native.VersionMajor && minor == Native.VersionMinor, "version");

        // The idiomatic layer.
        var lib = new KestrovaLibrary();
        DeviceParameters p;
        Check(lib.TryGetParamForServer("KD5063-1K0001XY", out p), "TryGetParamForServer");
        Check(p.Name == "QN81630001X" && p.VideoPath == "/cgi-bin/video.263" && p.VideoCodec == VideoCodec.H263, "DeviceParameters");
        Check(!lib.TryGetParamForServer("QN5463", out p) && p == null, "unsupported device");
        string[] models = lib.GetSupportedModels();
        Check(models.Length == Native.FriendlyNameCount && models[0] == "QN5463" && models[41] == models[45], "GetSupportedModels");

        byte[] text = Encoding.ASCII.GetBytes("Model=QN5063-4K-R2\r\nHostName=gate-east\r\nLocation1=Loading bay\r\n" +
                                              "Preset1-3=Door\r\nStreamingProtocol=RTSP_RTP_TCP,3000_AV_TCP\r\n");
        SystemInformation info = lib.ParseSysInfo(text);
        Check(info.Model == "QN5463-R2" && info.HostName == "gate-east" && info.Location[1] == "Loading bay", "texts");
        Check(info.Preset[1][3] == "Door" && info.PTZEnabled[0] == -1 && info.CapVersion == -1, "presets and defaults");
        Check(info.StreamingProtocol == (StreamingProtocol.RTSP_RTP_TCP | StreamingProtocol._3000_AV_TCP), "StreamingProtocol");

        try
        {
            lib.TryGetParamForServer(null, out p);
            Check(false, "null id accepted");
        }
        catch (ArgumentNullException)
        {
        }
        try
        {
            lib.ParseSysInfo(new byte[] { 65, 0, 66 });
            Check(false, "NUL inside accepted");
        }
        catch (ArgumentException)
        {
        }
        // The explanation library, which mono loads for "kestrova_explain".
        SysInfoExplanation e = lib.ExplainSysInfo("Model=KD4066-0001\nCapVerison=2.0\n");
        Check(e.Lines.Count == 2 && e.Lines[1].Outcome == LineOutcome.Ignored && e.Lines[1].Suggestion == "CapVersion", "ExplainSysInfo");
        Check(e.Record.Model == "KD4066-0001" && e.ToJson().StartsWith("{\"schema_version\": 1, ", StringComparison.Ordinal), "ExplainSysInfo's record and document");
        IdExplanation id = lib.ExplainId("kd5063-1k0001xy");
        Check(!id.Supported && id.Reason == "letter-case" && id.Suggestion == "KD5063-1K0001XY", "ExplainId");

        Console.WriteLine("smoke: kestrova " + lib.GetVersion() + ": all answers as expected");
        return 0;
    }
}
