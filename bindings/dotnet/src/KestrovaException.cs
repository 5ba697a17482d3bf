// SPDX-License-Identifier: MIT
using System;

namespace Kestrova
{
    /// <summary>A call returned a failure status that the method does not expect.</summary>
    public class KestrovaException : Exception
    {
        /// <summary>Makes the exception for an export and the status it returned.</summary>
        public KestrovaException(string function, int status)
            : base(function + " returned status " + status + " (0x" + status.ToString("X8") + ")")
        {
            Function = function;
            Status = status;
        }

        /// <summary>The export that failed.</summary>
        public string Function { get; private set; }

        /// <summary>The status it returned, as a signed 32-bit number.</summary>
        public int Status { get; private set; }
    }
}
