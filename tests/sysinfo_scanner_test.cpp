// SPDX-License-Identifier: MIT
// The scanner seen through its observer: the channel count the model pass
// leaves, and the verdict on every line, which the tool's explain mode
// reports. The observed scan must give the export's record byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kestrova.h"
#include "scan_sysinfo.hpp"
#include "sysinfo_support.hpp"
#include "text_helpers.hpp"

namespace kestrova::testing {
namespace {

// What the key pass made of one line.
struct Verdict {
    size_t offset = 0;
    // Any value but None means the line was dropped before its key was looked at, and the fields
    // below keep their defaults.
    LineSkip skip = LineSkip::None;
    KeyVerdict key = KeyVerdict::NoRow;
    // Index into the key table, or -1 when no row's name fitted the key.
    int row = -1;
    int32_t channel = 0;
    int32_t preset = 0;
    // True when the line reached the store step, even if the value was then refused:
    // "CameraNumber=4a" sets it and carries NotDigit in the report.
    bool stored = false;
    StoreReport store;
};

// The observer handed to the scan. Usable model lines are reported first, then the channel count,
// and then the key pass calls one of the other three hooks for each line, which adds one Verdict.
// The order of lines is therefore the order of the text.
struct Recorder {
    // No scan yields -1, so a scan that did not report its count cannot pass for one that found 0
    // channels.
    int32_t channel_count = -1;
    std::vector<ModelUpdate> models;
    std::vector<size_t> model_lines;  // offsets of the usable "Model" lines
    std::vector<Verdict> lines;

