// SPDX-License-Identifier: MIT
// Texts for the explanation library's tests: a few fixed ones that hold
// every outcome, and a generator of random texts of every kind of line.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kestrova::testing {

// The 16-channel text of the benchmarks' kind: a Model line, the device's
// settings and every per-channel key for each channel.
inline std::string SixteenChannelExplainText() {
    // Three head lines, six lines for each of the 16 channels and three closing lines make 102 in
    // all, each ended by CR LF.
    std::string t = "Model=QN5F63\r\nHostName=recorder\r\nCapVersion=0102\r\n";
    const char* hex = "0123456789ABCDEF";
    for (int c = 0; c < 16; ++c) {
        // The key takes the channel as one upper-case hex digit, the value in decimal: channel 10
        // gives LocationA=Camera 10. The std::string in front makes + join text; a bare literal
        // plus a char would move a pointer.
        t += std::string("Location") + hex[c] + "=Camera " + std::to_string(c) + "\r\n";
        t += std::string("PTZEnabled") + hex[c] + "=1\r\n";
        for (int p = 0; p < 4; ++p) {
            t += std::string("Preset") + hex[c] + "-" + std::to_string(p) + "=Preset " +
                 std::to_string(p) + "\r\n";
        }
    }
    t += "VideoCodec=JPEG,MP4V\r\nAudioCodec=G722\r\nStreamingProtocol=RTSP_RTP_UDP\r\n";
    return t;
}

// Texts whose lines, between them, come to every outcome.
inline std::vector<std::string> OutcomeTexts() {
    // The misspelt and lower-case keys belong to the cases and must stay as they are. The text
    // with a NUL inside needs its explicit length, because a string made from the bare literal
    // would end at cut.
    return {
        "Model=KD4066-0001\nCapVerison=2.0\n",
        "\xEF\xBB\xBFModel=KD4066-0001\n",
        "Model=QN8163\nLocation=Hall\nRTSPPort=99999999999\nCapVersion=1.2\nDINumber=x\n"
        "VideoCodec=JPEG;MP4V\nAudioCodec=G722,NOPE\nStreamingProtocol=\nnoequals\n=1\n"
        "HostName=   \nmodel=x\nRTSPPortX=1\nPreset0-1=a\nPTZEnabled0=1\n",
        "Model=QN8463\r\nLocation=a\r\nLocation0=b\r\nPreset1=c\r\nPreset1-2=d\r\nUnknown=1\r\n",
        "HostName=no model\nLocation0=x\n",
        "Model=QN8063\nLocation0=x\nPreset0-0=y\n",
        "Model=KD5063-1T-MOVA\nHostName=" + std::string(300, 'h') + "\n",
        std::string("Model=QN8163\nHostName=cut\0after\n", 33),
        "",
        "\n\r\n",
    };
}

// A random text: lines of every kind, well formed or not, with LF, CR LF
// or CR ends, now and then a byte-order mark in front, a NUL within, bytes
// of a double-byte code page and bytes that are not ASCII.
class RandomTexts {
  public:
    // One seed gives one sequence of texts, so a failing text can be made again. Standard
    // libraries may still differ in the numbers they draw, since each chooses the distribution's
    // algorithm.
    explicit RandomTexts(uint32_t seed) : rng_(seed) {}

    std::string Next() {
        std::string t;
        if (Chance(8)) t += "\xEF\xBB\xBF";
        const int lines = Pick(0, 24);
        // A CR end followed by an empty line with an LF end joins into one CR LF. With zero lines
        // the text is empty or a lone byte-order mark.
        for (int i = 0; i < lines; ++i) {
            t += Line();
            t += End();
        }
        // The empty check keeps Pick from the range 0 to -1. The NUL goes in front of an existing
        // byte, so the last byte stays last; at position 0 it comes before a byte-order mark too.
        if (Chance(8) && !t.empty())
            t.insert(static_cast<size_t>(Pick(0, int(t.size()) - 1)), 1, '\0');
        return t;
    }

