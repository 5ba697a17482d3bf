// SPDX-License-Identifier: MIT
// The attributes that .NET Standard 2.0 and .NET Framework lack: the
// nullable analysis's, and SkipLocalsInit; the compiler reads them by name,
// and they stay internal.
#if !NETCOREAPP3_0_OR_GREATER
namespace System.Diagnostics.CodeAnalysis
{
    [AttributeUsage(AttributeTargets.Parameter)]
    internal sealed class NotNullWhenAttribute : Attribute
    {
        public NotNullWhenAttribute(bool returnValue)
        {
            ReturnValue = returnValue;
        }

        public bool ReturnValue { get; }
    }

    [AttributeUsage(AttributeTargets.Parameter | AttributeTargets.Property | AttributeTargets.Field | AttributeTargets.ReturnValue)]
    internal sealed class NotNullAttribute : Attribute
    {
    }
}
#endif

#if !NET5_0_OR_GREATER
namespace System.Runtime.CompilerServices
{
    // Leaves a method's locals and stack buffers uncleared: what it reads
    // of them, it has written first.
    [AttributeUsage(AttributeTargets.Method | AttributeTargets.Constructor)]
    internal sealed class SkipLocalsInitAttribute : Attribute
    {
    }
}
#endif
