// SPDX-License-Identifier: MIT
// The lookups use no heap memory: with glibc and no sanitizer the C
// allocator is replaced by counting functions (sysinfo_alloc_hooks.c), which
// also see operator new, since the C++ runtime's takes its memory from
// malloc. That the counter sees the library's heap at all is shown by the
// one export that allocates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "kestrova.h"
#include "model_tables.hpp"

namespace kestrova {
namespace {

using testing::AllocationsDuring;

TEST(LookupAllocations, CounterSeesTheListExport) {
#if KESTROVA_COUNT_MALLOC
    char** list = nullptr;
    int32_t count = 0;
    // The array and one block for each name.
    EXPECT_EQ(AllocationsDuring([&] { Kestrova_EnumerateSupportingMode(&list, &count); }),
              1 + KESTROVA_FRIENDLY_NAME_COUNT);
    EXPECT_EQ(AllocationsDuring([&] { Kestrova_FreeFriendlyNameList(&list); }), 0);
#else
    GTEST_SKIP() << "the C allocator is counted only with glibc and no sanitizer";
#endif
}

TEST(LookupAllocations, LookupsAllocateNothing) {
#if KESTROVA_COUNT_MALLOC
    // Every friendly name, alone and as an identification string; every
    // long prefix; texts that are not supported.
    std::vector<std::string> ids;
    for (const FriendlyNameRow& r : FriendlyNameTable) {
        ids.emplace_back(r.FriendlyName);
        ids.push_back(std::string(r.FriendlyName) + "-ABCDEFGHIJ");
    }
    for (const ModelPrefix& m : ModelPrefixTable)
        ids.push_back(std::string(m.LongPrefix) + "-MOVA");
    ids.emplace_back("");
    ids.emplace_back("XX9999-ABCDEFGHIJ");

    EXPECT_EQ(AllocationsDuring([&] {
                  for (const std::string& id : ids) {
                      char name[KESTROVA_FRIENDLY_NAME_SIZE];
                      ServerParam param;
                      Kestrova_GetMappingFriendlyName(id.c_str(), name);
                      Kestrova_GetParamForServer(id.c_str(), &param);
                      Kestrova_GetParamForServerByFriendlyName(id.c_str(), &param);
                  }
              }),
              0);
#else
    GTEST_SKIP() << "the C allocator is counted only with glibc and no sanitizer";
#endif
}

}  // namespace
}  // namespace kestrova
