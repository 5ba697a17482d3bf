// SPDX-License-Identifier: MIT
// The scanner reads line ends and equals signs 64 bytes at a time, passes
// over runs of empty lines at once, looks for the model key sixteen and
// sixty-four bytes at a time, and finds commas eight bytes at a time. Each
// of these has edges: a block boundary, the last partial block, the end of
// the text. The explaining scan hears of every line and so reads every
// empty line one by one; the export's record must be the same, byte for
// byte, with every edge moved across every position that matters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "flag_list.hpp"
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

// A line as a plain search of the text finds it: it runs to the next CR
// or LF, or to the text's end, and its equals sign is the first before
// that end.
struct PlainLine {
    size_t offset;
    size_t length;
    size_t equals;
};

std::vector<PlainLine> PlainLines(const std::string& text) {
    std::vector<PlainLine> lines;
    for (size_t pos = 0; pos < text.size();) {
        const size_t stop = std::min(text.find_first_of("\r\n", pos), text.size());
        const size_t equals = text.find('=', pos);
        lines.push_back({pos, stop - pos, equals < stop ? equals - pos : SysInfoLine::kNoEquals});
        pos = stop == text.size() ? stop : stop + 1;
    }
    return lines;
}

// Every line that the cursor reads, with the line before and the line
// after it.
void ExpectLinesAsPlainlyFound(const std::string& text) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::vector<PlainLine> plain = PlainLines(text);
    SysInfoLineCursor cursor(text.c_str(), text.c_str() + text.size());
    size_t n = 0;
    for (; !cursor.AtEnd() && n < plain.size(); ++n) {
        SysInfoLine line;
        EXPECT_EQ(ReadSysInfoLine(cursor, line), LineSkip::None) << n;
        EXPECT_EQ(line.offset, plain[n].offset) << n;
        EXPECT_EQ(line.text.data(), text.c_str() + plain[n].offset) << n;
        EXPECT_EQ(line.text.size(), plain[n].length) << n;
        EXPECT_EQ(line.equals, plain[n].equals) << n;
    }
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(n, plain.size());
}

