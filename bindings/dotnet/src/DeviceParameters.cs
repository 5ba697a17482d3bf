// SPDX-License-Identifier: MIT
using System;
using System.Collections.Generic;
using System.Text;
using System.Threading;

namespace Kestrova
{
    /// <summary>A device family's fixed parameters, read from a <see cref="ServerParam"/>.</summary>
    /// <remarks>Properties carry the C field names; texts are decoded with the library
    /// object's encoding, and an empty path means the family offers no such request.
    /// <see cref="Raw"/> gives a copy of the record as the library filled it. Each text is
    /// decoded when it is first read, and the same string is returned from then on; an
    /// object never changes and may be read from any number of threads at once.</remarks>
    public sealed unsafe class DeviceParameters
    {
        private DeviceParameters(Encoding encoding)
        {
            this.encoding = encoding;
        }

        // The library fills the object's own record, which Raw later copies;
        // each text is decoded from it when first read.
        internal static DeviceParameters? Find(bool byFriendlyName, byte* key, Encoding encoding)
        {
            var p = new DeviceParameters(encoding);
            fixed (ServerParamNative* r = &p.raw)
            {
                int status = byFriendlyName ? Native.Kestrova_GetParamForServerByFriendlyName(key, r)
                                            : Native.Kestrova_GetParamForServer(key, r);
                if (!KestrovaLibrary.Found(byFriendlyName ? "Kestrova_GetParamForServerByFriendlyName" : "Kestrova_GetParamForServer", status))
                    return null;
            }
            return p;
        }

        private readonly Encoding encoding;
        private string? name, videoPath, downstreamPath, upstreamPath, quadPath, cameraControlPath, recallPath;
        private string? presetPath, getDIPath, setDOPath, sendDataPath, familyText;
        private IReadOnlyList<int>? familyValue;

        private string Text(ref string? cache, byte* field, int width)
        {
            string? text = Volatile.Read(ref cache);
            if (text != null)
                return text;
            text = Kestrova.Text.Field(field, width, encoding);
            return Interlocked.CompareExchange(ref cache, text, null) ?? text;
        }

        private ServerParamNative raw;

        /// <summary>A copy of the record as the library filled it: each call returns a new
        /// one, so that changing its arrays changes neither this object nor a later copy.</summary>
        public ServerParam Raw
        {
            get { return raw.ToManaged(); }
        }
        /// <summary>The name that was asked for: the mapped friendly name.</summary>
        public string Name
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref name, r->Name, 40);
            }
        }
        /// <summary>Video channels.</summary>
        public int CameraNumber
        {
            get { return raw.CameraNumber; }
        }
        /// <summary>Serial ports.</summary>
        public int UartNumber
        {
            get { return raw.UartNumber; }
        }
        /// <summary>Digital inputs.</summary>
        public int DINumber
        {
            get { return raw.DINumber; }
        }
        /// <summary>Digital outputs.</summary>
        public int DONumber
        {
            get { return raw.DONumber; }
        }
        /// <summary>Video codecs.</summary>
        public VideoCodec VideoCodec
        {
            get { return (VideoCodec)raw.VideoCodec; }
        }
        /// <summary>Audio codecs.</summary>
        public AudioCodec AudioCodec
        {
            get { return (AudioCodec)raw.AudioCodec; }
        }
        /// <summary>Request path: video.</summary>
        public string VideoPath
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref videoPath, r->VideoPath, 40);
            }
        }
        /// <summary>Request path: downstream.</summary>
        public string DownstreamPath
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref downstreamPath, r->DownstreamPath, 40);
            }
        }
        /// <summary>Request path: upstream.</summary>
        public string UpstreamPath
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref upstreamPath, r->UpstreamPath, 40);
            }
        }
        /// <summary>Request path: all channels at once.</summary>
        public string QuadPath
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref quadPath, r->QuadPath, 40);
            }
        }
        /// <summary>Request path: camera control.</summary>
        public string CameraControlPath
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref cameraControlPath, r->CameraControlPath, 40);
            }
        }
        /// <summary>Request path: recall.</summary>
        public string RecallPath
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref recallPath, r->RecallPath, 40);
            }
        }
        /// <summary>Request path: preset.</summary>
        public string PresetPath
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref presetPath, r->PresetPath, 40);
            }
        }
        /// <summary>Request path: read digital inputs.</summary>
        public string GetDIPath
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref getDIPath, r->GetDIPath, 40);
            }
        }
        /// <summary>Request path: set digital outputs.</summary>
        public string SetDOPath
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref setDOPath, r->SetDOPath, 40);
            }
        }
        /// <summary>Request path: send data.</summary>
        public string SendDataPath
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref sendDataPath, r->SendDataPath, 40);
            }
        }
        /// <summary>Per-family value, passed on as the library has it.</summary>
        public int FamilyCode
        {
            get { return raw.FamilyCode; }
        }
        /// <summary>Per-family text, passed on as the library has it.</summary>
        public string FamilyText
        {
            get
            {
                fixed (ServerParamNative* r = &raw)
                    return Text(ref familyText, r->FamilyText, 12);
            }
        }
        /// <summary>Four per-family values, passed on as the library has them.</summary>
        public IReadOnlyList<int> FamilyValue
        {
            get
            {
                IReadOnlyList<int>? list = Volatile.Read(ref familyValue);
                if (list != null)
                    return list;
                list = Array.AsReadOnly(new[] { raw.FamilyValue[0], raw.FamilyValue[1], raw.FamilyValue[2], raw.FamilyValue[3] });
                return Interlocked.CompareExchange(ref familyValue, list, null) ?? list;
            }
        }
    }
}
