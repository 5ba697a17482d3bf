// SPDX-License-Identifier: MIT
// Identification string to friendly name to family parameters, and the list
// of friendly names, through the exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kestrova.h"
#include "model_lookups.hpp"
#include "model_tables.hpp"
#include "test_support.hpp"

namespace kestrova {
namespace {

using test::Filled;
using test::SameBytes;
using test::Text;

struct MapCase {
    const char* id;
    const char* mapped;  // nullptr: not supported
};

TEST(MapFriendlyName, AcceptsTheTwoShapesOfIdentificationString) {
    const MapCase cases[] = {
        // Too short for either shape, even when it is a whole friendly name.
        {"QN5463", nullptr},
        {"QN5463ABCD", nullptr},
        // A long prefix counts only from 14 characters on, and no friendly
        // name begins one.
        {"KD5063-1K12", nullptr},
        {"KD5063-1K123", nullptr},
        {"KD5063-1K1234", nullptr},
        // Long prefix: the short model code and the five characters after it.
        {"KD5063-1KABCDEFG", "QN8163ABCDE"},
        {"QN5063-4KABCDE", "QN5463ABCDE"},
        {"KD5063-1T-MOVA", "QN8167-MOVA"},
        // Friendly name: the id's own first eleven characters.
        {"QN8167-MOVA", "QN8167-MOVA"},
        {"QN5463-ABCDEFGHIJKLM", "QN5463-ABCD"},
        {"RW81X7abcdefgh", "RW81X7abcde"},
        {"KD21x8-00000", "KD21x8-0000"},
        // Case matters and "x" is an ordinary character.
        {"qn5463-abcdefg", nullptr},
        {"rw81x7-abcdef", nullptr},
        {"RW81y7-abcdef", nullptr},
        // Family names that are no friendly name.
        {"QN816X-ABCDE", nullptr},
        {"KD8191-ABCDE", nullptr},
        {"RW81xx-ABCDE", nullptr},
        {"", nullptr},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.id);
        char out[16];
        std::memset(out, '#', sizeof out);
        const int32_t status = Kestrova_GetMappingFriendlyName(c.id, out);
        if (c.mapped == nullptr) {
            EXPECT_EQ(status, KESTROVA_STATUS_NOT_FOUND);
            EXPECT_EQ(std::string(out, sizeof out), std::string(16, '#'));  // nothing written
        } else {
            EXPECT_EQ(status, KESTROVA_STATUS_OK);
            EXPECT_EQ(std::string(out, 11), c.mapped);
            EXPECT_EQ(out[11], '\0');
            EXPECT_EQ(std::string(out + 12, 4), "####");  // nothing beyond index 11
        }
    }
}

TEST(MapFriendlyName, ReportsTheRowThatDecided) {
    char out[12];
    MapDecision d = MapFriendlyName(kSingleByteCodePage, "KD5063-1TXMOVA", out);
    EXPECT_EQ(d.prefix_row, 2);
    EXPECT_EQ(d.friendly_row, kNoRow);
    d = MapFriendlyName(kSingleByteCodePage, "KD21x8-ABCDE", out);
    EXPECT_EQ(d.prefix_row, kNoRow);
    EXPECT_EQ(d.friendly_row, 41);  // the duplicate at row 45 never decides
    d = MapFriendlyName(kSingleByteCodePage, "QN8167-MOVAX", out);
    EXPECT_EQ(d.friendly_row, 7);
    d = MapFriendlyName(kSingleByteCodePage, "QN8167-MOVB", out);
    EXPECT_EQ(d.friendly_row, 8);
}

struct ParamCase {
    const char* name;
    int family_row;  // -1: not found
};

TEST(ParamByFriendlyName, FindsTheFamilyOfTheFirstNameThatBeginsTheText) {
    const ParamCase cases[] = {
        {"QN5463", 0},
        {"QN8167-MOVA", 8},  // QN816X
        {"QN8167-MOVB", 7},  // QN8167
        {"QN8167", 7},
        {"KD8101-TRIQ", 15},  // KD8191
        {"KD8105-TRIQ", 15},
        {"KD8105", 14},
        {"KD81x3-BESK", 24},  // KD4066, reached only here
        {"KD81x3-BESX", 9},
        {"KD4066", 25},  // the friendly name KD4066 belongs to KD41x8
        {"RW81x7", 16},
        {"RW81X0-anything at all", 16},
        {"KD4107", 29},
        {"QN816X", -1},
        {"KD8191", -1},
        {"RW81xx", -1},
        {"rw81x7", -1},
        {"QN546", -1},
        {"", -1},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.name);
        ServerParam p = Filled<ServerParam>(0xAB);
        const ServerParam before = p;
        const int32_t status = Kestrova_GetParamForServerByFriendlyName(c.name, &p);
        if (c.family_row < 0) {
            EXPECT_EQ(status, KESTROVA_STATUS_NOT_FOUND);
            EXPECT_TRUE(SameBytes(p, before));
            continue;
        }
        ASSERT_EQ(status, KESTROVA_STATUS_OK);
        const ServerParam& f = FamilyParamTable[static_cast<size_t>(c.family_row)];
        EXPECT_EQ(Text(p.Name), c.name);
        EXPECT_EQ(p.CameraNumber, f.CameraNumber);
        EXPECT_EQ(p.UartNumber, f.UartNumber);
        EXPECT_EQ(p.DINumber, f.DINumber);
        EXPECT_EQ(p.DONumber, f.DONumber);
        EXPECT_EQ(p.VideoCodec, f.VideoCodec);
        EXPECT_EQ(p.AudioCodec, f.AudioCodec);
        EXPECT_EQ(Text(p.VideoPath), Text(f.VideoPath));
        EXPECT_EQ(Text(p.QuadPath), Text(f.QuadPath));
        EXPECT_EQ(Text(p.SendDataPath), Text(f.SendDataPath));
        EXPECT_EQ(p.FamilyCode, f.FamilyCode);
        EXPECT_EQ(Text(p.FamilyText), Text(f.FamilyText));
        EXPECT_EQ(0, std::memcmp(p.FamilyValue, f.FamilyValue, sizeof f.FamilyValue));
    }
}

