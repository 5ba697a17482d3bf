// SPDX-License-Identifier: MIT
using System;
using System.Collections.Generic;
using System.Text;

namespace Kestrova
{
    /// <summary>A device family's fixed parameters, read from a <see cref="ServerParam"/>.</summary>
    /// <remarks>Properties carry the C field names; texts are decoded with the library
    /// object's encoding, and an empty path means the family offers no such request.
    /// <see cref="Raw"/> gives a copy of the record as the library filled it.</remarks>
    public sealed unsafe class DeviceParameters
    {
        private DeviceParameters()
        {
            Name = VideoPath = DownstreamPath = UpstreamPath = QuadPath = CameraControlPath = string.Empty;
            RecallPath = PresetPath = GetDIPath = SetDOPath = SendDataPath = FamilyText = string.Empty;
            FamilyValue = Array.AsReadOnly(new int[0]);
        }

        // The library fills the object's own record, which Raw later copies;
        // the texts are read where the library wrote them.
        internal delegate int Lookup(byte[] key, ServerParamNative* record);

        internal static DeviceParameters? Find(Lookup lookup, string function, byte[] key, Encoding encoding)
        {
            var p = new DeviceParameters();
            fixed (ServerParamNative* r = &p.raw)
            {
                if (!KestrovaLibrary.Found(function, lookup(key, r)))
                    return null;
                p.Read(r, encoding);
            }
            return p;
        }

        private void Read(ServerParamNative* r, Encoding encoding)
        {
            Name = Text.Field(r->Name, 40, encoding);
            VideoPath = Text.Field(r->VideoPath, 40, encoding);
            DownstreamPath = Text.Field(r->DownstreamPath, 40, encoding);
            UpstreamPath = Text.Field(r->UpstreamPath, 40, encoding);
            QuadPath = Text.Field(r->QuadPath, 40, encoding);
            CameraControlPath = Text.Field(r->CameraControlPath, 40, encoding);
            RecallPath = Text.Field(r->RecallPath, 40, encoding);
            PresetPath = Text.Field(r->PresetPath, 40, encoding);
            GetDIPath = Text.Field(r->GetDIPath, 40, encoding);
            SetDOPath = Text.Field(r->SetDOPath, 40, encoding);
            SendDataPath = Text.Field(r->SendDataPath, 40, encoding);
            FamilyText = Text.Field(r->FamilyText, 12, encoding);
            FamilyValue = Array.AsReadOnly(new[] { r->FamilyValue[0], r->FamilyValue[1], r->FamilyValue[2], r->FamilyValue[3] });
            CameraNumber = r->CameraNumber;
            UartNumber = r->UartNumber;
            DINumber = r->DINumber;
            DONumber = r->DONumber;
            VideoCodec = (VideoCodec)r->VideoCodec;
            AudioCodec = (AudioCodec)r->AudioCodec;
            FamilyCode = r->FamilyCode;
        }

        private ServerParamNative raw;

        /// <summary>A copy of the record as the library filled it: each call returns a new
        /// one, so that changing its arrays changes neither this object nor a later copy.</summary>
        public ServerParam Raw
        {
            get { return raw.ToManaged(); }
        }
        /// <summary>The name that was asked for: the mapped friendly name.</summary>
        public string Name { get; private set; }
        /// <summary>Video channels.</summary>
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
        /// <summary>Request path: video.</summary>
        public string VideoPath { get; private set; }
        /// <summary>Request path: downstream.</summary>
        public string DownstreamPath { get; private set; }
        /// <summary>Request path: upstream.</summary>
        public string UpstreamPath { get; private set; }
        /// <summary>Request path: all channels at once.</summary>
        public string QuadPath { get; private set; }
        /// <summary>Request path: camera control.</summary>
        public string CameraControlPath { get; private set; }
        /// <summary>Request path: recall.</summary>
        public string RecallPath { get; private set; }
        /// <summary>Request path: preset.</summary>
        public string PresetPath { get; private set; }
        /// <summary>Request path: read digital inputs.</summary>
        public string GetDIPath { get; private set; }
        /// <summary>Request path: set digital outputs.</summary>
        public string SetDOPath { get; private set; }
        /// <summary>Request path: send data.</summary>
        public string SendDataPath { get; private set; }
        /// <summary>Per-family value, passed on as the library has it.</summary>
        public int FamilyCode { get; private set; }
        /// <summary>Per-family text, passed on as the library has it.</summary>
        public string FamilyText { get; private set; }
        /// <summary>Four per-family values, passed on as the library has them.</summary>
        public IReadOnlyList<int> FamilyValue { get; private set; }
    }
}
