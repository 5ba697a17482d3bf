// SPDX-License-Identifier: MIT
using System.Runtime.CompilerServices;

// The tests reach the list calls' seam (KestrovaLibrary.Enumerate and Free).
[assembly: InternalsVisibleTo("Kestrova.Net.Tests")]
