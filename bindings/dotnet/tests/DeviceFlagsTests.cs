// SPDX-License-Identifier: MIT
// DeviceFlags.TryFromDeviceName takes the three masks, and a type that is no
// enum is refused where it is named, not when the call runs.
using System;
using System.Reflection;

using Xunit;

namespace Kestrova.Tests
{
    public class DeviceFlagsTests
    {
        static readonly MethodInfo TryFromDeviceName = typeof(DeviceFlags).GetMethod(nameof(DeviceFlags.TryFromDeviceName))!;

        [Fact]
        public static void TypesThatAreNoEnumAreRefusedWhereTheyAreNamed()
        {
            // The compiler holds a call to the method's constraints, and
            // MakeGenericMethod holds a type to the same ones.
            foreach (Type type in new[] { typeof(int), typeof(long), typeof(byte), typeof(DateTime), typeof(Guid) })
                Check.Throws<ArgumentException>(() => TryFromDeviceName.MakeGenericMethod(type), type.Name);
        }

        [Fact]
        public static void TheThreeMasksAreTaken()
        {
            object[,] cases =
            {
                { typeof(VideoCodec), "JPEG", VideoCodec.JPEG },
                { typeof(AudioCodec), "GAMR", AudioCodec.GAMR },
                { typeof(StreamingProtocol), "3000_AV_TCP", StreamingProtocol._3000_AV_TCP },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                var type = (Type)cases[i, 0];
                object[] arguments = { cases[i, 1], null };
                bool found = (bool)TryFromDeviceName.MakeGenericMethod(type).Invoke(null, arguments)!;
                Check.That(found, type.Name);
                Check.Equal(cases[i, 2], arguments[1], type.Name);
            }
        }
    }
}
