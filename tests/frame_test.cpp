// SPDX-License-Identifier: MIT
// The library frame: version, the stored data-file path, and what every
// export does with a null pointer argument.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "kestrova.h"
#include "test_support.hpp"

namespace {

using kestrova::test::Filled;
using kestrova::test::SameBytes;

// The export reports the header's four parts, and the header's string is
// those parts with dots between them and nothing else.
TEST(Version, IsTheHeaders) {
    static_assert(KESTROVA_VERSION_MAJOR >= 0 && KESTROVA_VERSION_MAJOR <= 255 &&
                      KESTROVA_VERSION_MINOR >= 0 && KESTROVA_VERSION_MINOR <= 255 &&
                      KESTROVA_VERSION_PATCH >= 0 && KESTROVA_VERSION_PATCH <= 255 &&
                      KESTROVA_VERSION_BUILD >= 0 && KESTROVA_VERSION_BUILD <= 255,
                  "each part of the version is one byte of Kestrova_GetVersionInfo");
    uint8_t v[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(Kestrova_GetVersionInfo(&v[0], &v[1], &v[2], &v[3]), KESTROVA_STATUS_OK);
    EXPECT_EQ(v[0], KESTROVA_VERSION_MAJOR);
    EXPECT_EQ(v[1], KESTROVA_VERSION_MINOR);
    EXPECT_EQ(v[2], KESTROVA_VERSION_PATCH);
    EXPECT_EQ(v[3], KESTROVA_VERSION_BUILD);
    EXPECT_EQ(std::string(KESTROVA_VERSION_STRING),
              std::to_string(v[0]) + '.' + std::to_string(v[1]) + '.' + std::to_string(v[2]) + '.' +
                  std::to_string(v[3]));
}

struct PathBuffer {
    char bytes[KESTROVA_DATA_FILE_PATH_SIZE + 8];
    PathBuffer() { std::memset(bytes, '#', sizeof bytes); }
    // How many leading bytes the last call wrote (the rest is still '#').
    size_t Written() const {
        size_t n = sizeof bytes;
        while (n > 0 && bytes[n - 1] == '#') --n;
        return n;
    }
};

// The path is library-wide state, so its states are walked in one test, in
// the order a host goes through them.
TEST(DataFilePath, WalksItsStates) {
    PathBuffer buf;
    EXPECT_EQ(Kestrova_GetDataFilePath(buf.bytes), KESTROVA_STATUS_NOT_FOUND);  // never set
    EXPECT_EQ(buf.Written(), 0u);

    EXPECT_EQ(Kestrova_SetDataFilePath(""), KESTROVA_STATUS_OK);
    EXPECT_EQ(Kestrova_GetDataFilePath(buf.bytes), KESTROVA_STATUS_NOT_FOUND);  // set empty
    EXPECT_EQ(buf.Written(), 0u);

    EXPECT_EQ(Kestrova_SetDataFilePath("/var/lib/cams"), KESTROVA_STATUS_OK);   // 13 characters
    EXPECT_EQ(Kestrova_SetDataFilePath("/var/lib/cams2"), KESTROVA_STATUS_OK);  // 14
    EXPECT_EQ(Kestrova_GetDataFilePath(buf.bytes), KESTROVA_STATUS_OK);
    EXPECT_STREQ(buf.bytes, "/var/lib/cams2");
    EXPECT_EQ(buf.Written(), 15u);

    const std::string whole(259, 'p');
    PathBuffer b259;
    EXPECT_EQ(Kestrova_SetDataFilePath(whole.c_str()), KESTROVA_STATUS_OK);
    EXPECT_EQ(Kestrova_GetDataFilePath(b259.bytes), KESTROVA_STATUS_OK);
    EXPECT_EQ(std::string(b259.bytes), whole);
    EXPECT_EQ(b259.Written(), 260u);

    const std::string long_path = std::string(259, 'q') + std::string(41, 'r');  // 300
    PathBuffer b300;
    EXPECT_EQ(Kestrova_SetDataFilePath(long_path.c_str()), KESTROVA_STATUS_OK);
    EXPECT_EQ(Kestrova_GetDataFilePath(b300.bytes), KESTROVA_STATUS_OK);
    EXPECT_EQ(std::string(b300.bytes), std::string(259, 'q'));
    EXPECT_EQ(b300.Written(), 260u);

    // A short path after a long one leaves no remains of the long one.
    PathBuffer shorter;
    std::memset(shorter.bytes, 0, sizeof shorter.bytes);
    EXPECT_EQ(Kestrova_SetDataFilePath("C:\\x"), KESTROVA_STATUS_OK);
    EXPECT_EQ(Kestrova_GetDataFilePath(shorter.bytes), KESTROVA_STATUS_OK);
    EXPECT_STREQ(shorter.bytes, "C:\\x");
    EXPECT_EQ(shorter.bytes[5], '\0');

    // Setting an empty path again hides the stored one.
    EXPECT_EQ(Kestrova_SetDataFilePath(""), KESTROVA_STATUS_OK);
    PathBuffer after;
    EXPECT_EQ(Kestrova_GetDataFilePath(after.bytes), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(after.Written(), 0u);
}

// A null pointer is refused with -1 and nothing is written through any
// other pointer argument.
TEST(NullArguments, AreRefusedWithoutWriting) {
    uint8_t a = 7, b = 7, c = 7, d = 7;
    EXPECT_EQ(Kestrova_GetVersionInfo(nullptr, &b, &c, &d), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(Kestrova_GetVersionInfo(&a, nullptr, &c, &d), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(Kestrova_GetVersionInfo(&a, &b, nullptr, &d), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(Kestrova_GetVersionInfo(&a, &b, &c, nullptr), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(a + b + c + d, 28);

    char name[12];
    std::memset(name, '#', sizeof name);
    EXPECT_EQ(Kestrova_GetMappingFriendlyName(nullptr, name), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(name[0], '#');
    EXPECT_EQ(Kestrova_GetMappingFriendlyName("QN5463-ABCDEF", nullptr), KESTROVA_STATUS_NOT_FOUND);

    ServerParam p = Filled<ServerParam>(0x33);
    const ServerParam before = p;
    EXPECT_EQ(Kestrova_GetParamForServer(nullptr, &p), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(Kestrova_GetParamForServer("QN5463-ABCDEF", nullptr), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(Kestrova_GetParamForServerByFriendlyName(nullptr, &p), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(Kestrova_GetParamForServerByFriendlyName("QN5463", nullptr),
              KESTROVA_STATUS_NOT_FOUND);
    EXPECT_TRUE(SameBytes(p, before));

    char** list = reinterpret_cast<char**>(0x10);
    int32_t count = -3;
    EXPECT_EQ(Kestrova_EnumerateSupportingMode(nullptr, &count), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(Kestrova_EnumerateSupportingMode(&list, nullptr), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(count, -3);
    EXPECT_EQ(list, reinterpret_cast<char**>(0x10));
    EXPECT_EQ(Kestrova_FreeFriendlyNameList(nullptr), KESTROVA_STATUS_NOT_FOUND);

    auto info = std::make_unique<SysInfo>();
    std::memset(info.get(), 0x55, sizeof(SysInfo));
    EXPECT_EQ(Kestrova_ParseSysInfo(nullptr, info.get()), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(Kestrova_ParseSysInfo("Model=QN5463", nullptr), KESTROVA_STATUS_NOT_FOUND);
    const auto* bytes = reinterpret_cast<const unsigned char*>(info.get());
    for (size_t i = 0; i < sizeof(SysInfo); ++i) ASSERT_EQ(bytes[i], 0x55) << i;

    EXPECT_EQ(Kestrova_GetDataFilePath(nullptr), KESTROVA_STATUS_NOT_FOUND);
    EXPECT_EQ(Kestrova_SetDataFilePath(nullptr), KESTROVA_STATUS_NOT_FOUND);
}

}  // namespace
