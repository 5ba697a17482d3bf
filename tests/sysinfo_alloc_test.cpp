// SPDX-License-Identifier: MIT
// A parse uses no heap memory, whatever the text: global operator new is
// replaced by a counting one everywhere, and where the C allocator can be
// replaced too (glibc, no sanitizer) malloc, calloc and realloc count as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "alloc_counter.hpp"
#include "kestrova.h"
#include "replaced_new.hpp"

#if !KESTROVA_COUNT_MALLOC
volatile int kestrova_test_counting = 0;
volatile int kestrova_test_allocations = 0;
#endif

// operator new counts as malloc does (replaced_new.cpp).
namespace kestrova::testing {
void* AllocateBlock(std::size_t size) noexcept {
    if (kestrova_test_counting) kestrova_test_allocations = kestrova_test_allocations + 1;
    return std::malloc(size);
}
void ReleaseBlock(void* p) noexcept {
    std::free(p);
}
}  // namespace kestrova::testing

namespace {

using kestrova::testing::AllocationsDuring;

std::string SixteenChannelText() {
    std::string t = "Model=QN5F63\r\nHostName=recorder\r\nCapVersion=0102\r\n";
    const char* hex = "0123456789ABCDEF";
    for (int c = 0; c < 16; ++c) {
        t += std::string("Location") + hex[c] + "=Room " + std::to_string(c) + "\r\n";
        t += std::string("PTZEnabled") + hex[c] + "=1\r\n";
        for (int p = 0; p < 10; ++p) {
            t += std::string("Preset") + hex[c] + "-" + std::to_string(p) + "=Spot\r\n";
        }
    }
    t += "VideoCodec=JPEG,H263,MP4V,JPEG\r\nStreamingProtocol=RTSP_RTP_UDP, RTSP_RTP_TCP\r\n";
    return t;
}

TEST(ParseAllocations, CountersSeeAllocations) {
    // A volatile pointer keeps the compiler from eliding the pair.
    void* volatile sink = nullptr;
    EXPECT_GT(AllocationsDuring([&] { sink = new char[16]; }), 0);
    delete[] static_cast<char*>(sink);
#if KESTROVA_COUNT_MALLOC
    EXPECT_GT(AllocationsDuring([&] { sink = std::malloc(16); }), 0);
    std::free(sink);
#endif
}

TEST(ParseAllocations, ParseAllocatesNothing) {
#if !KESTROVA_COUNT_MALLOC
    GTEST_LOG_(INFO) << "only operator new is counted on this platform";
#endif
    const std::string texts[] = {
        "",
        SixteenChannelText(),
        std::string(1 << 20, 'x'),
        std::string(1 << 20, '\n'),
        [] {
            std::string t;
            while (t.size() < (1u << 20)) t += "VideoCodec=" + std::string(280, ',') + "JPEG\n";
            return t;
        }(),
    };
    for (const std::string& text : texts) {
        SysInfo record{};
        EXPECT_EQ(AllocationsDuring([&] { Kestrova_ParseSysInfo(text.c_str(), &record); }), 0)
            << text.size() << "-byte text";
    }
}

}  // namespace
