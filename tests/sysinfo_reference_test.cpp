// SPDX-License-Identifier: MIT
// The parser against the plain parser oracle (oracles/sysinfo_parser.hpp),
// on texts made from a grammar of realistic and hostile lines: every byte of
// the record must agree, under the byte-wise rules and under a double-byte
// code page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "kestrova.h"
#include "oracles/sysinfo_parser.hpp"
#include "scan_sysinfo.hpp"
#include "text_helpers.hpp"

namespace kestrova {
namespace {

// One generator feeds the functions that build the texts and the bytes that fill the records, so
// each draw moves everything after it. An extra or missing draw anywhere, even in a helper, gives
// different texts for the same seed from that point on.
std::mt19937_64 rng;
size_t R(size_t n) {
    // A size of 0 returns 0 without a division by zero and without advancing the generator.
    // Otherwise the result runs from 0 to n - 1, so a choice among ten cases is R(10).
    return n ? rng() % n : 0;
}
// True for pct of the hundred equally likely values: P(97) holds for 0 to 96 and fails for 97, 98
// and 99.
bool P(int pct) {
    return (int)R(100) < pct;
}

const char* kNames[] = {"Model",
                        "HostName",
                        "Location",
                        "CapVersion",
                        "Event",
                        "RTSPPort",
                        "RTSPAccessName",
                        "Preset",
                        "PTZEnabled",
                        "CameraNumber",
                        "UartNumber",
                        "DINumber",
                        "DONumber",
                        "VideoCodec",
                        "AudioCodec",
                        "MotionDetectionMethod",
                        "StreamingProtocol"};
const char* kFlags[] = {"JPEG",          "H263",          "MP4V",           "G722",
                        "G729",          "GAMR",          "AAC4",           "SG_JPEG_HTTP",
                        "MP_MJPEG_HTTP", "3000_V_HTTP",   "3000_AV_TCP",    "3000_AV_UDP",
                        "6000_AV_HTTP",  "6000_AV_UDP",   "6000_TALK_HTTP", "RTSP_RTP_UDP",
                        "RTSP_RTP_TCP",  "RTSP_RTP_HTTP", "RTSP_RTP_MCAST", "RTP_MCAST",
                        "jpeg",          "MPEG4",         "JPEGX",          ""};

std::string Blanks() {
    std::string s;
    // The count can be 0 on the second draw too, so about 70 percent of the results are empty: 60
    // percent at once, and a quarter of the other 40.
    size_t n = P(60) ? 0 : R(4);
    for (size_t i = 0; i < n; ++i) s += P(70) ? ' ' : '\t';
    return s;
}
char RandByte() {
    const char pool[] = "0123456789aAfFgG-=,. \t\x80\x81\xfe\xffxyzMZ";
    // Starting from 1 leaves NUL out, but CR and LF can still come out here; RandStr replaces
    // them.
    if (P(10)) return (char)(1 + R(255));
    // The array's size includes the literal's terminating NUL, which the subtraction keeps out of
    // the draw.
    return pool[R(sizeof pool - 1)];
}
std::string RandStr(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        char c = RandByte();
        // A CR or LF would split the line being built, and a NUL would end the text early for
        // parsers that read it as a C string.
        if (c == '\r' || c == '\n' || c == 0) c = 'q';
        s += c;
    }
    return s;
}

// Seven draws in ten start from a full key name and vary what follows it. The other three give
// random bytes, a name cut short, or a near miss of "Model".
std::string Key() {
    std::string k;
    switch (R(10)) {
        case 0:
            k = RandStr(R(30));
            break;
        case 9:
            // Blanks before "Model" still leave a usable model line, while other bytes in front,
            // or the missing last letter of "Mode", do not. This key therefore exercises the rule
            // on where the name must stand.
            k = (P(50) ? RandStr(R(3)) : std::string()) + Blanks() + (P(50) ? "Model" : "Mode") +
                (P(30) ? RandStr(R(2)) : std::string());
            break;
        case 1: {
            k = kNames[R(std::size(kNames))];
            // The length runs from 0 to the whole name, so both an empty key and an unchanged name
            // can come out.
            k = k.substr(0, R(k.size() + 1));
            break;
        }
        default: {
            k = kNames[R(std::size(kNames))];
            switch (R(8)) {
                case 0:
                    break;
                case 1:
                    // A channel suffix is one hex digit in either case; g and G lie just past the
                    // last valid letters.
                    k += "0123456789ABCDEFabcdefgG"[R(24)];
                    break;
                case 2:
                    k += "0123456789ABCDEFgf"[R(18)];
                    // Preset keys need the dash, as in "Preset1-3" for channel 1 and preset 3, so
                    // one key in five gets an underscore to be refused.
                    k += P(80) ? '-' : '_';
                    k += "0123456789a"[R(11)];
                    break;
                case 3:
                    k += RandStr(R(4));
                    break;
                case 4:
                    k += "0123456789"[R(10)];
                    k += "0123456789"[R(10)];
                    break;
                case 5:
                    // Flipping bit 0x20 changes the case of an ASCII letter, 'M' (0x4D) to 'm'
                    // (0x6D), and the names in the list begin with capitals.
                    if (P(50)) k[0] = (char)(k[0] ^ 0x20);
                    break;
                case 6:
                    k += ' ';
                    k += '1';
                    break;
                default:
                    k += RandStr(R(20));
                    break;
            }
        }
    }
    return k;
}

std::string Value(const std::string& key) {
    std::string base = key.substr(0, std::min<size_t>(key.size(), 6));
    size_t kind = R(12);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test:
    // "Model" with a suffix qualifies, a key with a blank in front does not.
    if (key.rfind("Model", 0) == 0 && P(70)) {
        const char* pre[] = {"QN5063-4K", "KD5063-1K", "KD5063-1T", "QN5063-4",  "KD4066",
                             "QN5463",    "QN5",       "",          "QN5063-4k", "KD5063-1T\x81"};
        std::string v = pre[R(10)];
        // One tail in four has 30 to 49 bytes. After "QN5063-4K" that makes 39 to 58 characters,
        // around the length at which a model is no longer written.
        size_t tl = R(4) == 0 ? 30 + R(20) : R(12);
        v += RandStr(tl);
        return v;
    }
    switch (kind) {
        case 0:
            return "";
        case 1:
            return std::string(1 + R(3), ' ');
        case 2: {
            std::string v;
            size_t n = 1 + R(12);
            for (size_t i = 0; i < n; ++i) v += (char)('0' + R(10));
            return v;
        }
        case 3:
            return std::to_string(rng() % 100000000000ULL);
        case 4: {
            // The list sits on the edges of the number rules: 2147483647 is the largest 32-bit
            // signed value and the next entry is one more, while the long run of zeros has many
            // digits but is worth 7.
            const char* s[] = {
                "-1",         "+4",         "4a",          "1 2", "0004",
                "2147483647", "2147483648", "99999999999", "1.2", "12345",
                "0102",       "123",        "1",           "12",  "00000000000000000000007"};
            return s[R(15)];
        }
        case 5:
        case 6: {
            std::string v;
            size_t n = R(6);
            for (size_t i = 0; i < n; ++i) {
                if (i) v += Blanks() + "," + Blanks();
                if (P(10))
                    v += RandStr(R(25));
                else
                    v += kFlags[R(std::size(kFlags))];
                // Trailing blanks can stretch a token past sixteen characters although its name is
                // short, so trimming must come before any length limit.
                if (P(10)) v += std::string(R(25), ' ');
            }
            return v;
        }
        case 7:
            return RandStr(R(40)) + (P(30) ? "\tModel=QN5063-4K1" : "");
        case 8:
            return RandStr(250 + R(50));
        case 9:
            // Lengths of 28 to 35 straddle 32, the size at which a HostName value fills its field.
            return RandStr(28 + R(8));
        default:
            return RandStr(R(10));
    }
}

std::string Line() {
    if (P(5)) return "";
    if (P(5)) return RandStr(R(20));
    std::string k = Key();
    std::string l = Blanks() + k + Blanks();
    if (P(97)) l += '=';
    if (P(85)) {
        std::string v = Value(k);
        l += Blanks() + v + Blanks();
    }
    if (P(8)) {
        // pad to around the line limit
        size_t target = 295 + R(8);
        while (l.size() < target) l += P(50) ? 'x' : ' ';
        // Lines that were already longer than the target are cut to it half the time. Targets run
        // from 295 to 302, on both sides of the limit: 298 characters are read, 299 are skipped.
        if (P(50) && l.size() > target) l.resize(target);
    }
    return l;
}

std::string Text() {
    std::string t;
    size_t n = R(25);
    const char* ends[] = {"\n", "\r\n", "\r", "\n\r", "\r\r", "\n\n"};
    for (size_t i = 0; i < n; ++i) {
        t += Line();
        // The last line goes without a line end half the time, so the parsers also meet a line
        // that the end of the text closes.
        if (i + 1 < n || P(50)) t += ends[R(6)];
    }
    return t;
}

std::string Visible(const std::string& text) {
    std::string out;
    // The bytes are taken as unsigned so that 0x80 prints as \x80; a negative char would be
    // widened to a much longer hex number.
    for (const unsigned char c : text) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

constexpr long kTexts = 20000;
// The fill loop below writes whole eight-byte words, so a record of any other size would be
// written past its end.
static_assert(sizeof(SysInfo) % sizeof(uint64_t) == 0);

TEST(SysInfoReference, EveryRecordByteAgreesWithAPlainParser) {
    rng.seed(20261222);
    const CodePage& double_byte_page = oracle::kCodePage932;

    auto expected = std::make_unique<SysInfo>();
    auto actual = std::make_unique<SysInfo>();
    int mismatches = 0;
    // The limit is tested between texts, so a fourth failure can still be reported when both modes
    // fail on the last one.
    for (long i = 0; i < kTexts && mismatches < 3; ++i) {
        const std::string text = Text();
        // The text in a block of exactly its size, so a read past its end is
        // caught by the sanitizer builds.
        auto exact = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(exact.get(), text.c_str(), text.size() + 1);
        for (const bool double_byte : {false, true}) {
            auto* bytes = reinterpret_cast<unsigned char*>(expected.get());
            // Random contents in place of a fixed byte make it very unlikely that a stray write
            // goes unnoticed by storing what was there already. They also vary the model field
            // that the channel count is read from when no model is written.
            for (size_t b = 0; b < sizeof(SysInfo); b += sizeof(uint64_t)) {
                const uint64_t word = rng();
                std::memcpy(bytes + b, &word, sizeof word);
            }
            // The copy has to be made before the oracle runs, because both parsers must start from
            // the same bytes.
            std::memcpy(actual.get(), expected.get(), sizeof(SysInfo));
            oracle::ParsePlainly(double_byte ? double_byte_page : kSingleByteCodePage, exact.get(),
                                 *expected);
            if (double_byte) {
                SilentScan silent;
                ScanSysInfo(double_byte_page, exact.get(), actual.get(), silent);
            } else {
                ASSERT_EQ(Kestrova_ParseSysInfo(exact.get(), actual.get()), KESTROVA_STATUS_OK);
            }
            if (std::memcmp(expected.get(), actual.get(), sizeof(SysInfo)) == 0) continue;
            size_t at = 0;
            // The search needs no bound: the comparison above has already found a difference
            // inside the record.
            while (reinterpret_cast<const unsigned char*>(expected.get())[at] ==
                   reinterpret_cast<const unsigned char*>(actual.get())[at]) {
                ++at;
            }
            ADD_FAILURE() << "records differ from byte " << at << (double_byte ? " (932)" : "")
                          << " for the text \"" << Visible(text) << '"';
            ++mismatches;
        }
    }
}

}  // namespace
}  // namespace kestrova