  private:
    // True once in so many draws on average: Chance(8) draws 0 to 7 and holds on 0. The argument
    // must be at least 1.
    bool Chance(int in) { return Pick(0, in - 1) == 0; }
    // Both ends can be drawn, and lo must not exceed hi.
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // The list must not be empty. The reference points into it, so callers pass static lists and
    // copy what they get.
    template <class T>
    const T& One(const std::vector<T>& v) {
        return v[static_cast<size_t>(Pick(0, int(v.size()) - 1))];
    }

    std::string End() {
        // Of six equal draws one gives CR LF, one CR and four LF.
        switch (Pick(0, 5)) {
            case 0:
                return "\r\n";
            case 1:
                return "\r";
            default:
                return "\n";
        }
    }

    std::string Channel() {
        // G and a lie outside the sixteen digits that SixteenChannelExplainText uses, so 2 draws
        // in 18 give such a channel.
        static const std::string hex = "0123456789ABCDEFGa";
        return std::string(1, hex[static_cast<size_t>(Pick(0, int(hex.size()) - 1))]);
    }

    std::string Key() {
        static const std::vector<std::string> keys = {"Model",
                                                      "HostName",
                                                      "Location",
                                                      "Preset",
                                                      "RTSPAccessName",
                                                      "PTZEnabled",
                                                      "CapVersion",
                                                      "Event",
                                                      "RTSPPort",
                                                      "CameraNumber",
                                                      "UartNumber",
                                                      "DINumber",
                                                      "DONumber",
                                                      "VideoCodec",
                                                      "AudioCodec",
                                                      "MotionDetectionMethod",
                                                      "StreamingProtocol",
                                                      "CapVerison",
                                                      "hostname",
                                                      "RTSPPortX",
                                                      "Unknown",
                                                      "",
                                                      "  "};
        std::string k = One(keys);
        if (k == "Location" || k == "PTZEnabled" || k == "Preset") {
            if (!Chance(4)) k += Channel();
            // k may already carry a channel, hence the test of its beginning and not of the whole
            // key. Preset can become PresetA-7, or Preset-7 when the channel was left out.
            if (k.rfind("Preset", 0) == 0 && !Chance(3)) k += "-" + std::to_string(Pick(0, 9));
        }
        // Comes last, so the long run of K replaces whatever key was built above.
        if (Chance(30)) k = std::string(static_cast<size_t>(Pick(20, 80)), 'K');
        return k;
    }

    std::string Value() {
        // Drawn without regard to the key, so a Model may get 1.2 and a port a codec list.
        static const std::vector<std::string> values = {"QN8163",
                                                        "QN8463",
                                                        "QN5F63",
                                                        "QN8063",
                                                        "KD5063-1T-MOVA",
                                                        "KD4066-0001",
                                                        "QN",
                                                        "XYZ9999",
                                                        "0",
                                                        "1",
                                                        "42",
                                                        "99999999999",
                                                        "-1",
                                                        "1.2",
                                                        "0102",
                                                        "12345",
                                                        "x1",
                                                        "JPEG,MP4V",
                                                        "JPEG;MP4V",
                                                        "G722,NOPE",
                                                        "jpeg",
                                                        "",
                                                        "   ",
                                                        "Hall 1",
                                                        "RTSP_RTP_UDP,RTP_MCAST",
                                                        "\x81\x40\x82\xA0",
                                                        "\xE3\x81\x82",
                                                        "caf\xC3\xA9"};
        std::string v = One(values);
        if (Chance(25)) v = std::string(static_cast<size_t>(Pick(30, 300)), 'v');
        return v;
    }

    std::string Line() {
        // One draw in 20 each gives an empty line, a line without an equals sign and a line of 252
        // to 302 bytes; the other 17 build a key and a value.
        switch (Pick(0, 19)) {
            case 0:
                return "";
            case 1:
                return "no equals sign";
            case 2:
                return std::string(static_cast<size_t>(Pick(250, 300)), 'L') + "=1";
            default: {
                // The compiler chooses the order in which the operands of + are evaluated, and
                // each draws from rng_, so the same seed can give other texts under another
                // compiler.
                std::string line = Key() + (Chance(10) ? " = " : "=") + Value();
                if (Chance(20)) line += " \t";
                return line;
            }
        }
    }

    // The only state kept between calls. A draw added or taken away shifts what follows for the
    // same seed.
    std::mt19937 rng_;
};

}  // namespace kestrova::testing
