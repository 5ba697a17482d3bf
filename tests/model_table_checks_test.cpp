// SPDX-License-Identifier: MIT
// The compile-time checks over the model tables refuse what they should and
// accept what they should: a table that a check wrongly refuses cannot be
// built, and one that it wrongly accepts ships a family whose request paths
// do not match its hardware. Each case is one family of the table changed
// in one way.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "model_table_checks.hpp"
#include "model_tables.hpp"

namespace kestrova {
namespace {

// A family with four inputs, two outputs, serial ports and four cameras.
constexpr const ServerParam& kBase = FamilyParamTable[0];
static_assert(kBase.DINumber != 0 && kBase.DONumber != 0 && kBase.GetDIPath[0] != '\0' &&
              kBase.SetDOPath[0] != '\0');

template <size_t N>
constexpr void Clear(char (&field)[N]) {
    for (char& c : field) c = '\0';
}

constexpr ServerParam WithoutInputs(bool keep_get_di_path) {
    ServerParam p = kBase;
    p.DINumber = 0;
    if (!keep_get_di_path) Clear(p.GetDIPath);
    return p;
}

constexpr ServerParam WithoutOutputs(bool keep_set_do_path) {
    ServerParam p = kBase;
    p.DONumber = 0;
    if (!keep_set_do_path) Clear(p.SetDOPath);
    return p;
}

using table_checks::FamilyPathsMatchCounts;

TEST(ModelTableChecks, SetDOPathGoesWithTheOutputCountAndGetDIPathWithTheInputs) {
    struct Case {
        const char* what;
        ServerParam family;
        bool accepted;
    };
    const Case cases[] = {
        {"a family of the table", kBase, true},
        {"outputs but no inputs", WithoutInputs(false), true},
        {"no outputs and no SetDOPath", WithoutOutputs(false), true},
        {"no outputs but a SetDOPath", WithoutOutputs(true), false},
        {"no inputs but a GetDIPath", WithoutInputs(true), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FamilyPathsMatchCounts(c.family), c.accepted) << c.what;
    }
}

template <size_t N>
void Set(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

// The base family with one change.
ServerParam BaseWith(const std::function<void(ServerParam&)>& change) {
    ServerParam p = kBase;
    change(p);
    return p;
}

TEST(ModelTableChecks, RequestPathsAreShortAbsoluteAndFollowTheHardware) {
    struct Case {
        const char* what;
        ServerParam family;
        bool accepted;
    };
    const std::string longest = "/" + std::string(24, 'p');  // 25 characters
    const Case cases[] = {
        {"no VideoPath", BaseWith([](ServerParam& p) { Clear(p.VideoPath); }), false},
        {"a path without its leading slash",
         BaseWith([](ServerParam& p) { Set(p.RecallPath, "cgi-bin/recall.cgi"); }), false},
        {"a path of 25 characters", BaseWith([&](ServerParam& p) { Set(p.RecallPath, longest); }),
         true},
        {"a path of 26 characters",
         BaseWith([&](ServerParam& p) { Set(p.RecallPath, longest + "p"); }), false},
        {"a SendDataPath without serial ports", BaseWith([](ServerParam& p) { p.UartNumber = 0; }),
         false},
        {"serial ports without a SendDataPath",
         BaseWith([](ServerParam& p) { Clear(p.SendDataPath); }), false},
        {"neither serial ports nor SendDataPath", BaseWith([](ServerParam& p) {
             p.UartNumber = 0;
             Clear(p.SendDataPath);
         }),
         true},
        {"a QuadPath with one camera", BaseWith([](ServerParam& p) { p.CameraNumber = 1; }), false},
        {"four cameras without a QuadPath", BaseWith([](ServerParam& p) { Clear(p.QuadPath); }),
         false},
        {"one camera and no QuadPath", BaseWith([](ServerParam& p) {
             p.CameraNumber = 1;
             Clear(p.QuadPath);
         }),
         true},
        {"a DownstreamPath without an UpstreamPath",
         BaseWith([](ServerParam& p) { Set(p.DownstreamPath, "/cgi-bin/down.cgi"); }), false},
        {"both stream paths, video elsewhere than control.cgi", BaseWith([](ServerParam& p) {
             Set(p.DownstreamPath, "/cgi-bin/down.cgi");
             Set(p.UpstreamPath, "/cgi-bin/up.cgi");
         }),
         false},
        {"both stream paths, video at control.cgi", BaseWith([](ServerParam& p) {
             Set(p.DownstreamPath, "/cgi-bin/down.cgi");
             Set(p.UpstreamPath, "/cgi-bin/up.cgi");
             Set(p.VideoPath, "/cgi-bin/control.cgi");
         }),
         true},
        {"video at control.cgi without stream paths",
         BaseWith([](ServerParam& p) { Set(p.VideoPath, "/cgi-bin/control.cgi"); }), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FamilyPathsMatchCounts(c.family), c.accepted) << c.what;
    }
}

}  // namespace
}  // namespace kestrova
