// SPDX-License-Identifier: MIT
// The library's exports side by side with their references, in one binary
// so that every ratio comes from one run on one machine:
//
//   Kestrova_ParseSysInfo/<text>   the parse, bytes per second
//   Ref_Inih/<text>                inih on the same text, storing the same keys
//   Ref_Floor/<text>               the two-pass memchr line scan
//   Kestrova_<lookup>/<case>       the model lookups
//   Ref_RecordCopy/<how>           a 496-byte copy of a ServerParam
//
// The texts: the device texts shipped in bench/data (a single-channel
// camera, a camera with long values and twenty presets, a 16-channel server,
// a 16-channel server that sends every key in every form, flag lists of
// every length), three pathological texts of 1 MiB, and the 16-channel text
// tiled to sizes from 512 bytes to 1 MiB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kestrova.h"
#include "kestrova_explain.h"
#include "references.hpp"
#include "texts.hpp"

namespace kestrova_bench {
namespace {

struct NamedText {
    std::string name;
    std::string text;
};

std::vector<NamedText> MakeTexts() {
    std::vector<NamedText> texts;
    texts.push_back({"camera_1ch", LoadFixture("camera_1ch.txt")});
    texts.push_back({"server_16ch", LoadFixture("server_16ch.txt")});
    texts.push_back({"camera_presets_lf", LoadFixture("camera_presets_lf.txt")});
    texts.push_back({"server_16ch_every_key", LoadFixture("server_16ch_every_key.txt")});
    texts.push_back({"flag_lists_every_length", LoadFixture("flag_lists_every_length.txt")});
    texts.push_back({"one_line_1MiB", MakeOneLine(kPathologicalSize)});
    texts.push_back({"terminators_1MiB", MakeTerminators(kPathologicalSize)});
    texts.push_back({"flag_lists_1MiB", MakeFlagLists(kPathologicalSize)});
    // A copy: the vector grows below, which moves its elements.
    const std::string server = texts[1].text;
    for (size_t size = 512; size <= kPathologicalSize; size *= 2) {
        texts.push_back({"size_" + std::to_string(size), MakeSized(server, size)});
    }
    return texts;
}

// A record the host would hand in: cleared once, then parsed into again
// and again, as a host re-reading a device does.
std::unique_ptr<SysInfo> ClearedRecord() {
    auto info = std::make_unique<SysInfo>();
    std::memset(info.get(), 0, sizeof(SysInfo));
    return info;
}

// Bytes per second, and the text's size for the report.
void SetTextCounters(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
}

void BM_Parse(benchmark::State& state, const std::string* text) {
    auto info = ClearedRecord();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Kestrova_ParseSysInfo(text->c_str(), info.get()));
        benchmark::ClobberMemory();
    }
    SetTextCounters(state, *text);
}

// The explanation of a text as a host gets it: the document written, handed
// over and released. The document's size is a counter of its own.
void BM_Explain(benchmark::State& state, const std::string* text) {
    size_t document = 0;
    for (auto _ : state) {
        char* json = nullptr;
        size_t length = 0;
        if (KestrovaExplain_SysInfo(text->data(), text->size(), &json, &length) !=
            KESTROVA_STATUS_OK) {
            state.SkipWithError("KestrovaExplain_SysInfo failed");
            break;
        }
        benchmark::DoNotOptimize(json);
        document = length;
        KestrovaExplain_Free(json);
    }
    SetTextCounters(state, *text);
    state.counters["document_bytes"] = static_cast<double>(document);
}

void BM_Inih(benchmark::State& state, const std::string* text) {
    auto info = ClearedRecord();
    for (auto _ : state) {
        ParseWithInih(text->c_str(), info.get());
        benchmark::ClobberMemory();
    }
    SetTextCounters(state, *text);
}

void BM_Floor(benchmark::State& state, const std::string* text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(TwoPassLineScan(text->data(), text->size()));
    }
    SetTextCounters(state, *text);
}

// Identification strings: the first and the last friendly-name rows, a
// long prefix, and a device no table knows. All have 14 characters or
// more, so every mapping first tries the three long prefixes.
struct IdCase {
    const char* name;
    const char* id;
};

constexpr IdCase kIdCases[] = {
    {"first_row", "QN5463-ABCDEFGHIJ"},
    {"last_row", "KD4107-ABCDEFGHIJ"},
    {"prefixed", "KD5063-1T-MOVA"},
    {"unsupported", "XX9999-ABCDEFGHIJ"},
};