// Each text is written up to and including its terminator; what follows it
// in the host's record stays as the host had it.
TEST(ParamByFriendlyName, KeepsTheHostsBytesAfterEachTerminator) {
    ServerParam p = Filled<ServerParam>(0xAB);
    ASSERT_EQ(Kestrova_GetParamForServerByFriendlyName("QN5463", &p), KESTROVA_STATUS_OK);
    ServerParam expected = Filled<ServerParam>(0xAB);
    const ServerParam& f = FamilyParamTable[0];
    auto put = [](char* dst, const char* src) { std::memcpy(dst, src, std::strlen(src) + 1); };
    put(expected.Name, "QN5463");
    expected.CameraNumber = f.CameraNumber;
    expected.UartNumber = f.UartNumber;
    expected.DINumber = f.DINumber;
    expected.DONumber = f.DONumber;
    expected.VideoCodec = f.VideoCodec;
    expected.AudioCodec = f.AudioCodec;
    put(expected.VideoPath, "/cgi-bin/video.jpg");
    put(expected.DownstreamPath, "");
    put(expected.UpstreamPath, "");
    put(expected.QuadPath, "/cgi-bin/quad.cgi");
    put(expected.CameraControlPath, "/cgi-bin/control.cgi");
    put(expected.RecallPath, "/cgi-bin/recall.cgi");
    put(expected.PresetPath, "/cgi-bin/preset.cgi");
    put(expected.GetDIPath, "/setup/getdi.cgi");
    put(expected.SetDOPath, "/setup/setdo.cgi");
    put(expected.SendDataPath, "/cgi-bin/senddata.cgi");
    expected.FamilyCode = 1;
    put(expected.FamilyText, "2");
    const int32_t values[4] = {2, 0, 2, 3};
    std::memcpy(expected.FamilyValue, values, sizeof values);
    EXPECT_TRUE(SameBytes(p, expected));
}

TEST(ParamByFriendlyName, LongNameIsCutToTheNameField) {
    const std::string name = "KD4105" + std::string(60, 'z');
    ServerParam p = Filled<ServerParam>(0xAB);
    ASSERT_EQ(Kestrova_GetParamForServerByFriendlyName(name.c_str(), &p), KESTROVA_STATUS_OK);
    EXPECT_EQ(std::string(p.Name, 39), name.substr(0, 39));
    EXPECT_EQ(p.Name[39], '\0');
    EXPECT_EQ(p.CameraNumber, 1);  // the next field holds its value, not the name

    const std::string exact = "KD4105" + std::string(33, 'z');  // 39 characters
    ASSERT_EQ(Kestrova_GetParamForServerByFriendlyName(exact.c_str(), &p), KESTROVA_STATUS_OK);
    EXPECT_EQ(Text(p.Name), exact);
}

