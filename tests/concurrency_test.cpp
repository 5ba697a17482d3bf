// SPDX-License-Identifier: MIT
// The library takes no lock: every export but the path setter may run on
// any number of threads at once, each on its own buffers, and path readers
// may run together once a path is stored. Run under ThreadSanitizer this
// proves there is no shared writable state behind them; in any build it
// checks that each thread gets the single-threaded answers.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kestrova.h"

namespace {

constexpr int kThreads = 12;
constexpr int kRounds = 200;

constexpr const char* kIds[] = {"KD5063-1K0001XY", "QN5463-ABCDEFGHIJ", "KD5063-1TOTHER",
                                "QN8167-MOVA", "QN5463"};
constexpr const char* kNames[] = {"KD4066", "KD81x3-BESK", "QN816X", "RW9168"};
constexpr const char kSysInfo[] =
    "Model = QN5063-4K-R2\r\nHostName= gate-east \r\nLocation0=Lobby\r\nPTZEnabled2=1\r\n"
    "Preset1-3=Door\r\nCapVersion=0102\r\nRTSPPort=554\r\nVideoCodec=JPEG,MP4V\r\n"
    "AudioCodec=GAMR,AAC4\r\nStreamingProtocol=RTSP_RTP_UDP,RTSP_RTP_TCP\r\n";
constexpr char kPath[] = "C:\\Program Files\\Host\\kestrova.dat";

// What one thread computes in one round, compared byte for byte with the
// answers of a single thread.
struct Answers {
    std::array<int32_t, std::size(kIds)> map_status;
    std::array<std::array<char, KESTROVA_FRIENDLY_NAME_SIZE>, std::size(kIds)> mapped;
    std::array<int32_t, std::size(kIds)> param_status;
    std::array<ServerParam, std::size(kIds)> by_id;
    std::array<int32_t, std::size(kNames)> name_status;
    std::array<ServerParam, std::size(kNames)> by_name;
    std::array<char, 20 * KESTROVA_FRIENDLY_NAME_COUNT> list;
    int32_t list_status;
    int32_t count;
    std::array<uint8_t, 4> version;
    SysInfo info;
    int32_t path_status;
    std::array<char, KESTROVA_DATA_FILE_PATH_SIZE> path;
};

// Holds every thread until all have arrived, so that they run the exports
// at the same time. Not std::latch: libstdc++ 12 builds it, where there is
// no futex (Windows), on a condition variable that the last thread to
// arrive signals without taking its mutex, so a waiting thread can miss
// the signal and wait for ever. Under Wine about one start in 2000 hung.
class StartGate {
  public:
    explicit StartGate(int threads) : waiting_(threads) {}

    void ArriveAndWait() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (--waiting_ == 0) {
            open_.notify_all();
            return;
        }
        open_.wait(lock, [this] { return waiting_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable open_;
    int waiting_;
};

bool operator==(const Answers& a, const Answers& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void Compute(Answers& a) {
    std::memset(&a, 0, sizeof a);  // padding too, for the byte-wise comparison
    for (size_t i = 0; i < std::size(kIds); ++i) {
        a.map_status[i] = Kestrova_GetMappingFriendlyName(kIds[i], a.mapped[i].data());
        a.param_status[i] = Kestrova_GetParamForServer(kIds[i], &a.by_id[i]);
    }
    for (size_t i = 0; i < std::size(kNames); ++i) {
        a.name_status[i] = Kestrova_GetParamForServerByFriendlyName(kNames[i], &a.by_name[i]);
    }
    char** list = nullptr;
    a.list_status = Kestrova_EnumerateSupportingMode(&list, &a.count);
    if (a.list_status == KESTROVA_STATUS_OK) {
        for (int32_t i = 0; i < a.count && i < KESTROVA_FRIENDLY_NAME_COUNT; ++i) {
            std::memcpy(a.list.data() + 20 * i, list[i], 20);
        }
        Kestrova_FreeFriendlyNameList(&list);
    }
    Kestrova_GetVersionInfo(&a.version[0], &a.version[1], &a.version[2], &a.version[3]);
    Kestrova_ParseSysInfo(kSysInfo, &a.info);
    a.path_status = Kestrova_GetDataFilePath(a.path.data());
}

TEST(ConcurrencyTest, EveryExportButThePathSetterRunsOnManyThreadsAtOnce) {
    ASSERT_EQ(Kestrova_SetDataFilePath(kPath), KESTROVA_STATUS_OK);
    auto expected = std::make_unique<Answers>();
    Compute(*expected);
    ASSERT_EQ(expected->list_status, KESTROVA_STATUS_OK);
    ASSERT_EQ(expected->path_status, KESTROVA_STATUS_OK);
    ASSERT_STREQ(expected->path.data(), kPath);

    std::atomic<int> mismatches{0};
    StartGate start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            auto mine = std::make_unique<Answers>();
            start.ArriveAndWait();
            for (int round = 0; round < kRounds; ++round) {
                Compute(*mine);
                if (!(*mine == *expected)) mismatches.fetch_add(1);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