    void LineSkipped(const SysInfoLine& line, LineSkip skip) {
        Verdict v;
        v.offset = line.offset;
        v.skip = skip;
        lines.push_back(v);
    }
    // Both lists grow together, so an offset in model_lines and the update at the same index in
    // models belong to the same line.
    void ModelLine(const SysInfoLine& line, const SysInfoPair&, const ModelUpdate& u) {
        model_lines.push_back(line.offset);
        models.push_back(u);
    }
    void KeysBegin(int32_t count) { channel_count = count; }
    // The match kind may have refused the key after its name was found, so the row is kept here
    // too; channel and preset stay 0.
    void KeyNotAccepted(const SysInfoLine& line, const SysInfoPair&, const KeyMatch& m) {
        Verdict v;
        v.offset = line.offset;
        v.key = m.verdict;
        v.row = m.row;
        lines.push_back(v);
    }
    void ValueHandled(const SysInfoLine& line, const SysInfoPair&, const KeyMatch& m,
                      const StoreReport& r) {
        Verdict v;
        v.offset = line.offset;
        v.key = m.verdict;
        v.row = m.row;
        v.channel = m.channel_index;
        v.preset = m.preset_index;
        v.stored = true;
        v.store = r;
        lines.push_back(v);
    }
};

// Runs one observed scan over a record filled with the marker byte. Because the text is passed as
// a C string, a NUL inside it would end the scan there.
Recorder Scan(const std::string& text, SysInfo* out = nullptr) {
    SysInfo r = FilledRecord();
    Recorder rec;
    ScanSysInfo(kSingleByteCodePage, text.c_str(), &r, rec);
    if (out != nullptr) *out = r;
    return rec;
}

struct ChannelCase {
    std::string text;
    int32_t channel_count;
};

// The count is the value of the hex digit at index 3 of the stored model: "QN5A63" gives 10. A
// byte that is no hex digit, or a value too short to have one, gives 1, while a text with no
// usable model line gives 0. With several usable lines the last one decides.
TEST(Scanner, ChannelCountFromTheModelsFourthByte) {
    // The \xb0 literal is split in two because a hex escape takes in the hex digits that follow
    // it. In the two long cases "Model=KD5063-1K" makes 15 characters, so 283 more give the
    // longest line still read and 284 a skipped one, which leaves the earlier count of 4 standing.
    const ChannelCase cases[] = {
        {"", 0},
        {"HostName=x", 0},
        {"Model=", 1},
        {"Model= ", 0},
        {"Model=QN5", 1},
        {"Model=QN5463", 4},
        {"Model=QN5A63", 10},
        {"Model=QN5f63", 15},
        {"Model=QN5F63", 15},
        {"Model=QN5g63", 1},
        {"Model=QN5063", 0},
        {"Model=QN5063-4K-R2", 4},  // the short code carries the count; the long one says 0
        {"Model=KD5063-1T", 1},
        {"Model=KD4066", 0},
        {"Model=KD4066\nModel=" + std::string(41, 'x'), 0},  // recomputed from the kept field
        {"Model=QN5463\nModel=QN8163", 1},
        {"Model=QN5\xb0"
         "63",
         1},
        // The name must stand first on its line, after blanks at most.
        {"HostName=Model\nModel=QN5463", 4},
        {"xModel=QN5463", 0},
        {"ModelModel=QN5463", 0},
        {"Models=QN8163\nModel=QN5463", 4},
        {" \tModel \t= QN5463", 4},
        {"HostName=x\r\n  Model=QN5A63\r\n", 10},
        {"Model\nModel=QN5463", 4},
        {"Model=QN5463 Model=QN8163", 4},
        {"Model=QN5463\nModel=KD5063-1K" + std::string(283, 'x') + "\nx", 1},  // 298 characters
        {"Model=QN5463\nModel=KD5063-1K" + std::string(284, 'x') + "\nx", 4},  // 299: skipped
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(Scan(c.text).channel_count, c.channel_count);
    }
}

TEST(Scanner, ChannelCountOfAnUnwrittenModelComesFromTheHostsBytes) {
    // 0x55 is "U", not a hex digit: one channel, although nothing was written.
    const Recorder rec = Scan("Model=" + std::string(41, 'x'));
    // An assertion that stops the test is needed here, since models[0] is read next.
    ASSERT_EQ(rec.models.size(), 1u);
    EXPECT_FALSE(rec.models[0].written);
    EXPECT_EQ(rec.channel_count, 1);
}

// The prefix must match in full and in the same case, so "KD5063-1" and "kd5063-1T" find no row; a
// blank before the value is dropped first.
TEST(Scanner, ModelPrefixRows) {
    const struct {
        const char* value;
        int row;
    } cases[] = {{"QN5063-4K", 0}, {"KD5063-1K-X", 1}, {"KD5063-1T", 2},
                 {"KD5063-1", -1}, {"kd5063-1T", -1},  {" KD5063-1T", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Recorder rec = Scan(std::string("Model=") + c.value);
        ASSERT_EQ(rec.models.size(), 1u);
        EXPECT_EQ(rec.models[0].prefix_row, c.row);
    }
}

// The offset in expected stays 0 and is not compared; the test checks the real one against a
// constant.
struct LineCase {
    const char* name;
    std::string line;
    Verdict expected;
};

Verdict Skipped(LineSkip s) {
    Verdict v;
    v.skip = s;
    return v;
}
// The default row of -1 suits keys that fitted no name. RejectedByMatchKind needs the row, because
// there the name was found and what followed it was wrong.
Verdict NotAccepted(KeyVerdict k, int row = -1) {
    Verdict v;
    v.key = k;
    v.row = row;
    return v;
}
// Of the store report only the result is set here; its position and name counts are covered by
// StoreReportDetails.
Verdict Handled(int row, StoreResult result, int32_t channel = 0, int32_t preset = 0) {
    Verdict v;
    v.key = KeyVerdict::Accepted;
    v.row = row;
    v.channel = channel;
    v.preset = preset;
    v.stored = true;
    v.store.result = result;
    return v;
}

// Each line after a four-channel model line.
const LineCase kLineCases[] = {
    {"too_long", std::string(299, 'x'), Skipped(LineSkip::TooLong)},
    {"empty", "", Skipped(LineSkip::NoEqualsSign)},
    {"no_equals", "HostName", Skipped(LineSkip::NoEqualsSign)},
    {"blanks_only_value", "Event= \t", Skipped(LineSkip::BlanksOnlyValue)},
    {"blanks_only_value_beats_empty_key", "= ", Skipped(LineSkip::BlanksOnlyValue)},
    {"empty_key", "  =x", NotAccepted(KeyVerdict::EmptyKey)},
    {"key_of_25", std::string(25, 'A') + "=x", NotAccepted(KeyVerdict::KeyTooLong)},
    {"key_of_24_no_row", std::string(24, 'A') + "=x", NotAccepted(KeyVerdict::NoRow)},
    {"no_row", "Foo=1", NotAccepted(KeyVerdict::NoRow)},
    {"model_has_no_row_here", "Model=QN5463", NotAccepted(KeyVerdict::NoRow)},
    {"exact_rejects_suffix", "HostNames=x", NotAccepted(KeyVerdict::RejectedByMatchKind, 1)},
    {"per_channel_needs_digit", "Location=Hall", NotAccepted(KeyVerdict::RejectedByMatchKind, 2)},
    {"preset_needs_dash", "Preset3=Gate", NotAccepted(KeyVerdict::RejectedByMatchKind, 7)},
    {"text_stored", "HostName=x", Handled(1, StoreResult::Stored)},
    {"preset_stored", "Preset1-3=Door", Handled(7, StoreResult::Stored, 1, 3)},
    {"ptz_stored", "PTZEnabledC=1", Handled(8, StoreResult::Stored, 12)},
    {"integer_refused", "CameraNumber=4a", Handled(9, StoreResult::NotDigit)},
    {"version_too_long", "CapVersion=12345", Handled(3, StoreResult::TooLong)},
    {"version_not_digit", "CapVersion=1.2", Handled(3, StoreResult::NotDigit)},
    {"flags_none_matched", "VideoCodec=jpeg,,", Handled(13, StoreResult::NoFlagMatched)},
    {"flags_some_matched", "VideoCodec=JPEG,foo", Handled(13, StoreResult::Stored)},
};

// The model line takes 12 characters and its line end one, so the line under test starts at offset
// 13. "PTZEnabledC" is read as channel 12 and stored although the model has four channels: the
// count does not limit which channel a key may name.
TEST(Scanner, VerdictOnEveryLine) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        const std::string text = "Model=QN5463\n" + c.line + "\n";
        const Recorder rec = Scan(text);
        ASSERT_EQ(rec.channel_count, 4);
        // The line end after the tested line does not open a third, empty line. The exact size
        // also makes the index below valid.
        ASSERT_EQ(rec.lines.size(), 2u);
        const Verdict& got = rec.lines[1];
        EXPECT_EQ(got.offset, 13u);
        EXPECT_EQ(got.skip, c.expected.skip);
        // A skipped line has no key verdict, so the remaining fields would compare defaults with
        // defaults.
        if (got.skip != LineSkip::None) continue;
        EXPECT_EQ(got.key, c.expected.key);
        EXPECT_EQ(got.row, c.expected.row);
        EXPECT_EQ(got.stored, c.expected.stored);
        // Channel, preset and store result are reported just for accepted keys.
        if (!got.stored) continue;
        EXPECT_EQ(got.channel, c.expected.channel);
        EXPECT_EQ(got.preset, c.expected.preset);
        EXPECT_EQ(got.store.result, c.expected.store.result);
    }
}

TEST(Scanner, StoreReportDetails) {
    Recorder rec = Scan("CameraNumber=12x4\nVideoCodec=JPEG, foo ,MP4V,,bar,JPEG");
    ASSERT_EQ(rec.lines.size(), 2u);
    // The position is the index of the first character refused, the x in "12x4".
    EXPECT_EQ(rec.lines[0].store.position, 2);
    // Repeats count again, so the two JPEG tokens and MP4V make 3. The unknown ones are foo and
    // bar, and the empty token counts as neither.
    EXPECT_EQ(rec.lines[1].store.names_matched, 3);
    EXPECT_EQ(rec.lines[1].store.names_unknown, 2);
}

// Every non-empty token that names no row is unknown, however long: one of
// sixteen characters, the longest a name may have, and longer ones.
TEST(Scanner, FlagTokensOfEveryLengthAreCounted) {
    struct Case {
        std::string line;
        uint16_t matched;
        uint16_t unknown;
    };
    // "RTSP_RTP_MCAST_X" has sixteen characters and begins with a real name, so a match on the
    // prefix alone would count it wrongly. In the last case the blank token and the empty one
    // after it add to neither count.
    const Case cases[] = {
        {"StreamingProtocol=RTSP_RTP_MCAST,RTSP_RTP_MCAST_X", 1, 1},
        {"StreamingProtocol=ABCDEFGHIJKLMNOP,ABCDEFGHIJKLMNOPQ,ABCDEFGHIJKLMNOPQR", 0, 3},
        {"StreamingProtocol= ABCDEFGHIJKLMNOPQRS ,RTP_MCAST," + std::string(200, 'x'), 1, 2},
        {"VideoCodec=JPEG,JPEGJPEGJPEGJPEGJPEG, ,", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Recorder rec = Scan(c.line);
        ASSERT_EQ(rec.lines.size(), 1u);
        EXPECT_EQ(rec.lines[0].store.names_matched, c.matched);
        EXPECT_EQ(rec.lines[0].store.names_unknown, c.unknown);
    }
}

// The key pass hears of every line once, CR LF giving a line and an empty
// line; the model pass of the usable "Model" lines only.
TEST(Scanner, KeyPassSeesEveryLineOnce) {
    const std::string text =
        "Model=QN5463\r\nHostName=x\n\rEvent=1\r\r" + std::string(400, 'y') + "\nz";
    const Recorder rec = Scan(text);
    // The first CR is at 12, so an empty line starts at 13 and HostName at 14. LF CR and CR CR
    // likewise give empty lines at 25 and 34. The 400 y's begin at 35 and their line end is at
    // 435, so reading resumes at 436 and not part-way through the long line.
    const std::vector<size_t> offsets = {0, 13, 14, 25, 26, 34, 35, 436};
    EXPECT_EQ(rec.model_lines, std::vector<size_t>{0});
    std::vector<size_t> key_pass;
    for (const Verdict& v : rec.lines) key_pass.push_back(v.offset);
    EXPECT_EQ(key_pass, offsets);
}

TEST(Scanner, ObservedScanGivesTheExportsRecord) {
    const std::string texts[] = {
        "",
        "Model = QN5063-4K-R2\r\nHostName= gate-east \r\nLocation0=Lobby\r\nPTZEnabled2=1\r\n"
        "Preset1-3=Door\r\nCameraNumber=\t4\r\nVideoCodec=JPEG,MP4V,JPEG\r\n",
        "Location=Hall\nModel=KD5063-1K\nPreset5=Window\nCapVersion=0102\n",
        std::string(1000, '\n') + "RTSPAccessName=" + std::string(400, 'a') + "\nEvent=3",
    };
    for (const std::string& text : texts) {
        SysInfo observed;
        Scan(text, &observed);
        // Both records start from the same marker byte, so a field that one path writes and the
        // other leaves alone shows up as a difference.
        EXPECT_TRUE(SameRecord(Parse(text), observed));
    }
}

// The digits' values at both ends of each range and at the bytes just
// outside them, and at the digits' bytes with the high bit set.
TEST(Scanner, HexAndDecimalDigits) {
    struct Case {
        unsigned char byte;
        int hex;
        int decimal;
    };
    const Case cases[] = {
        {0x00, -1, -1}, {' ', -1, -1},  {'/', -1, -1},  {'0', 0, 0},    {'7', 7, 7},
        {'9', 9, 9},    {':', -1, -1},  {'@', -1, -1},  {'A', 10, -1},  {'F', 15, -1},
        {'G', -1, -1},  {'`', -1, -1},  {'a', 10, -1},  {'c', 12, -1},  {'f', 15, -1},
        {'g', -1, -1},  {0x7F, -1, -1}, {0x80, -1, -1}, {0xB0, -1, -1}, {0xC1, -1, -1},
        {0xE1, -1, -1}, {0xFF, -1, -1},
    };
    for (const Case& c : cases) {
        // Where char is signed, the bytes from 0x80 up turn negative here, so the digit functions
        // are also tried with values below zero.
        const char ch = static_cast<char>(c.byte);
        // The braces make an int of the byte, so that a failure prints its number and not a raw
        // character.
        EXPECT_EQ(HexDigitValue(ch), c.hex) << "byte " << int{c.byte};
        EXPECT_EQ(DecimalDigitValue(ch), c.decimal) << "byte " << int{c.byte};
    }
    // No other byte is a digit: 22 hex digits and 10 decimal ones in all.
    int hex = 0;
    int decimal = 0;
    // The table above samples the edges; this count over all 256 byte values catches a stray digit
    // between them. The 22 are ten decimal digits and six letters in two cases.
    for (int b = 0; b < 256; ++b) {
        hex += HexDigitValue(static_cast<char>(b)) >= 0 ? 1 : 0;
        decimal += DecimalDigitValue(static_cast<char>(b)) >= 0 ? 1 : 0;
    }
    EXPECT_EQ(hex, 22);
    EXPECT_EQ(decimal, 10);
}

}  // namespace
}  // namespace kestrova::testing