// One identification string of each shape: a long prefix with the device's
// own characters behind it, a friendly name with its tail, and a bare
// friendly name, which is too short for an identification string but is a
// friendly name.
TEST(ParamForServer, IdentificationStringsOfEachShape) {
    ServerParam p{};
    ASSERT_EQ(Kestrova_GetParamForServer("KD5063-1K0001XY", &p), KESTROVA_STATUS_OK);
    EXPECT_EQ(Text(p.Name), "QN81630001X");
    EXPECT_EQ(p.VideoCodec, 2);
    EXPECT_EQ(Text(p.VideoPath), "/cgi-bin/video.263");

    ASSERT_EQ(Kestrova_GetParamForServer("KD5063-1T-MOVA", &p), KESTROVA_STATUS_OK);
    EXPECT_EQ(Text(p.Name), "QN8167-MOVA");
    EXPECT_EQ(p.AudioCodec, 768);
    ASSERT_EQ(Kestrova_GetParamForServer("KD5063-1TABCDE", &p), KESTROVA_STATUS_OK);
    EXPECT_EQ(p.AudioCodec, 256);

    ASSERT_EQ(Kestrova_GetParamForServer("QN5463-0123456789abc", &p), KESTROVA_STATUS_OK);
    EXPECT_EQ(Text(p.Name), "QN5463-0123");
    EXPECT_EQ(p.CameraNumber, 4);
    EXPECT_EQ(Text(p.QuadPath), "/cgi-bin/quad.cgi");

    ServerParam untouched = Filled<ServerParam>(0x5A);
    const ServerParam before = untouched;
    EXPECT_EQ(Kestrova_GetParamForServer("QN5463", &untouched), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_TRUE(SameBytes(untouched, before));
    EXPECT_EQ(Kestrova_GetParamForServerByFriendlyName("QN5463", &p), KESTROVA_STATUS_OK);
    EXPECT_EQ(Text(p.Name), "QN5463");
}

// Every name of the list reaches a family, through both lookups.
TEST(ParamForServer, EveryListedNameIsSupported) {
    for (const FriendlyNameRow& row : FriendlyNameTable) {
        const std::string id = std::string(row.FriendlyName) + "-0000000000";
        ServerParam p{};
        EXPECT_EQ(Kestrova_GetParamForServer(id.c_str(), &p), KESTROVA_STATUS_OK) << id;
        EXPECT_EQ(Text(p.Name), id.substr(0, 11));
    }
}

TEST(FriendlyNameList, HoldsEveryNameInTableOrder) {
    char** list = nullptr;
    int32_t count = 0;
    ASSERT_EQ(Kestrova_EnumerateSupportingMode(&list, &count), KESTROVA_STATUS_OK);
    ASSERT_EQ(count, KESTROVA_FRIENDLY_NAME_COUNT);
    ASSERT_EQ(static_cast<size_t>(count), FriendlyNameTable.size());
    ASSERT_NE(list, nullptr);
    for (int32_t i = 0; i < count; ++i) {
        const char* block = list[i];
        EXPECT_STREQ(block, FriendlyNameTable[static_cast<size_t>(i)].FriendlyName);
        for (size_t b = std::strlen(block); b < kFriendlyNameBlockSize; ++b) {
            EXPECT_EQ(block[b], '\0') << "slot " << i << " byte " << b;
        }
    }
    EXPECT_STREQ(list[41], "KD21x8");
    EXPECT_STREQ(list[45], "KD21x8");
    EXPECT_EQ(Kestrova_FreeFriendlyNameList(&list), KESTROVA_STATUS_OK);
    EXPECT_EQ(list, nullptr);
    // A second release of the same (now null) pointer does nothing.
    EXPECT_EQ(Kestrova_FreeFriendlyNameList(&list), KESTROVA_STATUS_OK);
    EXPECT_EQ(list, nullptr);
}

// An allocator that fails its n-th allocation and tracks what is live.
struct FailingAllocator {
    int fail_at = 0;  // 1-based; 0 never fails
    int calls = 0;
    std::vector<void*> live;

    static void* Allocate(void* ctx, size_t size) {
        auto* self = static_cast<FailingAllocator*>(ctx);
        if (++self->calls == self->fail_at) return nullptr;
        void* block = std::calloc(1, size);
        self->live.push_back(block);
        return block;
    }
    static void Release(void* ctx, void* block) {
        auto* self = static_cast<FailingAllocator*>(ctx);
        for (auto it = self->live.begin(); it != self->live.end(); ++it) {
            if (*it == block) {
                self->live.erase(it);
                std::free(block);
                return;
            }
        }
        ADD_FAILURE() << "released a block that was not allocated";
    }
    Allocator Seam() { return {Allocate, Release, this}; }
};

TEST(FriendlyNameList, EachFailedAllocationReleasesEverythingAndWritesNothing) {
    // One block a name, and the array of their pointers.
    constexpr int kAllocations = static_cast<int>(FriendlyNameTable.size()) + 1;
    for (int fail_at = 1; fail_at <= kAllocations; ++fail_at) {
        SCOPED_TRACE(fail_at);
        FailingAllocator alloc;
        alloc.fail_at = fail_at;
        char** list = reinterpret_cast<char**>(0x1234);
        int32_t count = -7;
        EXPECT_EQ(EnumerateFriendlyNames(alloc.Seam(), &list, &count),
                  KESTROVA_STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(alloc.calls, fail_at);
        EXPECT_TRUE(alloc.live.empty());
        EXPECT_EQ(list, reinterpret_cast<char**>(0x1234));
        EXPECT_EQ(count, -7);
    }
    FailingAllocator alloc;
    char** list = nullptr;
    int32_t count = 0;
    ASSERT_EQ(EnumerateFriendlyNames(alloc.Seam(), &list, &count), KESTROVA_STATUS_OK);
    EXPECT_EQ(alloc.calls, kAllocations);
    EXPECT_EQ(alloc.live.size(), static_cast<size_t>(kAllocations));
    FreeFriendlyNames(alloc.Seam(), &list);
    EXPECT_TRUE(alloc.live.empty());
    EXPECT_EQ(list, nullptr);
}

}  // namespace
}  // namespace kestrova
