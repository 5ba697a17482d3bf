// SPDX-License-Identifier: MIT
// The two records of kestrova.h as the library lays them out: fixed-size
// buffers in place of ServerParam's and SysInfo's arrays, so that a record
// goes to the library as it is, with nothing marshalled, and the binding
// reads its texts where the library wrote them.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Kestrova
{
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    internal unsafe struct ServerParamNative
    {
        internal fixed byte Name[40];
        internal int CameraNumber;
        internal int UartNumber;
        internal int DINumber;
        internal int DONumber;
        internal int VideoCodec;
        internal int AudioCodec;
        internal fixed byte VideoPath[40];
        internal fixed byte DownstreamPath[40];
        internal fixed byte UpstreamPath[40];
        internal fixed byte QuadPath[40];
        internal fixed byte CameraControlPath[40];
        internal fixed byte RecallPath[40];
        internal fixed byte PresetPath[40];
        internal fixed byte GetDIPath[40];
        internal fixed byte SetDOPath[40];
        internal fixed byte SendDataPath[40];
        internal int FamilyCode;
        internal fixed byte FamilyText[12];
        internal fixed int FamilyValue[4];

        // The record of arrays, each array copied from this record. A
        // missing array counts as zeros going in, and is made coming back.
        internal static ServerParamNative From(in ServerParam managed)
        {
            var record = default(ServerParamNative);
            Copy(managed.Name, record.Name, 40);
            record.CameraNumber = managed.CameraNumber;
            record.UartNumber = managed.UartNumber;
            record.DINumber = managed.DINumber;
            record.DONumber = managed.DONumber;
            record.VideoCodec = managed.VideoCodec;
            record.AudioCodec = managed.AudioCodec;
            Copy(managed.VideoPath, record.VideoPath, 40);
            Copy(managed.DownstreamPath, record.DownstreamPath, 40);
            Copy(managed.UpstreamPath, record.UpstreamPath, 40);
            Copy(managed.QuadPath, record.QuadPath, 40);
            Copy(managed.CameraControlPath, record.CameraControlPath, 40);
            Copy(managed.RecallPath, record.RecallPath, 40);
            Copy(managed.PresetPath, record.PresetPath, 40);
            Copy(managed.GetDIPath, record.GetDIPath, 40);
            Copy(managed.SetDOPath, record.SetDOPath, 40);
            Copy(managed.SendDataPath, record.SendDataPath, 40);
            record.FamilyCode = managed.FamilyCode;
            Copy(managed.FamilyText, record.FamilyText, 12);
            Copy(managed.FamilyValue, record.FamilyValue, 4);
            return record;
        }

        internal void CopyTo(ref ServerParam managed)
        {
            fixed (ServerParamNative* self = &this)
                Fill(self, ref managed);
        }

        private static void Fill(ServerParamNative* r, ref ServerParam managed)
        {
            Back(r->Name, ref managed.Name, 40);
            managed.CameraNumber = r->CameraNumber;
            managed.UartNumber = r->UartNumber;
            managed.DINumber = r->DINumber;
            managed.DONumber = r->DONumber;
            managed.VideoCodec = r->VideoCodec;
            managed.AudioCodec = r->AudioCodec;
            Back(r->VideoPath, ref managed.VideoPath, 40);
            Back(r->DownstreamPath, ref managed.DownstreamPath, 40);
            Back(r->UpstreamPath, ref managed.UpstreamPath, 40);
            Back(r->QuadPath, ref managed.QuadPath, 40);
            Back(r->CameraControlPath, ref managed.CameraControlPath, 40);
            Back(r->RecallPath, ref managed.RecallPath, 40);
            Back(r->PresetPath, ref managed.PresetPath, 40);
            Back(r->GetDIPath, ref managed.GetDIPath, 40);
            Back(r->SetDOPath, ref managed.SetDOPath, 40);
            Back(r->SendDataPath, ref managed.SendDataPath, 40);
            managed.FamilyCode = r->FamilyCode;
            Back(r->FamilyText, ref managed.FamilyText, 12);
            Back(r->FamilyValue, ref managed.FamilyValue, 4);
        }

        internal ServerParam ToManaged()
        {
            var managed = default(ServerParam);
            CopyTo(ref managed);
            return managed;
        }

        // A field of count elements: from, cut to the field or short of it,
        // going in (a missing array is left as the zeros there), and the
        // whole field coming back, into an array of its width.
        internal static void Copy<T>(T[]? from, T* to, int count) where T : unmanaged
        {
            if (from == null)
                return;
            fixed (T* first = from)
                Buffer.MemoryCopy(first, to, (long)count * sizeof(T), (long)Math.Min(count, from.Length) * sizeof(T));
        }

        internal static void Back<T>(T* from, ref T[] to, int count) where T : unmanaged
        {
            if (to == null || to.Length != count)
                to = new T[count];
            fixed (T* first = to)
                Buffer.MemoryCopy(from, first, (long)count * sizeof(T), (long)count * sizeof(T));
        }
    }

    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    internal unsafe struct SysInfoNative
    {
        internal fixed byte Model[41];
        internal fixed byte HostName[33];
        internal fixed byte Location[16 * 33];
        internal fixed byte Preset[16 * 20 * 32];
        internal fixed byte RTSPAccessName[256];
        internal fixed byte Reserved[2];
        internal fixed int PTZEnabled[16];
        internal int CapVersion;
        internal int Event;
        internal int RTSPPort;
        internal int CameraNumber;
        internal int UartNumber;
        internal int DINumber;
        internal int DONumber;
        internal int VideoCodec;
        internal int AudioCodec;
        internal int MotionDetectionMethod;
        internal int StreamingProtocol;

        // The record's 339 texts lie one after another from its first byte
        // to Reserved, in this order, each numbered: Model, HostName, the 16
        // locations, the 320 preset slots (channel after channel), and
        // RTSPAccessName.
        internal const int ModelText = 0;
        internal const int HostNameText = 1;
        internal const int LocationText = 2;
        internal const int PresetText = LocationText + 16;
        internal const int RTSPAccessNameText = PresetText + 16 * 20;
        internal const int TextCount = RTSPAccessNameText + 1;
        internal const int LocationOffset = 41 + 33;
        internal const int PresetOffset = LocationOffset + 16 * 33;
        internal const int RTSPAccessNameOffset = PresetOffset + 16 * 20 * 32;
        internal const int TextBytes = RTSPAccessNameOffset + 256;

        // The first byte and the width of text number t.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static int TextOffset(int t)
        {
            if (t < LocationText)
                return t == ModelText ? 0 : 41;
            if (t < PresetText)
                return LocationOffset + 33 * (t - LocationText);
            return t < RTSPAccessNameText ? PresetOffset + 32 * (t - PresetText) : RTSPAccessNameOffset;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static int TextWidth(int t)
        {
            if (t < PresetText)
                return t == ModelText ? 41 : 33;
            return t < RTSPAccessNameText ? 32 : 256;
        }

        internal static SysInfoNative From(in SysInfo managed)
        {
            var record = default(SysInfoNative);
            ServerParamNative.Copy(managed.Model, record.Model, 41);
            ServerParamNative.Copy(managed.HostName, record.HostName, 33);
            ServerParamNative.Copy(managed.Location, record.Location, 16 * 33);
            ServerParamNative.Copy(managed.Preset, record.Preset, 16 * 20 * 32);
            ServerParamNative.Copy(managed.RTSPAccessName, record.RTSPAccessName, 256);
            ServerParamNative.Copy(managed.Reserved, record.Reserved, 2);
            ServerParamNative.Copy(managed.PTZEnabled, record.PTZEnabled, 16);
            record.CapVersion = managed.CapVersion;
            record.Event = managed.Event;
            record.RTSPPort = managed.RTSPPort;
            record.CameraNumber = managed.CameraNumber;
            record.UartNumber = managed.UartNumber;
            record.DINumber = managed.DINumber;
            record.DONumber = managed.DONumber;
            record.VideoCodec = managed.VideoCodec;
            record.AudioCodec = managed.AudioCodec;
            record.MotionDetectionMethod = managed.MotionDetectionMethod;
            record.StreamingProtocol = managed.StreamingProtocol;
            return record;
        }

        internal void CopyTo(ref SysInfo managed)
        {
            fixed (SysInfoNative* self = &this)
                Fill(self, ref managed);
        }

        private static void Fill(SysInfoNative* r, ref SysInfo managed)
        {
            ServerParamNative.Back(r->Model, ref managed.Model, 41);
            ServerParamNative.Back(r->HostName, ref managed.HostName, 33);
            ServerParamNative.Back(r->Location, ref managed.Location, 16 * 33);
            ServerParamNative.Back(r->Preset, ref managed.Preset, 16 * 20 * 32);
            ServerParamNative.Back(r->RTSPAccessName, ref managed.RTSPAccessName, 256);
            ServerParamNative.Back(r->Reserved, ref managed.Reserved, 2);
            ServerParamNative.Back(r->PTZEnabled, ref managed.PTZEnabled, 16);
            managed.CapVersion = r->CapVersion;
            managed.Event = r->Event;
            managed.RTSPPort = r->RTSPPort;
            managed.CameraNumber = r->CameraNumber;
            managed.UartNumber = r->UartNumber;
            managed.DINumber = r->DINumber;
            managed.DONumber = r->DONumber;
            managed.VideoCodec = r->VideoCodec;
            managed.AudioCodec = r->AudioCodec;
            managed.MotionDetectionMethod = r->MotionDetectionMethod;
            managed.StreamingProtocol = r->StreamingProtocol;
        }

        internal SysInfo ToManaged()
        {
            var managed = default(SysInfo);
            CopyTo(ref managed);
            return managed;
        }
    }
}
