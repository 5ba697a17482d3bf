// SPDX-License-Identifier: MIT
// The scanner reads line ends and equals signs 64 bytes at a time, passes
// over runs of empty lines at once, looks for the model key sixteen and
// sixty-four bytes at a time, and finds commas eight bytes at a time. Each
// of these has edges: a block boundary, the last partial block, the end of
// the text. The explaining scan hears of every line and so reads every
// empty line one by one; the export's record must be the same, byte for
// byte, with every edge moved across every position that matters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flag_name_tables.hpp"
#include "kestrova.h"
#include "scan_sysinfo.hpp"
#include "sysinfo_support.hpp"
#include "text_helpers.hpp"

namespace kestrova::testing {
namespace {

// An observer that hears every line and says nothing, so that the scan
// takes the line-by-line road.
struct Listener {
    size_t lines = 0;
    void ModelLine(const SysInfoLine&, const SysInfoPair&, const ModelUpdate&) {}
    void KeysBegin(int32_t) {}
    void LineSkipped(const SysInfoLine&, LineSkip) { ++lines; }
    void KeyNotAccepted(const SysInfoLine&, const SysInfoPair&, const KeyMatch&) { ++lines; }
    void ValueHandled(const SysInfoLine&, const SysInfoPair&, const KeyMatch&, const StoreReport&) {
        ++lines;
    }
};

SysInfo ParseLineByLine(const std::string& text) {
    SysInfo r = FilledRecord();
    Listener listener;
    ScanSysInfo(kSingleByteCodePage, text.c_str(), &r, listener);
    return r;
}

void ExpectBothRoadsAgree(const std::string& text) {
    SCOPED_TRACE(::testing::PrintToString(text.size() > 200 ? text.substr(0, 200) + "..." : text));
    EXPECT_TRUE(SameRecord(ParseLineByLine(text), Parse(text)));
}

std::string SixteenChannelText(const char* eol) {
    std::string t = std::string("Model=RW9F16-HX3") + eol + "HostName=vs16" + eol +
                    "VideoCodec=JPEG, H263 ,MP4V,H264" + eol +
                    "StreamingProtocol=RTSP_RTP_UDP,MP_MJPEG_HTTP,RTP_MCAST" + eol;
    for (const char c : std::string("0123456789ABCDEF")) {
        t += std::string("Location") + c + "=Gate " + c + eol;
        t += std::string("PTZEnabled") + c + "=1" + eol;
        for (char p = '0'; p <= '9'; ++p) {
            t += std::string("Preset") + c + "-" + p + "=Preset of channel " + c + eol;
        }
    }
    return t;
}

TEST(ScannerFastPaths, RealisticTextsWithEveryLineEnding) {
    for (const char* eol : {"\n", "\r\n", "\r", "\n\r", "\r\n\r\n\n"}) {
        ExpectBothRoadsAgree(SixteenChannelText(eol));
        // Without a terminator after the last line.
        std::string text = SixteenChannelText(eol);
        text.resize(text.size() - std::strlen(eol));
        ExpectBothRoadsAgree(text);
    }
}

TEST(ScannerFastPaths, RunsOfEmptyLinesOfEveryLengthAtEveryPlace) {
    for (size_t lead = 0; lead < 70; lead += 3) {
        for (size_t run = 0; run < 140; run += 7) {
            for (const char* end : {"", "\n", "HostName=z"}) {
                std::string text = std::string(lead, 'x') + "\nHostName=a" +
                                   std::string(run / 2, '\n') + std::string(run - run / 2, '\r') +
                                   "Location=b\r\n" + end;
                ExpectBothRoadsAgree("Model=QN8163\n" + text);
            }
        }
    }
}

TEST(ScannerFastPaths, LinesAroundTheLimitAcrossBlockBoundaries) {
    for (size_t lead = 0; lead < 130; lead += 5) {
        for (const size_t length : {297, 298, 299, 300}) {
            // HostName= and a value that brings the line to length.
            const std::string line = "HostName=" + std::string(length - 9, 'v');
            const std::string text = std::string(lead, '=') + "\n" + line + "\nEvent=7";
            const SysInfo r = Parse(text);
            EXPECT_EQ(r.Event, 7);
            EXPECT_EQ(r.HostName[0], length <= 298 ? 'v' : static_cast<char>(kHostByte)) << length;
            ExpectBothRoadsAgree(text);
        }
    }
}

TEST(ScannerFastPaths, TheTextEndsAtEveryPlaceOfItsLastBlock) {
    const std::string body = "Model=QN8163\nEvent=1\nHostName=abcdefgh\n";
    for (size_t pad = 0; pad < 140; ++pad) {
        const std::string text = body + std::string(pad, ' ') + "CameraNumber=42";
        const SysInfo r = Parse(text);
        EXPECT_EQ(r.CameraNumber, 42) << pad;
        ExpectBothRoadsAgree(text);
        ExpectBothRoadsAgree(text + "=");
        ExpectBothRoadsAgree(text.substr(0, text.size() - 1));
    }
}

TEST(ScannerFastPaths, TheModelLineIsFoundAfterAnyNumberOfDecoys) {
    // Capital Ms that begin no model key: inside values, behind other
    // text on the line, and "Mo" pairs that go on differently.
    const std::string decoys[] = {"VideoCodec=MP4V,MJPEG\n", "X=Model=QN5A63\n",
                                  "MotionDetectionMethod=2\n", "Mo\n", "M"};
    for (const std::string& decoy : decoys) {
        std::string before;
        for (size_t count = 0; count < 40; ++count) {
            const std::string text = before + "\n  Model=QN5463\nLocation3=x";
            const SysInfo r = Parse(text);
            EXPECT_EQ(std::string(r.Model), "QN5463") << count << " " << decoy;
            EXPECT_EQ(std::string(r.Location[3]), "x") << count << " " << decoy;
            ExpectBothRoadsAgree(text);
            before += decoy;
        }
    }
}

struct FlagKey {
    const char* key;
    const FlagName* names;
    size_t count;
    int32_t SysInfo::*field;
};

TEST(ScannerFastPaths, FlagListTokensOfEveryLengthAndPlace) {
    // Every name of each flag table, with blanks of every width around it,
    // behind a lead of every length: the comma search and the packing of a
    // token cross their eight- and sixteen-byte steps everywhere.
    const FlagKey keys[] = {
        {"VideoCodec", VideoCodecTable.data(), VideoCodecTable.size(), &SysInfo::VideoCodec},
        {"AudioCodec", AudioCodecTable.data(), AudioCodecTable.size(), &SysInfo::AudioCodec},
        {"StreamingProtocol", StreamingProtocolTable.data(), StreamingProtocolTable.size(),
         &SysInfo::StreamingProtocol},
    };
    for (const FlagKey& k : keys) {
        for (size_t lead = 0; lead < 20; ++lead) {
            for (size_t blanks = 0; blanks < 4; ++blanks) {
                std::string value(lead, ' ');
                value += "X";
                int32_t expected = 0;
                for (size_t row = 0; row < k.count; ++row) {
                    value += ',';
                    value.append(blanks, ' ');
                    value += k.names[row].Name;
                    value.append(blanks, '\t');
                    expected |= k.names[row].Bit;
                }
                const std::string key = std::string(k.key) + "=";
                for (const std::string& text : {key + value, key + value + ",JPEGX,RTP_MCASTX\n"}) {
                    // A line past the limit is skipped whole.
                    const size_t line =
                        text.find('\n') == std::string::npos ? text.size() : text.find('\n');
                    EXPECT_EQ(Parse(text).*k.field, line <= 298 ? expected : 0) << text;
                    ExpectBothRoadsAgree(text);
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestrova::testing
