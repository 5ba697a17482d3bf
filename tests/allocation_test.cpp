// The lookups and the parse take no heap memory: every allocation of the
// process is counted while they run. On glibc the C allocation functions
// are replaced by counting ones that hand on to the C library's own; under
// a sanitizer, which owns the heap, its allocation hooks count instead. The
// replaceable operator new counts everywhere. That the counter sees the
// library's heap at all is shown by the one export that allocates.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kestrova.h"
#include "models/tables.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTROVA_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define KESTROVA_TEST_SANITIZED 1
#endif
#endif

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void Count() {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace

#if defined(KESTROVA_TEST_SANITIZED)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
void OnSanitizerMalloc(const volatile void*, size_t) {
    Count();
}
void OnSanitizerFree(const volatile void*) {}
const bool kSeesCAllocations =
    __sanitizer_install_malloc_and_free_hooks(OnSanitizerMalloc, OnSanitizerFree) != 0;
}  // namespace

#elif defined(__GLIBC__)

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) noexcept {
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) noexcept {
    Count();
    return __libc_realloc(block, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
    Count();
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}
void free(void* block) noexcept {
    __libc_free(block);
}
}  // extern "C"

namespace {
constexpr bool kSeesCAllocations = true;
}  // namespace

#else

namespace {
constexpr bool kSeesCAllocations = false;
}  // namespace

#endif

// The C++ allocation functions count where the C ones cannot be seen; where
// they can, operator new is counted through malloc. They are malloc and
// free underneath, which GCC takes for a mismatch where it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
    if (!kSeesCAllocations) Count();
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, size_t) noexcept {
    std::free(block);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace kestrova {
namespace {

// Counts the allocations that body makes. Nothing else runs on this
// thread meanwhile, and the tests start no other.
template <typename Body>
long AllocationsOf(Body body) {
    g_allocations.store(0);
    g_counting.store(true);
    body();
    g_counting.store(false);
    return g_allocations.load();
}

TEST(Allocation, CounterSeesTheLibrarysHeap) {
    if (!kSeesCAllocations) GTEST_SKIP() << "no way to count C allocations on this platform";
    char** list = nullptr;
    int32_t count = 0;
    // The array and one block for each name.
    EXPECT_EQ(AllocationsOf([&] { Kestrova_EnumerateSupportingMode(&list, &count); }),
              1 + KESTROVA_FRIENDLY_NAME_COUNT);
    EXPECT_EQ(AllocationsOf([&] { Kestrova_FreeFriendlyNameList(&list); }), 0);
    // A C++ allocation is counted too.
    EXPECT_EQ(AllocationsOf([] {
                  int* volatile block = new int(1);
                  delete block;
              }),
              1);
}

TEST(Allocation, LookupsAllocateNothing) {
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

    const long allocations = AllocationsOf([&] {
        for (const std::string& id : ids) {
            char name[KESTROVA_FRIENDLY_NAME_SIZE];
            ServerParam param;
            Kestrova_GetMappingFriendlyName(id.c_str(), name);
            Kestrova_GetParamForServer(id.c_str(), &param);
            Kestrova_GetParamForServerByFriendlyName(id.c_str(), &param);
        }
    });
    EXPECT_EQ(allocations, 0);
}

TEST(Allocation, ParseAllocatesNothing) {
    // A device text with every kind of key, a line too long to use, and a
    // long flag list.
    std::string text =
        "Model=RW9F16-HX3\r\nHostName=vs16\r\nCapVersion=0203\r\nRTSPAccessName=live.sdp\r\n"
        "VideoCodec=JPEG,H263,MP4V\r\nStreamingProtocol=RTSP_RTP_UDP, RTSP_RTP_TCP,X\r\n";
    for (const char c : std::string("0123456789ABCDEF")) {
        text += std::string("Location") + c + "=Gate\r\nPTZEnabled" + c + "=1\r\n";
        for (char p = '0'; p <= '9'; ++p) text += std::string("Preset") + c + "-" + p + "=Door\r\n";
    }
    text += "HostName=" + std::string(400, 'x') + "\n";
    text += "StreamingProtocol=" + std::string(280, ',') + "\n";

    auto info = std::make_unique<SysInfo>();
    std::memset(info.get(), 0, sizeof(SysInfo));
    EXPECT_EQ(AllocationsOf([&] { Kestrova_ParseSysInfo(text.c_str(), info.get()); }), 0);
}

}  // namespace
}  // namespace kestrova