void BM_MappingFriendlyName(benchmark::State& state, const char* id) {
    char name[KESTROVA_FRIENDLY_NAME_SIZE];
    for (auto _ : state) {
        benchmark::DoNotOptimize(Kestrova_GetMappingFriendlyName(id, name));
        benchmark::ClobberMemory();
    }
}

void BM_ParamForServer(benchmark::State& state, const char* id) {
    ServerParam param{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Kestrova_GetParamForServer(id, &param));
        benchmark::ClobberMemory();
    }
}

void BM_ParamForServerByFriendlyName(benchmark::State& state, const char* name) {
    ServerParam param{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Kestrova_GetParamForServerByFriendlyName(name, &param));
        benchmark::ClobberMemory();
    }
}

void BM_EnumerateAndFree(benchmark::State& state) {
    for (auto _ : state) {
        char** list = nullptr;
        int32_t count = 0;
        benchmark::DoNotOptimize(Kestrova_EnumerateSupportingMode(&list, &count));
        benchmark::DoNotOptimize(Kestrova_FreeFriendlyNameList(&list));
    }
}

// What a lookup would cost if the library handed out a ready record: one
// copy of it into the host's, once as the compiler writes a record
// assignment and once through the C library's memcpy. The faster of the two
// is the yardstick.
void* (*volatile g_library_memcpy)(void*, const void*, size_t) = std::memcpy;

ServerParam LastRowRecord() {
    ServerParam record{};
    Kestrova_GetParamForServer("KD4107-ABCDEFGHIJ", &record);
    return record;
}

void BM_RecordAssignment(benchmark::State& state) {
    ServerParam source = LastRowRecord();
    ServerParam target{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(&source);
        target = source;
        benchmark::DoNotOptimize(&target);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sizeof target));
}

void BM_RecordMemcpy(benchmark::State& state) {
    ServerParam source = LastRowRecord();
    ServerParam target{};
    for (auto _ : state) {
        g_library_memcpy(&target, &source, sizeof target);
        benchmark::DoNotOptimize(&target);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sizeof target));
}

}  // namespace
}  // namespace kestrova_bench

int main(int argc, char** argv) {
    using namespace kestrova_bench;
    static_assert(sizeof(ServerParam) == 496);

    static const std::vector<NamedText> texts = MakeTexts();
    for (const NamedText& t : texts) {
        benchmark::RegisterBenchmark(("Kestrova_ParseSysInfo/" + t.name).c_str(), BM_Parse,
                                     &t.text);
        benchmark::RegisterBenchmark(("Ref_Inih/" + t.name).c_str(), BM_Inih, &t.text);
        // The explanation beside the parse, on the device texts (the
        // texts of a mebibyte and the series of sizes are the parser's
        // measures, not devices').
        if (t.name.find("MiB") == std::string::npos && t.name.rfind("size_", 0) != 0) {
            benchmark::RegisterBenchmark(("KestrovaExplain_SysInfo/" + t.name).c_str(), BM_Explain,
                                         &t.text);
        }
        benchmark::RegisterBenchmark(("Ref_Floor/" + t.name).c_str(), BM_Floor, &t.text);
    }
    for (const IdCase& c : kIdCases) {
        benchmark::RegisterBenchmark(
            (std::string("Kestrova_GetMappingFriendlyName/") + c.name).c_str(),
            BM_MappingFriendlyName, c.id);
        benchmark::RegisterBenchmark((std::string("Kestrova_GetParamForServer/") + c.name).c_str(),
                                     BM_ParamForServer, c.id);
    }
    benchmark::RegisterBenchmark("Kestrova_GetParamForServerByFriendlyName/first_row",
                                 BM_ParamForServerByFriendlyName, "QN5463");
    benchmark::RegisterBenchmark("Kestrova_GetParamForServerByFriendlyName/last_row",
                                 BM_ParamForServerByFriendlyName, "KD4107");
    benchmark::RegisterBenchmark("Kestrova_EnumerateSupportingMode+Free", BM_EnumerateAndFree);
    benchmark::RegisterBenchmark("Ref_RecordCopy/assignment", BM_RecordAssignment);
    benchmark::RegisterBenchmark("Ref_RecordCopy/memcpy", BM_RecordMemcpy);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
