// SPDX-License-Identifier: MIT
// The built-in model tables: which identification prefixes stand for which
// model code, which friendly name belongs to which family, and each family's
// fixed parameters. Row order is part of the data: every scan runs from row 0
// and the first matching row wins.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kestrova.h"

namespace kestrova {

// Holds the model data as three constexpr tables joined by text, not by index: a prefix row's
// ShortModel is also a FriendlyName, a friendly-name row's FamilyName is the Name of a family row,
// and that row carries the parameters. "KD5063-1T" thus gives "QN8167", which row 8 of
// FriendlyNameTable ties to the family of the same name. Family builds each ServerParam during
// compilation from its arguments and a Paths, writing the texts through CopyText, so the tables
// are read-only and need no start-up code. The constants before them give the lengths of texts and
// buffers.
inline constexpr size_t kLongPrefixLength = 9;
// Applies to family names as well: FriendlyNameLengthsHold compares both FamilyName and the family
// row's Name with it.
inline constexpr size_t kShortModelLength = 6;
inline constexpr size_t kPrefixTailLength = 5;  // characters kept after a long prefix
// An id with fewer characters cannot hold a long prefix and its full tail. Written as a sum, it
// follows a change to either part.
inline constexpr size_t kPrefixedIdMinLength = kLongPrefixLength + kPrefixTailLength;  // 14
// Equals a ShortModel plus the kept tail, 6 + 5, and is also the length of suffixed names such as
// "QN8167-MOVA". It is a plain number, so a change to either part has to be carried over by hand.
inline constexpr size_t kMappedNameLength = 11;       // a mapped friendly name, without its NUL
// Has to hold the longest accepted FriendlyName with its NUL, 11 + 1 bytes, which leaves 8 over.
inline constexpr size_t kFriendlyNameBlockSize = 20;  // one slot of the enumerated list

// Each array is one byte longer than its text, 9 + 1 and 6 + 1. A longer literal does not compile;
// a shorter one is filled up with zeros and then refused by PrefixLengthsHold.
struct ModelPrefix {
    char LongPrefix[10];
    // Must appear in FriendlyNameTable as a whole name, or a recognised prefix would lead to no
    // family.
    char ShortModel[7];
};

// Many names may share one family: "KD8105" and "KD8102" both belong to "KD8101". The arrays are
// wider than the 11 characters in use, and initialisation from a literal sets the bytes left over
// to zero.
struct FriendlyNameRow {
    // Spellings that differ only in case have rows of their own, such as "RW81x7" and "RW81X7".
    char FriendlyName[15];
    // Refers to the family by its text, so renaming a family means changing this field in each row
    // that names it.
    char FamilyName[15];
};

// The last two rows share their first eight characters, so only the ninth, K or T, decides between
// "QN8163" and "QN8167". A prefix must therefore be compared over its full length.
inline constexpr std::array<ModelPrefix, 3> ModelPrefixTable{{
    {"QN5063-4K", "QN5463"},
    {"KD5063-1K", "QN8163"},
    {"KD5063-1T", "QN8167"},
}};

// Longer names stand before the shorter names they begin with
// ("QN8167-MOVA" before "QN8167"); "KD21x8" is listed twice.
inline constexpr std::array<FriendlyNameRow, 91> FriendlyNameTable{{
    {"QN5463", "QN5463"},       // 0
    {"QN5467", "QN5467"},       // 1
    {"QN5460", "QN5460"},       // 2
    {"QN5163", "QN5163"},       // 3
    {"KD51x3", "KD51x3"},       // 4
    {"KD51x7", "KD51x7"},       // 5
    {"QN8163", "QN8163"},       // 6
    {"QN8167-MOVA", "QN816X"},  // 7
    {"QN8167", "QN8167"},       // 8
    {"QN8166", "QN8166"},       // 9
    {"QN8160", "QN8166"},       // 10
    {"KD8101-TRIQ", "KD8191"},  // 11
    {"KD8105-TRIQ", "KD8191"},  // 12
    {"KD8101", "KD8101"},       // 13
    {"KD8105", "KD8101"},       // 14
    {"KD8102", "KD8101"},       // 15
    {"KD81x3-BESK", "KD4066"},  // 16
    {"KD81x3", "KD81x3"},       // 17
    {"KD81x7", "KD81x7"},       // 18
    {"KD8174", "KD81x7"},       // 19
    {"KD8107", "KD8107"},       // 20
    {"KD81x2", "KD81x7"},       // 21
    {"KD81x9", "KD81x7"},       // 22
    {"QN8162", "QN8167"},       // 23
    {"QN8169", "QN8167"},       // 24
    {"KD8108", "KD8100"},       // 25
    {"KD8100", "KD8100"},       // 26
    {"RW81x7", "RW81xx"},       // 27
    {"RW81x0", "RW81xx"},       // 28
    {"RW81X7", "RW81xx"},       // 29
    {"RW81X0", "RW81xx"},       // 30
    {"RW81x8", "RW81xx"},       // 31
    {"RW8108", "RW81xx"},       // 32
    {"RW81x2", "RW81xx"},       // 33
    {"RW2168", "RW21x8"},       // 34
    {"RW21x8", "RW21x8"},       // 35
    {"RW2138", "RW21x8"},       // 36
    {"RW2178", "RW21x8"},       // 37
    {"RW2108", "RW21x8"},       // 38
    {"KD2168", "KD21x8"},       // 39
    {"KD21x2", "KD21x8"},       // 40
    {"KD21x8", "KD21x8"},       // 41
    {"KD2138", "KD21x8"},       // 42
    {"KD2178", "KD21x8"},       // 43
    {"KD2108", "KD21x8"},       // 44
    {"KD21x8", "KD21x8"},       // 45
    {"KD21x7", "KD21x8"},       // 46
    {"QN9066", "KD91x8"},       // 47
    {"KD9066", "KD91x8"},       // 48
    {"RW9066", "RW91x8"},       // 49
    {"QN9166", "KD91x8"},       // 50
    {"QN9168", "RW91x8"},       // 51
    {"KD91x7", "KD91x8"},       // 52
    {"RW9168", "RW91x8"},       // 53
    {"RW91x8", "RW91x8"},       // 54
    {"RW9138", "RW91x8"},       // 55
    {"RW9178", "RW91x8"},       // 56
    {"RW9108", "RW91x8"},       // 57
    {"KD9168", "KD91x8"},       // 58
    {"KD91x8", "KD91x8"},       // 59
    {"KD9138", "KD91x8"},       // 60
    {"KD9178", "KD91x8"},       // 61
    {"KD9108", "KD91x8"},       // 62
    {"KD91x2", "KD91x8"},       // 63
    {"RM9066", "RM91x8"},       // 64
    {"RM91x7", "RM91x8"},       // 65
    {"RM91x8", "RM91x8"},       // 66
    {"HB9066", "HB91x7"},       // 67
    {"HF9066", "HB91x7"},       // 68
    {"HB91x7", "HB91x7"},       // 69
    {"HB91x3", "HB91x7"},       // 70
    {"HB9163", "HB91x7"},       // 71
    {"HF91x7", "HF91x7"},       // 72
    {"HF91x3", "HF91x7"},       // 73
    {"KD4066", "KD41x8"},       // 74
    {"KD41x8", "KD41x8"},       // 75
    {"KD41x2", "KD41x8"},       // 76
    {"QN4066", "QN4163"},       // 77
    {"QN4163", "QN4163"},       // 78
    {"GY2306", "KD4101"},       // 79
    {"GY2303", "KD4101"},       // 80
    {"GY2606", "RW4101"},       // 81
    {"GY2603", "RW4101"},       // 82
    {"KD4101", "KD4101"},       // 83
    {"KD4102", "KD4101"},       // 84
    {"KD4105", "KD4105"},       // 85
    {"RW4066", "RW4101"},       // 86
    {"RW4101", "RW4101"},       // 87
    {"RW4102", "RW4101"},       // 88
    {"KD4103", "KD4105"},       // 89
    {"KD4107", "KD4105"},       // 90

}};

namespace table_detail {

// Filled by position from the inner braces of a FamilyParamTable row. All ten members have the
// same type, so two swapped paths still compile. A path left off at the end becomes a null
// pointer, which CopyText cannot read in a constant expression, so the table does not compile; a
// request that is not offered needs "".
struct Paths {
    // The one path that may not be empty; FamilyPathsMatchCounts refuses a family without it.
    const char* video;
    // Set together with upstream or not at all, and only where the video path is
    // "/cgi-bin/control.cgi".
    const char* downstream;
    const char* upstream;
    // Set exactly where the family has four cameras. The name is free: QN5463 has
    // "/cgi-bin/quad.cgi", QN5460 has "/cgi-bin/videoall.jpg".
    const char* quad;
    // No count is held against this path, recall or preset. The checks ask only that they be empty
    // or start with a slash within the length limit, so one left out by mistake still builds.
    const char* camera_control;
    const char* recall;
    const char* preset;
    // Empty exactly when the input count is zero. The directory differs even between close
    // relatives: apart from their names, QN5463 and QN5467 differ only in using "/setup/" or
    // "/cgi-bin/" for this path and set_do.
    const char* get_di;
    const char* set_do;
    // Goes with the serial port count: KD51x3 has one port and a path, KD51x7 has none and "".
    const char* send_data;
};

// Takes the destination by reference to learn its size N. The source must be NUL-terminated and
// shorter than N, so that at least one zero follows the text.
template <size_t N>
constexpr void CopyText(char (&dst)[N], const char* src) {
    size_t i = 0;
    // The loop stops at the source's NUL, not at N. For the constexpr table that is enough: a
    // write past the array is not allowed in a constant expression, so a text that is too long
    // breaks the build.
    for (; src[i] != '\0'; ++i) dst[i] = src[i];
    // Goes on from where the text ended and clears the rest, which is the padding
    // TextFieldsArePadded asks for. With "QN5463" in a 15-byte field, bytes 6 to 14 become zero;
    // with "" the whole field does.
    for (; i < N; ++i) dst[i] = '\0';
}

// One family row, written in the order of its columns: counts, codec masks,
// the per-family values, then the ten request paths ("" where the family
// offers no such request).
constexpr ServerParam Family(const char* name, int32_t cameras, int32_t uarts, int32_t inputs,
                             int32_t outputs, int32_t video_codec, int32_t audio_codec,
                             int32_t family_code, const char* family_text,
                             std::array<int32_t, 4> family_value, Paths paths) {
    // Value-initialised, so a member that is not assigned below reads as zero instead of being
    // indeterminate, which a constant expression could not use.
    ServerParam p{};
    // This text is the key that FamilyName refers to, so it must be unique in the table.
    CopyText(p.Name, name);
    // The four counts are neighbouring arguments of one type, and a mix-up compiles.
    // PathsMatchCounts notices it only when a count becomes zero or non-zero against its path, or
    // the camera count moves to or from four.
    p.CameraNumber = cameras;
    p.UartNumber = uarts;
    p.DINumber = inputs;
    p.DONumber = outputs;
    // Both codec arguments are sums of single bits: 5 is 4 + 1, and 1792 is 1024 + 512 + 256. A
    // family with several codecs therefore needs only one value.
    p.VideoCodec = video_codec;
    p.AudioCodec = audio_codec;
    // The paths are copied into arrays inside the row, so a filled ServerParam carries its own
    // text and does not point back to the literals.
    CopyText(p.VideoPath, paths.video);
    CopyText(p.DownstreamPath, paths.downstream);
    CopyText(p.UpstreamPath, paths.upstream);
    // An empty path becomes a field of zeros, which is why the checks can test for a path by
    // looking at its first character alone.
    CopyText(p.QuadPath, paths.quad);
    CopyText(p.CameraControlPath, paths.camera_control);
    CopyText(p.RecallPath, paths.recall);
    CopyText(p.PresetPath, paths.preset);
    CopyText(p.GetDIPath, paths.get_di);
    CopyText(p.SetDOPath, paths.set_do);
    CopyText(p.SendDataPath, paths.send_data);
    // Stored as given. No table check reads FamilyCode or FamilyValue, so a mistyped number in
    // either one still builds.
    p.FamilyCode = family_code;
    CopyText(p.FamilyText, family_text);
    // The bound repeats the size of the family_value parameter, and both have to change together.
    // A row that lists fewer than four values gets zeros for the rest.
    for (size_t i = 0; i < 4; ++i) p.FamilyValue[i] = family_value[i];
    return p;
}

}  // namespace table_detail

using table_detail::Family;

// clang-format off
inline constexpr std::array<ServerParam, 30> FamilyParamTable{{
    Family("QN5463", 4, 2, 4, 2, 1, 0, 1, "2", {2, 0, 2, 3}, //
           {"/cgi-bin/video.jpg", "", "", "/cgi-bin/quad.cgi", "/cgi-bin/control.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/preset.cgi", "/setup/getdi.cgi", "/setup/setdo.cgi", "/cgi-bin/senddata.cgi"}),
    Family("QN5467", 4, 2, 4, 2, 1, 0, 1, "2", {2, 0, 2, 3}, //
           {"/cgi-bin/video.jpg", "", "", "/cgi-bin/quad.cgi", "/cgi-bin/control.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/preset.cgi", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", "/cgi-bin/senddata.cgi"}),
    Family("QN5460", 4, 2, 4, 4, 1, 0, 3, "2", {3, 0, 3, 3}, //
           {"/cgi-bin/video.jpg", "", "", "/cgi-bin/videoall.jpg", "/cgi-bin/control.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/preset.cgi", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", "/cgi-bin/senddata.cgi"}),
    Family("QN5163", 1, 1, 1, 1, 1, 0, 1, "2", {2, 0, 2, 3}, //
           {"/cgi-bin/video.jpg", "", "", "", "/cgi-bin/control.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/preset.cgi", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", "/cgi-bin/senddata.cgi"}),
    Family("KD51x3", 1, 1, 1, 1, 1, 0, 1, "2", {2, 0, 2, 0}, //
           {"/cgi-bin/video.jpg", "", "", "", "/cgi-bin/control.cgi", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", "/cgi-bin/senddata.cgi"}),
    Family("KD51x7", 1, 0, 1, 1, 1, 0, 1, "2", {2, 0, 2, 0}, //
           {"/cgi-bin/video.jpg", "", "", "", "/cgi-bin/control.cgi", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("QN8163", 1, 1, 1, 1, 2, 0, 3, "0", {0, 0, 2, 2}, //
           {"/cgi-bin/video.263", "", "", "", "/cgi-bin/camctrl.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/preset.cgi", "/setup/getdi.cgi", "/setup/setdo.cgi", "/cgi-bin/senddata.cgi"}),
    Family("QN8167", 1, 1, 1, 1, 2, 256, 3, "0", {0, 1, 3, 2}, //
           {"/cgi-bin/video.vam", "", "", "", "/cgi-bin/camctrl.cgi", "/cgi-bin/recall.cgi", "/setup/preset.cgi", "/setup/getdi.cgi", "/setup/setdo.cgi", "/cgi-bin/senddata.cgi"}),
    Family("QN816X", 1, 1, 1, 1, 2, 768, 3, "0", {0, 1, 3, 2}, //
           {"/cgi-bin/video.vam", "", "", "", "/cgi-bin/camctrl.cgi", "/cgi-bin/recall.cgi", "/setup/preset.cgi", "/setup/getdi.cgi", "/setup/setdo.cgi", "/cgi-bin/senddata.cgi"}),
    Family("KD81x3", 1, 1, 1, 1, 2, 256, 3, "0", {0, 1, 3, 0}, //
           {"/cgi-bin/video.vam", "", "", "", "/cgi-bin/camctrl.cgi", "", "/cgi-bin/preset.cgi", "/setup/getdi.cgi", "/setup/setdo.cgi", "/cgi-bin/senddata.cgi"}),
    Family("KD81x7", 1, 0, 1, 1, 2, 256, 3, "0", {0, 1, 3, 0}, //
           {"/cgi-bin/video.vam", "", "", "", "", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("KD8107", 1, 0, 1, 1, 2, 256, 3, "0", {0, 1, 3, 0}, //
           {"/cgi-bin/video.vam", "", "", "", "", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("KD8100", 1, 0, 1, 1, 2, 256, 3, "0", {0, 1, 3, 0}, //
           {"/cgi-bin/video.vam", "", "", "", "", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("QN8166", 1, 0, 1, 1, 2, 256, 3, "0", {0, 1, 3, 0}, //
           {"/cgi-bin/video.vam", "", "", "", "", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("KD8101", 1, 0, 0, 0, 2, 256, 3, "0", {0, 1, 3, 0}, //
           {"/cgi-bin/video.vam", "", "", "", "", "", "", "", "", ""}),
    Family("KD8191", 1, 0, 1, 2, 2, 256, 3, "0", {0, 1, 3, 0}, //
           {"/cgi-bin/video.vam", "", "", "", "", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("RW81xx", 1, 0, 1, 1, 2, 256, 3, "0", {0, 1, 3, 5}, //
           {"/cgi-bin/video.vam", "", "", "", "/cgi-bin/camctrl.cgi", "/cgi-bin/recall.cgi", "/setup/ptcamera.cgi", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("KD21x8", 1, 0, 1, 1, 4, 1792, 3, "0", {0, 0, 3, 0}, //
           {"/cgi-bin/control.cgi", "/cgi-bin/downstream.cgi", "/cgi-bin/upstream.cgi", "", "", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("RW21x8", 1, 0, 1, 1, 4, 1792, 3, "0", {0, 0, 3, 5}, //
           {"/cgi-bin/control.cgi", "/cgi-bin/downstream.cgi", "/cgi-bin/upstream.cgi", "", "/cgi-bin/camctrl.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/admin/preset.cgi", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("KD91x8", 1, 0, 1, 1, 5, 1792, 3, "0", {0, 0, 3, 0}, //
           {"/cgi-bin/control.cgi", "/cgi-bin/downstream.cgi", "/cgi-bin/upstream.cgi", "", "", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("RW91x8", 1, 0, 1, 1, 5, 1792, 3, "0", {0, 0, 3, 5}, //
           {"/cgi-bin/control.cgi", "/cgi-bin/downstream.cgi", "/cgi-bin/upstream.cgi", "", "/cgi-bin/camctrl.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/admin/preset.cgi", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("RM91x8", 1, 0, 1, 1, 5, 1792, 3, "0", {0, 0, 3, 5}, //
           {"/cgi-bin/control.cgi", "/cgi-bin/downstream.cgi", "/cgi-bin/upstream.cgi", "", "/cgi-bin/camctrl.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/admin/preset.cgi", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("HB91x7", 1, 1, 4, 1, 5, 1792, 3, "0", {0, 0, 3, 5}, //
           {"/cgi-bin/control.cgi", "/cgi-bin/downstream.cgi", "/cgi-bin/upstream.cgi", "", "/cgi-bin/camctrl.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/admin/preset.cgi", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", "/cgi-bin/senddata.cgi"}),
    Family("HF91x7", 1, 0, 1, 1, 5, 1792, 3, "0", {0, 0, 3, 5}, //
           {"/cgi-bin/control.cgi", "/cgi-bin/downstream.cgi", "/cgi-bin/upstream.cgi", "", "/cgi-bin/camctrl.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/admin/preset.cgi", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("KD4066", 1, 0, 1, 1, 4, 0, 3, "0", {0, 2, 2, 0}, //
           {"/live.sdp", "", "", "", "", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("KD41x8", 1, 0, 1, 1, 4, 2048, 3, "0", {0, 1, 3, 0}, //
           {"/live.sdp", "", "", "", "", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
    Family("QN4163", 1, 1, 2, 2, 4, 2048, 3, "0", {0, 1, 3, 0}, //
           {"/live.sdp", "", "", "", "/cgi-bin/camctrl.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/admin/preset.cgi", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", "/cgi-bin/senddata.cgi"}),
    Family("KD4101", 1, 0, 0, 0, 4, 3072, 3, "0", {0, 1, 3, 0}, //
           {"/live.sdp", "", "", "", "", "", "", "", "", ""}),
    Family("RW4101", 1, 0, 0, 0, 4, 3072, 3, "0", {0, 1, 3, 5}, //
           {"/live.sdp", "", "", "", "/cgi-bin/camctrl.cgi", "/cgi-bin/recall.cgi", "/cgi-bin/admin/preset.cgi", "", "", ""}),
    Family("KD4105", 1, 0, 1, 1, 4, 3072, 3, "0", {0, 1, 3, 0}, //
           {"/live.sdp", "", "", "", "", "", "", "/cgi-bin/getdi.cgi", "/cgi-bin/setdo.cgi", ""}),
}};
// clang-format on

}  // namespace kestrova
