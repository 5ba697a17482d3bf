// SPDX-License-Identifier: MIT
// Memory running out at every allocation of a call, one at a time: the
// call returns OUT_OF_MEMORY, writes nothing and leaves no block behind.
// Global operator new is replaced by one that can refuse; where the C
// allocator can be replaced too (glibc, no sanitizer), malloc, calloc and
// realloc can refuse as well (failing_alloc_hooks.c), which reaches the
// copy of the document in the C heap and the C++ runtime's own blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "explain_texts.hpp"
#include "failing_alloc.h"
#include "kestrova_explain.h"
#include "replaced_new.hpp"

namespace {

bool armed = false;
long counted = 0;
long fail_at = -1;
long live = 0;

}  // namespace

extern "C" int kestrova_test_refuse(void) {
    if (!armed) return 0;
    return counted++ == fail_at ? 1 : 0;
}

extern "C" void kestrova_test_live(int delta) {
    live += delta;
}

#if !KESTROVA_FAIL_MALLOC
// With malloc itself refusing and counting, operator new, which takes its
// memory from malloc, needs no replacement; otherwise the replacement
// (replaced_new.cpp) refuses and counts.
namespace kestrova::testing {
void* AllocateBlock(std::size_t size) noexcept {
    if (kestrova_test_refuse() != 0) return nullptr;
    void* p = std::malloc(size);
    if (p != nullptr) kestrova_test_live(1);
    return p;
}
void ReleaseBlock(void* p) noexcept {
    if (p != nullptr) kestrova_test_live(-1);
    std::free(p);
}
}  // namespace kestrova::testing
#endif

namespace {

// Runs call with allocation n refused, for n = 0, 1, ... until a run
// refuses none; every run that refused one must fail as memory running
// out, write nothing and leave the blocks live as they were. Gives the
// allocations of the run that succeeded.
template <class Call>
long RefuseEachInTurn(Call call, const char* what) {
    for (long n = 0;; ++n) {
        char sentinel = 0;
        char* json = &sentinel;
        size_t length = 7;
        const long before = live;
        counted = 0;
        fail_at = n;
        armed = true;
        const int status = call(&json, &length);
        armed = false;
        if (counted <= n) {
            // Nothing was refused: the call ran to its end.
            EXPECT_EQ(status, KESTROVA_STATUS_OK) << what;
            EXPECT_NE(json, &sentinel) << what;
            KestrovaExplain_Free(status == KESTROVA_STATUS_OK ? json : nullptr);
            EXPECT_EQ(live, before) << what << ": the document's block is not released";
            return counted;
        }
        EXPECT_EQ(status, KESTROVA_STATUS_OUT_OF_MEMORY) << what << ", allocation " << n;
        EXPECT_EQ(json, &sentinel) << what << ", allocation " << n;
        EXPECT_EQ(length, 7u) << what << ", allocation " << n;
        EXPECT_EQ(live, before) << what << ", allocation " << n << ": blocks leaked";
        if (testing::Test::HasFailure()) return counted;
    }
}

TEST(ExplainAlloc, EveryAllocationOfATextsExplanationMayFail) {
    std::vector<std::string> texts = kestrova::testing::OutcomeTexts();
    texts.push_back(kestrova::testing::SixteenChannelExplainText());
    for (const std::string& text : texts) {
        const long all = RefuseEachInTurn(
            [&](char** json, size_t* length) {
                return KestrovaExplain_SysInfo(text.data(), text.size(), json, length);
            },
            text.substr(0, 24).c_str());
        EXPECT_GT(all, 0);
        if (HasFailure()) return;
    }
}

TEST(ExplainAlloc, EveryAllocationOfAnIdsExplanationMayFail) {
    for (const char* id : {"QN5463-0123", "qn5463-0123", " QN5463-0123", "KD5063-1T-MOVA", "x"}) {
        EXPECT_GT(
            RefuseEachInTurn(
                [&](char** json, size_t* length) { return KestrovaExplain_Id(id, json, length); },
                id),
            0);
        if (HasFailure()) return;
    }
}

}  // namespace
