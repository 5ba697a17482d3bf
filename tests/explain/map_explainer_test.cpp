// SPDX-License-Identifier: MIT
// What 'kestrova map --explain' suggests for an identification string that
// is not supported as it stands, above all one whose only fault is its
// letter case: the suggestion is the same device, never a near model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core.hpp"
#include "letters.hpp"
#include "map_explainer.hpp"

namespace kestrova::explain {
namespace {

std::string LowerCase(std::string s) {
    for (char& c : s) c = LowerLetter(c);
    return s;
}

std::string Family(const MapExplanation& e) {
    return e.family == nullptr ? "(none)" : e.family;
}

TEST(MapExplainer, SuggestsTheStringPutRight) {
    struct Case {
        const char* id;
        const char* reason;
        const char* suggestion;
        const char* family;
    };
    const Case cases[] = {
        // Friendly names that hold a lower-case letter: in upper case with
        // the name in its own case, not a name one edit away.
        {"kd21x8-000000", "letter-case", "KD21x8-000000", "KD21x8"},
        {"KD21X8-000000", "letter-case", "KD21x8-000000", "KD21x8"},
        {"kd81x3-besk0001", "letter-case", "KD81x3-BESK0001", "KD4066"},
        {"kd81x3-0123456", "letter-case", "KD81x3-0123456", "KD81x3"},
        {"Rw21X8-abc1", "letter-case", "RW21x8-ABC1", "RW21x8"},
        {" kd21x8-000000\t", "blanks-and-case", "KD21x8-000000", "KD21x8"},
        // Upper case alone where it is enough.
        {"qn5463-abcxyz", "letter-case", "QN5463-ABCXYZ", "QN5463"},
        {"rw81x7-abcdefg", "letter-case", "RW81X7-ABCDEFG", "RW81xx"},
        {" QN5463-0123456789 ", "blanks", "QN5463-0123456789", "QN5463"},
        // A misspelt name is still put right by its edits.
        {"QN816X-ABCDEF", "no-friendly-name", "QN8163-ABCDEF", "QN8163"},
    };
    for (const Case& c : cases) {
        const MapExplanation e = ExplainMapping(c.id, true);
        EXPECT_STREQ(MapReasonCode(e.reason), c.reason) << c.id;
        EXPECT_EQ(e.suggestion, c.suggestion) << c.id;
        EXPECT_EQ(Family(e), c.family) << c.id;
    }
}

// Every friendly name's identification string, lower-cased and
// upper-cased: the suggestion maps to the same friendly name's family, for
// the reason of its letter case.
TEST(MapExplainer, LetterCaseAloneKeepsTheDevice) {
    size_t recased = 0;
    for (const FriendlyNameRow& r : FriendlyNameTable) {
        const std::string id = std::string(r.FriendlyName) + "-0123456789";
        const MapExplanation original = ExplainMapping(id.c_str(), false);
        ASSERT_TRUE(original.reason == MapReason::FriendlyName ||
                    original.reason == MapReason::LongCode)
            << id;
        for (const std::string& variant : {LowerCase(id), UpperCase(id)}) {
            if (variant == id) continue;
            const MapExplanation e = ExplainMapping(variant.c_str(), false);
            if (e.reason == MapReason::FriendlyName || e.reason == MapReason::LongCode) {
                // Another name in that case: upper case is a name of its own.
                continue;
            }
            EXPECT_STREQ(MapReasonCode(e.reason), "letter-case") << variant;
            EXPECT_EQ(Family(e), Family(original)) << variant << " for " << id;
            EXPECT_TRUE(SameIgnoringCase(e.suggestion, id)) << variant << ": " << e.suggestion;
            ++recased;
        }
    }
    EXPECT_GT(recased, std::size(FriendlyNameTable));
}

// A string too short to map: an exact friendly name is that name alone;
// one with more after it is not called a name alone.
TEST(MapExplainer, TooShortSaysWhatBeginsIt) {
    const MapExplanation alone = ExplainMapping("QN8163", true);
    EXPECT_EQ(alone.reason, MapReason::TooShort);
    EXPECT_NE(alone.sentences.back().find("\"QN8163\" alone is a friendly name"), std::string::npos)
        << alone.sentences.back();
    const MapExplanation more = ExplainMapping("QN81630001", true);
    EXPECT_EQ(more.reason, MapReason::TooShort);
    EXPECT_STREQ(more.family, "QN8163");
    EXPECT_EQ(more.sentences.back().find("alone"), std::string::npos) << more.sentences.back();
    EXPECT_NE(more.sentences.back().find(
                  "this one has 10 characters: the friendly name \"QN8163\" and 4 after it"),
              std::string::npos)
        << more.sentences.back();
    // In another letter case: the same name, said to be in another case.
    const MapExplanation lower = ExplainMapping("qn81630001", true);
    EXPECT_EQ(lower.reason, MapReason::TooShort);
    EXPECT_STREQ(lower.family, "QN8163");
    EXPECT_NE(lower.sentences.back().find("this one has 10 characters: the friendly name "
                                          "\"QN8163\" in another letter case"),
              std::string::npos)
        << lower.sentences.back();
    const MapExplanation lower_alone = ExplainMapping("qn8163", true);
    EXPECT_NE(lower_alone.sentences.back().find("the friendly name \"QN8163\" alone in another "
                                                "letter case"),
              std::string::npos)
        << lower_alone.sentences.back();
}

}  // namespace
}  // namespace kestrova::explain
