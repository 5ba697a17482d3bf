// SPDX-License-Identifier: MIT
// Kestrova_ParseSysInfo as a host sees it: every case parses a text into a
// record filled with a marker byte and compares the whole record, byte for
// byte, with what the case says it must hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "flag_name_tables.hpp"
#include "kestrova.h"
#include "sysinfo_key_table.hpp"
#include "sysinfo_support.hpp"

namespace kestrova::testing {
namespace {

// The fields every parse resets, set as a parse sets them.
void SetDefaults(SysInfo& r) {
    for (int32_t& p : r.PTZEnabled) p = -1;
    r.CapVersion = -1;
    r.Event = -1;
    r.CameraNumber = 1;
    r.VideoCodec = 0;
    r.AudioCodec = 0;
    r.MotionDetectionMethod = 1;
    r.StreamingProtocol = 0;
}

// The record an empty text leaves in a record filled with fill.
SysInfo Defaults(unsigned char fill = kHostByte) {
    SysInfo r = FilledRecord(fill);
    SetDefaults(r);
    return r;
}

TEST(ParseSysInfo, NullTextOrRecordWritesNothing) {
    SysInfo r = FilledRecord();
    EXPECT_EQ(Kestrova_ParseSysInfo(nullptr, &r), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_TRUE(SameRecord(FilledRecord(), r));
    EXPECT_EQ(Kestrova_ParseSysInfo("HostName=x", nullptr), KESTROVA_STATUS_NOT_FOUND);
}

TEST(ParseSysInfo, EmptyTextWritesOnlyTheDefaults) {
    EXPECT_TRUE(SameRecord(Defaults(), Parse("")));
    EXPECT_TRUE(SameRecord(Defaults(0), Parse("", 0)));
}

TEST(ParseSysInfo, TextOfNothingUsableWritesOnlyTheDefaults) {
    for (const char* text :
         {"\n", "\r\n\r\n", "\r", "no equals sign", "=x", "  =x", "hostname=x", "HostNames=x",
          "Event= ", "Foo=1\nBar=2", "AAAAAAAAAAAAAAAAAAAAAAAAA=x",
          "Location=x\nPTZEnabled0=1\nPreset0=x"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(SameRecord(Defaults(), Parse(text)));
    }
}

TEST(ParseSysInfo, SecondParseResetsDefaultsAndKeepsTheRest) {
    SysInfo r = FilledRecord(0);
    ASSERT_EQ(Kestrova_ParseSysInfo("Model=QN5463\nHostName=first\nLocation1=Hall\n"
                                    "RTSPPort=554\nUartNumber=2\nDINumber=3\nDONumber=4\n"
                                    "PTZEnabled1=1\nCapVersion=0102\nEvent=1\nCameraNumber=4\n"
                                    "VideoCodec=JPEG\nAudioCodec=G722\n"
                                    "MotionDetectionMethod=2\nStreamingProtocol=RTP_MCAST",
                                    &r),
              0);
    SysInfo expected = r;
    ASSERT_EQ(Kestrova_ParseSysInfo("HostName=second", &r), 0);
    SetDefaults(expected);
    std::memcpy(expected.HostName, Padded("second", 32).data(), 32);
    EXPECT_TRUE(SameRecord(expected, r));
}

// A case: the lines after a model line, and the bytes they must change in
// the record that the model line alone leaves. No other byte may change.
struct RecordCase {
    const char* name;
    std::string lines;
    std::vector<Patch> patches;
    const char* model = "Model=QN5463";  // 4 channels
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordCaseTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordCaseTest, ChangesExactlyTheBytesNamed) {
    const RecordCase& c = GetParam();
    SysInfo expected = Parse(c.model);
    Apply(expected, c.patches);
    EXPECT_TRUE(SameRecord(expected, Parse(std::string(c.model) + "\n" + c.lines)));
}

std::string Letters(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

Patch Int(size_t offset, int32_t v) {
    return {offset, Int32Bytes(v)};
}

// Integer, Version, FlagList and Text values, one line each unless named.
const RecordCase kStoreCases[] = {
    {"integer", "CameraNumber=4", {Int(kCameraNumberAt, 4)}},
    {"integer_leading_zeros", "CameraNumber=0004", {Int(kCameraNumberAt, 4)}},
    {"integer_empty_is_zero", "CameraNumber=", {Int(kCameraNumberAt, 0)}},
    {"integer_minus_refused", "CameraNumber=-1", {}},
    {"integer_plus_refused", "CameraNumber=+4", {}},
    {"integer_letter_refused", "CameraNumber=4a", {}},
    {"integer_inner_blank_refused", "CameraNumber=4 2", {}},
    {"integer_high_byte_refused", "CameraNumber=4\xb2", {}},
    {"integer_max", "RTSPPort=2147483647", {Int(kRTSPPortAt, 2147483647)}},
    {"integer_saturates", "RTSPPort=2147483648", {Int(kRTSPPortAt, 2147483647)}},
    {"integer_saturates_far", "RTSPPort=99999999999", {Int(kRTSPPortAt, 2147483647)}},
    {"integer_saturates_297_digits",
     "RTSPPort=" + std::string(289, '9'),
     {Int(kRTSPPortAt, 2147483647)}},
    {"integer_later_line_overwrites", "Event=3\nEvent=4", {Int(kEventAt, 4)}},
    {"integer_fields",
     "Event=1\nUartNumber=2\nDINumber=3\nDONumber=5\nMotionDetectionMethod=7",
     {Int(kEventAt, 1), Int(kUartNumberAt, 2), Int(kDINumberAt, 3), Int(kDONumberAt, 5),
      Int(kMotionDetectionMethodAt, 7)}},
    {"ptz_one_channel", "PTZEnabled2=1", {Int(PTZEnabledAt(2), 1)}},
    {"ptz_channel_f", "PTZEnabledF=0", {Int(PTZEnabledAt(15), 0)}},
    {"version_0102", "CapVersion=0102", {Int(kCapVersionAt, 65538)}},
    {"version_0200", "CapVersion=0200", {Int(kCapVersionAt, 131072)}},
    {"version_1", "CapVersion=1", {Int(kCapVersionAt, 65536)}},
    {"version_12", "CapVersion=12", {Int(kCapVersionAt, 786432)}},
    {"version_123", "CapVersion=123", {Int(kCapVersionAt, 786435)}},
    {"version_9999", "CapVersion=9999", {Int(kCapVersionAt, 99 * 65536 + 99)}},
    {"version_empty", "CapVersion=", {Int(kCapVersionAt, 0)}},
    {"version_five_digits_refused", "CapVersion=12345", {}},
    {"version_point_refused", "CapVersion=1.2", {}},
    {"version_refusal_keeps_earlier",
     "CapVersion=0102\nCapVersion=1.2",
     {Int(kCapVersionAt, 65538)}},
    {"flags", "VideoCodec=JPEG,MP4V", {Int(kVideoCodecAt, 5)}},
    {"flags_blanks_around_names", "VideoCodec=JPEG ,  MP4V", {Int(kVideoCodecAt, 5)}},
    {"flags_empty_tokens", "VideoCodec=JPEG,,H263,", {Int(kVideoCodecAt, 3)}},
    {"flags_repeated_name_counts_once", "VideoCodec=JPEG,JPEG", {Int(kVideoCodecAt, 1)}},
    {"flags_repeated_line_counts_once",
     "VideoCodec=JPEG\nVideoCodec=JPEG",
     {Int(kVideoCodecAt, 1)}},
    {"flags_repeated_across_lists",
     "AudioCodec=G722,GAMR\nAudioCodec=GAMR,AAC4,G722",
     {Int(kAudioCodecAt, 0x100 + 0x800 + 0x400)}},
    {"flags_later_line_adds", "VideoCodec=JPEG\nVideoCodec=H263", {Int(kVideoCodecAt, 3)}},
    {"flags_case_sensitive", "VideoCodec=jpeg", {}},
    {"flags_unknown_name", "VideoCodec=MPEG4", {}},
    {"flags_other_table", "AudioCodec=JPEG", {}},
    {"flags_audio", "AudioCodec=GAMR,AAC4", {Int(kAudioCodecAt, 3072)}},
    {"flags_protocols",
     "StreamingProtocol=RTSP_RTP_UDP,RTSP_RTP_TCP",
     {Int(kStreamingProtocolAt, 768)}},
    {"flags_long_blank_padding",
     "VideoCodec=" + std::string(20, ' ') + "JPEG" + std::string(20, ' '),
     {Int(kVideoCodecAt, 1)}},
    {"flags_token_of_19_matches_nothing",
     "VideoCodec=" + Letters(19) + ",JPEG",
     {Int(kVideoCodecAt, 1)}},
    {"flags_tab_inside_token", "VideoCodec=JP\tEG,MP4V", {Int(kVideoCodecAt, 4)}},
    {"flags_tabs_around_names", "VideoCodec=JPEG\t,\tMP4V", {Int(kVideoCodecAt, 5)}},
    {"flags_name_prefix_no_match", "VideoCodec=JPE,MP4\nStreamingProtocol=RTSP_RTP,RTP", {}},
    {"text", "HostName=gate", {{kHostNameAt, Padded("gate", 32)}}},
    {"text_cut_at_32_keeps_33rd_byte", "HostName=" + Letters(40), {{kHostNameAt, Letters(32)}}},
    {"text_empty_clears_32_bytes", "HostName=", {{kHostNameAt, std::string(32, '\0')}}},
    {"text_inner_blanks_stay", "HostName=a \t b", {{kHostNameAt, Padded("a \t b", 32)}}},
    {"text_later_line_overwrites",
     "HostName=longer-name\nHostName=x",
     {{kHostNameAt, Padded("x", 32)}}},
    {"text_double_byte_cut_after_first_byte",
     "HostName=" + Letters(31) + "\x82\xa0",
     {{kHostNameAt, Letters(31) + "\x82"}}},
    {"location", "Location2=Hall", {{LocationAt(2), Padded("Hall", 32)}}},
    {"location_15", "LocationF=Roof", {{LocationAt(15), Padded("Roof", 32)}}},
    {"preset_fills_slot_without_nul", "Preset3-9=" + Letters(32), {{PresetAt(3, 9), Letters(32)}}},
    {"preset_short", "Preset1-3=Door", {{PresetAt(1, 3), Padded("Door", 32)}}},
    {"access_name_cut_at_256",
     "RTSPAccessName=" + Letters(260),
     {{kRTSPAccessNameAt, Letters(256)}}},
    {"access_name_first_equals_splits",
     "RTSPAccessName=live.sdp?a=b",
     {{kRTSPAccessNameAt, Padded("live.sdp?a=b", 256)}}},
};
INSTANTIATE_TEST_SUITE_P(Store, RecordCaseTest, ::testing::ValuesIn(kStoreCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Keys by match kind and channel count.
const RecordCase kKeyCases[] = {
    // Two channels: a hex digit of 0 to F, not checked against the count.
    {"two_channels_location_f", "LocationF=x", {{LocationAt(15), Padded("x", 32)}}, "Model=QN52"},
    {"two_channels_location_2", "Location2=x", {{LocationAt(2), Padded("x", 32)}}, "Model=QN52"},
    {"two_channels_lower_hex", "Locationa=x", {{LocationAt(10), Padded("x", 32)}}, "Model=QN52"},
    {"two_channels_not_hex", "Locationg=x", {}, "Model=QN52"},
    {"two_channels_bare_name", "Location=x", {}, "Model=QN52"},
    {"two_channels_two_digits", "Location12=x", {}, "Model=QN52"},
    {"four_channels_channel_9", "Location9=x", {{LocationAt(9), Padded("x", 32)}}},
    {"four_channels_preset", "PresetF-9=x", {{PresetAt(15, 9), Padded("x", 32)}}},
    {"four_channels_preset_needs_channel", "Preset3=x", {}},
    {"four_channels_preset_two_digits", "Preset1-12=x", {}},
    {"four_channels_preset_hex_preset", "Preset1-A=x", {}},
    {"four_channels_preset_no_dash", "Preset1_3=x", {}},
    {"four_channels_preset_not_hex", "PresetG-1=x", {}},
    {"four_channels_ptz_bare", "PTZEnabled=1", {}},
    // One channel: the bare name, and presets of one decimal digit.
    {"one_channel_location",
     "Location=Hall",
     {{LocationAt(0), Padded("Hall", 32)}},
     "Model=KD5063-1K"},
    {"one_channel_location_digit", "Location0=Hall", {}, "Model=KD5063-1K"},
    {"one_channel_ptz", "PTZEnabled=1", {Int(PTZEnabledAt(0), 1)}, "Model=KD5063-1K"},
    {"one_channel_preset_9", "Preset9=x", {{PresetAt(0, 9), Padded("x", 32)}}, "Model=KD5063-1K"},
    {"one_channel_preset_10", "Preset10=x", {}, "Model=KD5063-1K"},
    {"one_channel_preset_hex", "PresetA=x", {}, "Model=KD5063-1K"},
    {"one_channel_preset_channel_form", "Preset1-3=Door", {}, "Model=KD5063-1K"},
    // No channels: per-channel keys are never taken, the others are.
    {"no_channels",
     "Location=x\nLocation0=x\nPTZEnabled=1\nPTZEnabled0=1\nPreset0=x\nPreset0-0=x\nHostName=h",
     {{kHostNameAt, Padded("h", 32)}},
     "Model=KD4066"},
    {"no_model_line",
     "Location=x\nPreset0=x\nCameraNumber=2",
     {Int(kCameraNumberAt, 2)},
     "Foo=bar"},
    // Exact keys, blanks and case.
    {"exact_needs_whole_name", "HostNames=x\nEventX=1\nCameraNumber0=4", {}},
    {"key_case_matters", "hostname=x\nHOSTNAME=x", {}},
    {"key_and_value_trimmed", " HostName  =  a b  ", {{kHostNameAt, Padded("a b", 32)}}},
    {"tabs_trimmed", "\tCameraNumber\t=\t4\t", {Int(kCameraNumberAt, 4)}},
    {"blanks_only_value_skipped", "Event= \nCameraNumber=\t", {}},
    {"empty_value_taken", "Event=", {Int(kEventAt, 0)}},
    {"blank_inside_key", "Host Name=x", {}},
    {"model_not_a_key_of_second_pass", "Model=QN5463", {}},
};
INSTANTIATE_TEST_SUITE_P(Keys, RecordCaseTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Every set of distinct names gives the sum of their bits, the same with
// the OR that keeps a repeated name from claiming another bit.
template <size_t N>
void ExpectEverySubsetGivesItsSum(const char* key, const std::array<FlagName, N>& table,
                                  size_t offset) {
    for (uint32_t subset = 0; subset < (1u << N); ++subset) {
        std::string list;
        int32_t sum = 0;
        for (size_t i = 0; i < N; ++i) {
            // Walk the table backwards so that list order differs from row order.
            const size_t row = N - 1 - i;
            if ((subset & (1u << row)) == 0) continue;
            if (!list.empty()) list += ",";
            list += table[row].Name;
            sum += table[row].Bit;
        }
        const SysInfo r = Parse(std::string(key) + "=" + list);
        int32_t got;
        std::memcpy(&got, Bytes(r) + offset, 4);
        ASSERT_EQ(got, sum) << key << "=" << list;
    }
}

TEST(ParseSysInfo, DistinctFlagNamesGiveTheSumOfTheirBits) {
    ExpectEverySubsetGivesItsSum("VideoCodec", VideoCodecTable, kVideoCodecAt);
    ExpectEverySubsetGivesItsSum("AudioCodec", AudioCodecTable, kAudioCodecAt);
    ExpectEverySubsetGivesItsSum("StreamingProtocol", StreamingProtocolTable, kStreamingProtocolAt);
}

// Model lines: the field the model pass leaves. The channel count they give
// shows in which per-channel key is taken; scanner_test checks it directly.
struct ModelCase {
    const char* name;
    std::string text;
    std::string model;  // the 41 bytes of Model, or empty for "left as the host had it"
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

class ModelCaseTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelCaseTest, LeavesModel) {
    const ModelCase& c = GetParam();
    const SysInfo r = Parse(c.text);
    const std::string model(reinterpret_cast<const char*>(r.Model), sizeof r.Model);
    const std::string expected =
        c.model.empty() ? std::string(sizeof r.Model, static_cast<char>(kHostByte)) : c.model;
    EXPECT_EQ(expected, model);
}

const ModelCase kModelCases[] = {
    {"plain", "Model=QN5463", Padded("QN5463", 41)},
    {"empty_value", "Model=", Padded("", 41)},
    {"blank_value_skipped", "Model= ", ""},
    {"blanks_around", "Model = QN5063-4K-R2 ", Padded("QN5463-R2", 41)},
    {"long_prefix_alone", "Model=KD5063-1T", Padded("QN8167", 41)},
    {"long_prefix_tail_cut_at_34", "Model=KD5063-1T" + Letters(40),
     Padded("QN8167" + Letters(34), 41)},
    {"forty_characters", "Model=" + Letters(40), Padded(Letters(40), 41)},
    {"forty_one_characters_ignored", "Model=" + Letters(41), ""},
    {"last_line_decides", "Model=KD5063-1K-EXTRA\nModel=QN8163", Padded("QN8163", 41)},
    {"prefix_replaces_whole_field", "Model=QN8163-LONGNAME\nModel=KD5063-1K-X",
     Padded("QN8163-X", 41)},
    {"too_long_keeps_earlier", "Model=KD4066\nModel=" + Letters(41), Padded("KD4066", 41)},
    {"case_sensitive_key", "model=QN5463\nMODEL=QN5463", ""},
    {"after_other_lines", "HostName=x\r\nModel=QN5463\r\n", Padded("QN5463", 41)},
};
INSTANTIATE_TEST_SUITE_P(Model, ModelCaseTest, ::testing::ValuesIn(kModelCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A four-channel server's text with CR LF endings: blanks around a key and
// a value, per-channel and preset keys that four channels accept or refuse,
// a longer word that begins with a key, and a value of blanks alone.
const char* const kFourChannelLines[] = {
    "Model = QN5063-4K-R2", "HostName= gate-east ",
    "Location0=Lobby",      "Location=Hall",
    "PTZEnabled2=1",        "Preset1-3=Door",
    "Preset3=Gate",         "CameraNumber=\t4",
    "HostNames=x",          "Event= ",
};

std::string Joined(const char* const* lines, size_t count, const std::string& terminator,
                   bool trailing = true) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += lines[i];
        if (trailing || i + 1 < count) text += terminator;
    }
    return text;
}

SysInfo FourChannelExpected() {
    SysInfo r = Defaults();
    std::memcpy(r.Model, Padded("QN5463-R2", 41).data(), 41);
    std::memcpy(r.HostName, Padded("gate-east", 32).data(), 32);
    std::memcpy(r.Location[0], Padded("Lobby", 32).data(), 32);
    r.PTZEnabled[2] = 1;
    std::memcpy(r.Preset[1][3], Padded("Door", 32).data(), 32);
    r.CameraNumber = 4;
    return r;
}

TEST(ParseSysInfo, FourChannelExample) {
    EXPECT_TRUE(SameRecord(FourChannelExpected(),
                           Parse(Joined(kFourChannelLines, std::size(kFourChannelLines), "\r\n"))));
}

TEST(ParseSysInfo, LineEndingsGiveIdenticalRecords) {
    const size_t n = std::size(kFourChannelLines);
    const SysInfo expected = FourChannelExpected();
    for (const char* terminator : {"\n", "\r\n", "\r", "\n\r", "\r\r\n\n"}) {
        for (const bool trailing : {true, false}) {
            SCOPED_TRACE(::testing::PrintToString(std::string(terminator)) +
                         (trailing ? " after every line" : " between lines"));
            EXPECT_TRUE(
                SameRecord(expected, Parse(Joined(kFourChannelLines, n, terminator, trailing))));
        }
    }
}

TEST(ParseSysInfo, SingleChannelExampleWithModelLast) {
    const std::string text =
        "HostName=yard-cam\nLocation=Hall\nLocation0=Hall\nPreset5=Window\nPreset1-3=Door\n"
        "Model=KD5063-1K\n";
    SysInfo expected = Defaults();
    std::memcpy(expected.Model, Padded("QN8163", 41).data(), 41);
    std::memcpy(expected.HostName, Padded("yard-cam", 32).data(), 32);
    std::memcpy(expected.Location[0], Padded("Hall", 32).data(), 32);
    std::memcpy(expected.Preset[0][5], Padded("Window", 32).data(), 32);
    EXPECT_TRUE(SameRecord(expected, Parse(text)));
}

// A line of exactly 298 characters is used; 299 or more are skipped whole,
// in both passes, and the line after is read as usual.
TEST(ParseSysInfo, LineLengthLimit) {
    const std::string key = "RTSPAccessName=";
    const std::string used = key + Letters(298 - key.size());
    const std::string too_long = key + Letters(299 - key.size());
    ASSERT_EQ(used.size(), 298u);

    SysInfo expected = Defaults();
    std::memcpy(expected.RTSPAccessName, Letters(256).data(), 256);
    EXPECT_TRUE(SameRecord(expected, Parse(used)));
    EXPECT_TRUE(SameRecord(expected, Parse(used + "\r\n")));

    SysInfo next = Defaults();
    std::memcpy(next.HostName, Padded("next", 32).data(), 32);
    EXPECT_TRUE(SameRecord(Defaults(), Parse(too_long)));
    EXPECT_TRUE(SameRecord(next, Parse(too_long + "\nHostName=next")));
    EXPECT_TRUE(SameRecord(next, Parse(too_long + "\r\nHostName=next")));
    // What stands beyond the 299th character is dropped with the line, not
    // read as a line of its own.
    EXPECT_TRUE(SameRecord(next, Parse(Letters(299) + "HostName=bad\nHostName=next")));
    EXPECT_TRUE(SameRecord(next, Parse(std::string(1 << 20, 'x') + "\nHostName=next")));

    // The same limit in the model pass: a 299-character model line is
    // skipped, so Model is not written and, without channels, Location0 is
    // not taken; at 298 characters it counts.
    const std::string model = "Model=QN5063-4K-";
    const std::string model298 = model + Letters(298 - model.size());
    const std::string model299 = model + Letters(299 - model.size());
    EXPECT_TRUE(SameRecord(Defaults(), Parse(model299 + "\nLocation0=x")));
    SysInfo four = Defaults();
    std::memcpy(four.Model, ("QN5463-" + Letters(33)).data(), 40);
    four.Model[40] = '\0';
    std::memcpy(four.Location[0], Padded("x", 32).data(), 32);
    EXPECT_TRUE(SameRecord(four, Parse(model298 + "\nLocation0=x")));
}

// The model decides the channel count for lines above it too: the pass that
// reads the model ends before the one that matches keys begins.
TEST(ParseSysInfo, ModelGovernsEarlierLines) {
    SysInfo expected = Defaults();
    std::memcpy(expected.Model, Padded("QN5463", 41).data(), 41);
    std::memcpy(expected.Location[3], Padded("Gate", 32).data(), 32);
    EXPECT_TRUE(SameRecord(expected, Parse("Location=Hall\nLocation3=Gate\nModel=QN5463")));
}

// A Model line of more than 40 characters leaves the Model that the record
// held, the caller's as well as an earlier line's, and the channel count is
// read from that Model, as the header says.
TEST(ParseSysInfo, RefusedModelLineCountsTheHeldModel) {
    const std::string text = "Model=" + Letters(41) + "\nLocation2=Two\nLocation=Bare";
    for (const auto& [held, channels] : {std::pair{"QN5463", 4}, std::pair{"KD4066", 0},
                                         std::pair{"QN8163", 1}, std::pair{"QNxc63", 12}}) {
        SCOPED_TRACE(held);
        SysInfo r = FilledRecord();
        std::memcpy(r.Model, Padded(held, 41).data(), 41);
        ASSERT_EQ(Kestrova_ParseSysInfo(text.c_str(), &r), KESTROVA_STATUS_OK);
        SysInfo expected = Defaults();
        std::memcpy(expected.Model, Padded(held, 41).data(), 41);
        if (channels >= 2) std::memcpy(expected.Location[2], Padded("Two", 32).data(), 32);
        if (channels == 1) std::memcpy(expected.Location[0], Padded("Bare", 32).data(), 32);
        EXPECT_TRUE(SameRecord(expected, r));
    }
}

}  // namespace
}  // namespace kestrova::testing
