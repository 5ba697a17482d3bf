// SPDX-License-Identifier: MIT
#include "texts.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kestrova_bench {
namespace {

// The longest line the parser still reads; longer ones are skipped whole,
// which would make a flag-list text measure the skipping instead.
constexpr size_t kLongestUsableLine = 298;

// One flag-list line: key, '=', then names from the list in turn, as many
// as fit.
void AppendFlagLine(std::string& text, const char* key, const char* const* names, size_t count,
                    size_t& next) {
    std::string line = key;
    line += '=';
    bool first = true;
    for (;;) {
        const std::string name = names[next % count];
        const size_t needed = name.size() + (first ? 0 : 1);
        if (line.size() + needed > kLongestUsableLine) break;
        if (!first) line += ',';
        line += name;
        first = false;
        ++next;
    }
    text += line;
    text += '\n';
}

}  // namespace

std::string LoadFixture(const char* file_name) {
    const std::string path = std::string(KESTROVA_BENCH_DATA_DIR) + "/" + file_name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kestrova_bench: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string MakeOneLine(size_t size) {
    std::string text = "HostName=";
    text.resize(size, 'x');
    return text;
}

std::string MakeTerminators(size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() + 2 <= size) text += "\r\n";
    return text;
}

std::string MakeFlagLists(size_t size) {
    // Blanks around some names and names that no table holds, as firmware
    // of every age writes them.
    static const char* const kVideo[] = {"JPEG", "H263", "MP4V", " H264", "MJPEG ", "MP4V"};
    static const char* const kAudio[] = {"G722", "G729", "GAMR", "AAC4", "G711", " PCM16"};
    static const char* const kStreaming[] = {
        "SG_JPEG_HTTP",  "MP_MJPEG_HTTP",  "3000_V_HTTP",    "3000_AV_TCP",    "3000_AV_UDP",
        "6000_AV_HTTP",  "6000_AV_UDP",    "6000_TALK_HTTP", "RTSP_RTP_UDP",   "RTSP_RTP_TCP",
        "RTSP_RTP_HTTP", "RTSP_RTP_MCAST", "RTP_MCAST",      " RTSP_OVER_TLS", "HTTP_PUSH "};
    std::string text;
    text.reserve(size + kLongestUsableLine);
    size_t video = 0;
    size_t audio = 0;
    size_t streaming = 0;
    std::string block;
    while (text.size() < size) {
        block.clear();
        AppendFlagLine(block, "StreamingProtocol", kStreaming, std::size(kStreaming), streaming);
        AppendFlagLine(block, "VideoCodec", kVideo, std::size(kVideo), video);
        AppendFlagLine(block, "AudioCodec", kAudio, std::size(kAudio), audio);
        if (text.size() + block.size() > size && !text.empty()) break;
        text += block;
    }
    return text;
}

std::string MakeSized(const std::string& pattern, size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() < size) text += pattern;
    if (text.size() > size) {
        const size_t cut = text.find_last_of('\n', size - 1);
        text.resize(cut == std::string::npos ? size : cut + 1);
    }
    return text;
}

}  // namespace kestrova_bench
