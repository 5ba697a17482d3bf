// SPDX-License-Identifier: MIT
// Identification string to friendly name to family parameters, and the list
// of friendly names, through the exports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "kestrova.h"
#include "model_lookups.hpp"
#include "model_tables.hpp"
#include "record_fields.hpp"
#include "test_support.hpp"

namespace kestrova {
namespace {

using test::Filled;
using test::SameBytes;
using test::Text;

// The golden dump of the model tables (tests/golden/model_tables.txt),
// written and reviewed apart from the tables: the expected values of the
// lookups come from it, not from the tables under test.
struct GoldenDump {
    struct FriendlyName {
        std::string name;
        std::string family;
    };
    std::vector<FriendlyName> friendly_names;                  // in table order
    std::vector<std::map<std::string, std::string>> families;  // field -> value as shown
};

const GoldenDump& Golden() {
    static const GoldenDump dump = [] {
        GoldenDump d;
        std::ifstream in(KESTROVA_GOLDEN_DUMP);
        EXPECT_TRUE(in.is_open()) << "cannot read " << KESTROVA_GOLDEN_DUMP;
        const std::regex friendly(R"re(^  [0-9]+ +"([^"]*)" +family "([^"]*)"$)re");
        const std::regex family(R"re(^family [0-9]+ ".*"$)re");
        const std::regex field(R"re(^  ([A-Za-z]+) +(.*)$)re");
        std::string line;
        std::smatch m;
        bool in_family = false;
        while (std::getline(in, line)) {
            if (std::regex_match(line, family)) {
                d.families.emplace_back();
                in_family = true;
            } else if (in_family && std::regex_match(line, m, field)) {
                if (m[1] != "friendly") d.families.back()[m[1]] = m[2];
            } else if (!in_family && std::regex_match(line, m, friendly)) {
                d.friendly_names.push_back({m[1], m[2]});
            }
        }
        return d;
    }();
    return dump;
}

// Every field of a ServerParam as the dump shows it: a text in quotes, a
// number in decimal, the values of a list with a space between them.
std::map<std::string, std::string> Shown(const ServerParam& p) {
    std::map<std::string, std::string> shown;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
    for (const RecordField& f : kServerParamFields) {
        std::string value;
        if (f.kind == FieldKind::Text || f.kind == FieldKind::Path) {
            const char* text = reinterpret_cast<const char*>(bytes + f.offset);
            value = '"' + std::string(text, strnlen(text, f.size)) + '"';
        } else {
            for (size_t i = 0; i < f.elements(); ++i) {
                int32_t v = 0;
                std::memcpy(&v, bytes + f.offset + i * sizeof v, sizeof v);
                value += (i == 0 ? "" : " ") + std::to_string(v);
            }
        }
        shown[std::string(f.name)] = value;
    }
    return shown;
}

// The dump's family family_row, with Name holding name.
std::map<std::string, std::string> GoldenFamily(size_t family_row, const std::string& name) {
    std::map<std::string, std::string> family;
    if (family_row < Golden().families.size()) family = Golden().families[family_row];
    family["Name"] = '"' + name + '"';
    return family;
}

// The dump's family whose row is named family.
std::map<std::string, std::string> GoldenFamilyNamed(const std::string& family,
                                                     const std::string& name) {
    for (size_t row = 0; row < Golden().families.size(); ++row) {
        if (Golden().families[row].at("Name") == '"' + family + '"') return GoldenFamily(row, name);
    }
    ADD_FAILURE() << "no family " << family << " in the golden dump";
    return {};
}

TEST(GoldenDump, HoldsEveryNameAndFamily) {
    EXPECT_EQ(Golden().friendly_names.size(), size_t{KESTROVA_FRIENDLY_NAME_COUNT});
    EXPECT_EQ(Golden().families.size(), 30u);
    for (const auto& family : Golden().families) {
        EXPECT_EQ(family.size(), kServerParamFields.size()) << family.at("Name");
    }
}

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
        EXPECT_EQ(Shown(p), GoldenFamily(static_cast<size_t>(c.family_row), c.name));
    }
}

// Each text is written up to and including its terminator; what follows it
// in the host's record stays as the host had it.
TEST(ParamByFriendlyName, KeepsTheHostsBytesAfterEachTerminator) {
    ServerParam p = Filled<ServerParam>(0xAB);
    ASSERT_EQ(Kestrova_GetParamForServerByFriendlyName("QN5463", &p), KESTROVA_STATUS_OK);
    ServerParam expected = Filled<ServerParam>(0xAB);
    auto put = [](char* dst, const char* src) { std::memcpy(dst, src, std::strlen(src) + 1); };
    put(expected.Name, "QN5463");
    expected.CameraNumber = 4;
    expected.UartNumber = 2;
    expected.DINumber = 4;
    expected.DONumber = 2;
    expected.VideoCodec = KESTROVA_VIDEO_CODEC_JPEG;
    expected.AudioCodec = 0;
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

// Every name of the list reaches its family, through both lookups.
TEST(ParamForServer, EveryListedNameIsSupported) {
    ASSERT_FALSE(Golden().friendly_names.empty());
    for (const GoldenDump::FriendlyName& row : Golden().friendly_names) {
        const std::string id = row.name + "-0000000000";
        ServerParam p{};
        EXPECT_EQ(Kestrova_GetParamForServer(id.c_str(), &p), KESTROVA_STATUS_OK) << id;
        EXPECT_EQ(Shown(p), GoldenFamilyNamed(row.family, id.substr(0, 11))) << id;
        EXPECT_EQ(Kestrova_GetParamForServerByFriendlyName(row.name.c_str(), &p),
                  KESTROVA_STATUS_OK)
            << row.name;
        EXPECT_EQ(Shown(p), GoldenFamilyNamed(row.family, row.name)) << row.name;
    }
}

TEST(FriendlyNameList, HoldsEveryNameInTableOrder) {
    char** list = nullptr;
    int32_t count = 0;
    ASSERT_EQ(Kestrova_EnumerateSupportingMode(&list, &count), KESTROVA_STATUS_OK);
    ASSERT_EQ(count, KESTROVA_FRIENDLY_NAME_COUNT);
    ASSERT_EQ(static_cast<size_t>(count), Golden().friendly_names.size());
    ASSERT_NE(list, nullptr);
    for (int32_t i = 0; i < count; ++i) {
        const char* block = list[i];
        EXPECT_EQ(block, Golden().friendly_names[static_cast<size_t>(i)].name);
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
    constexpr int kAllocations = KESTROVA_FRIENDLY_NAME_COUNT + 1;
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