// The line's end and its first equals sign come from the marks of each
// 64-byte block it touches: lines of every length from none to more than
// two blocks, starting at every place of the first block, with the equals
// sign missing, at either end, on both sides of each block boundary, or
// (for one start) at every place; a second equals sign after the first,
// and one on the next line.
TEST(ScannerFastPaths, EveryLineAsAPlainSearchFindsIt) {
    for (size_t lead = 0; lead < 70; ++lead) {
        for (size_t length = 0; length <= 140; ++length) {
            std::vector<size_t> places = {SysInfoLine::kNoEquals, 0, length - 1};
            const size_t start = lead + 1;  // of the line, after the lead line's LF
            for (const size_t boundary : {64, 128, 192}) {
                for (size_t at = boundary - 1; at <= boundary; ++at) {
                    if (at >= start) places.push_back(at - start);
                }
            }
            if (lead == 5) {
                for (size_t at = 0; at < length; ++at) places.push_back(at);
            }
            for (const size_t equals : places) {
                if (equals != SysInfoLine::kNoEquals && equals >= length) continue;
                std::string line(length, 'v');
                if (equals != SysInfoLine::kNoEquals) {
                    line[equals] = '=';
                    if (equals + 2 < length) line[length - 1] = '=';
                }
                const std::string text = std::string(lead, 'x') + "\n" + line;
                for (const char* after : {"", "\n", "\r\nX=1", "\rEvent=7\n"}) {
                    ExpectLinesAsPlainlyFound(text + after);
                }
            }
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

// A model line at the very start of the text is found whatever stands
// before the text in the host's buffer: here blanks behind a letter, which
// would make it a line's middle if the search for its blanks went back past
// the text's first byte.
TEST(ScannerFastPaths, TheModelLineAtTheTextsStartLooksNoFurtherBack) {
    const std::string before = "X \t ";
    for (const std::string lead : {"", " ", "\t  "}) {
        const std::string buffer = before + lead + "Model=QN5463\nLocation3=x";
        SysInfo r{};
        ASSERT_EQ(Kestrova_ParseSysInfo(buffer.c_str() + before.size(), &r), KESTROVA_STATUS_OK);
        EXPECT_EQ(std::string(r.Model), "QN5463") << '"' << lead << '"';
        EXPECT_EQ(std::string(r.Location[3]), "x") << '"' << lead << '"';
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

// A flag list read plainly: split at every comma, blanks trimmed, each
// non-empty token compared with every name of the table as a string.
struct PlainFlags {
    int32_t bits = 0;
    uint16_t matched = 0;
    uint16_t unknown = 0;
};

PlainFlags ReadFlagsPlainly(const std::string& value, const FlagName* names, size_t count) {
    PlainFlags r;
    size_t begin = 0;
    for (;;) {
        const size_t comma = value.find(',', begin);
        std::string token = value.substr(begin, comma == std::string::npos ? comma : comma - begin);
        while (!token.empty() && (token.front() == ' ' || token.front() == '\t')) token.erase(0, 1);
        while (!token.empty() && (token.back() == ' ' || token.back() == '\t')) token.pop_back();
        if (!token.empty()) {
            bool known = false;
            for (size_t row = 0; row < count; ++row) {
                if (token == names[row].Name) {
                    r.bits |= names[row].Bit;
                    known = true;
                }
            }
            ++(known ? r.matched : r.unknown);
        }
        if (comma == std::string::npos) return r;
        begin = comma + 1;
    }
}

// Names at the packing's edges, which the library's own tables do not
// reach: the longest a table may hold and one character shorter, one word
// and a byte, one word, a single character and a four-character name.
constexpr std::array<FlagName, 6> kEdgeNames = {{{"ABCDEFGHIJKLMNOP", 1},
                                                 {"ABCDEFGHIJKLMNO", 2},
                                                 {"QRSTUVWXY", 4},
                                                 {"QRSTUVWX", 8},
                                                 {"Z", 16},
                                                 {"ZZZZ", 32}}};
static_assert(kEdgeNames[0].Name[kMaxFlagTokenLength - 1] == 'P', "the longest name");
constexpr PackedFlagTable kEdgeFlags = PackFlagTable(kEdgeNames);

// The value's commas are found 64 and 16 bytes at a time, its last bytes
// and short values one token at a time: every comma at every place of a
// block, tokens that cross blocks, empty ones, blanks at both ends, names
// cut short or run on and tokens longer than any name, each value read
// from a copy of its own length so that a read past its end is caught by
// the sanitizers.
TEST(ScannerFastPaths, FlagListAgreesWithThePlainReading) {
    struct Table {
        const FlagName* names;
        size_t count;
        const PackedFlagTable* packed;
    };
    const Table tables[] = {
        {VideoCodecTable.data(), VideoCodecTable.size(), &kVideoFlags},
        {AudioCodecTable.data(), AudioCodecTable.size(), &kAudioFlags},
        {StreamingProtocolTable.data(), StreamingProtocolTable.size(), &kStreamingFlags},
        {kEdgeNames.data(), kEdgeNames.size(), &kEdgeFlags},
    };
    std::mt19937 random(18);
    for (const Table& t : tables) {
        std::vector<std::string> pieces = {"", " ", "\t", "  ", "x", "ABCDEFGHIJKLMNOPQRS"};
        for (size_t row = 0; row < t.count; ++row) {
            const std::string name = t.names[row].Name;
            pieces.push_back(name);
            pieces.push_back(" " + name + "\t");
            pieces.push_back(name.substr(1));
            pieces.push_back(name + name.substr(0, 1));
        }
        std::vector<std::string> values;
        // A comma after a lead of every length up to past two blocks, then
        // names behind it.
        for (size_t lead = 0; lead < 150; ++lead) {
            std::string v(lead, lead % 3 == 0 ? ' ' : 'y');
            for (size_t row = 0; row < t.count; ++row) v += std::string(",") + t.names[row].Name;
            values.push_back(v);
            values.push_back(std::string(lead, ',') + t.names[lead % t.count].Name);
        }
        // Random lists of pieces, up to 300 bytes.
        for (int n = 0; n < 3000; ++n) {
            std::string v;
            const size_t target = random() % 300;
            while (v.size() < target) {
                v += pieces[random() % pieces.size()];
                if (random() % 8 != 0) v += ',';
            }
            values.push_back(v);
        }
        for (const std::string& v : values) {
            const std::vector<char> copy(v.begin(), v.end());
            for (const int32_t before : {0, 0x40000000}) {
                int32_t bits = before;
                const FlagListReport got =
                    ParseFlagList(std::string_view(copy.data(), copy.size()), &bits, *t.packed);
                const PlainFlags want = ReadFlagsPlainly(v, t.names, t.count);
                ASSERT_EQ(bits, before | want.bits) << v;
                ASSERT_EQ(got.names_matched, want.matched) << v;
                ASSERT_EQ(got.names_unknown, want.unknown) << v;
            }
        }
    }
}

}  // namespace
}  // namespace kestrova::testing
