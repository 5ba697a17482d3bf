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
    public sealed class DeviceParameters
    {
        internal DeviceParameters(ServerParam raw, Encoding encoding)
        {
            this.raw = raw;
            Name = Text.Field(raw.Name, encoding);
            CameraNumber = raw.CameraNumber;
            UartNumber = raw.UartNumber;
            DINumber = raw.DINumber;
            DONumber = raw.DONumber;
            VideoCodec = (VideoCodec)raw.VideoCodec;
            AudioCodec = (AudioCodec)raw.AudioCodec;
            VideoPath = Text.Field(raw.VideoPath, encoding);
            DownstreamPath = Text.Field(raw.DownstreamPath, encoding);
            UpstreamPath = Text.Field(raw.UpstreamPath, encoding);
            QuadPath = Text.Field(raw.QuadPath, encoding);
            CameraControlPath = Text.Field(raw.CameraControlPath, encoding);
            RecallPath = Text.Field(raw.RecallPath, encoding);
            PresetPath = Text.Field(raw.PresetPath, encoding);
            GetDIPath = Text.Field(raw.GetDIPath, encoding);
            SetDOPath = Text.Field(raw.SetDOPath, encoding);
            SendDataPath = Text.Field(raw.SendDataPath, encoding);
            FamilyCode = raw.FamilyCode;
            FamilyText = Text.Field(raw.FamilyText, encoding);
            FamilyValue = Array.AsReadOnly((int[])raw.FamilyValue.Clone());
        }

        private readonly ServerParam raw;

        /// <summary>A copy of the record as the library filled it: each call returns a new
        /// one, so that changing its arrays changes neither this object nor a later copy.</summary>
        public ServerParam Raw
        {
            get { return raw.Copy(); }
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
