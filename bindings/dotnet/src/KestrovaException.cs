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

namespace Kestrova
{
    /// <summary>The library that the runtime loaded for "kestrova" is of another major or
    /// minor version than this binding, whose records and rules it may not share.</summary>
    public class LibraryVersionException : Exception
    {
        /// <summary>Makes the exception for the version the loaded library reports.</summary>
        public LibraryVersionException(Version found)
            : base("kestrova: the loaded library is version " + found + "; this binding needs " +
                   Native.VersionMajor + "." + Native.VersionMinor + ".x.x")
        {
            Found = found;
        }

        /// <summary>The version the loaded library reports.</summary>
        public Version Found { get; private set; }
    }
}
