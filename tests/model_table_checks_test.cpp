// SPDX-License-Identifier: MIT
// The compile-time checks over the model tables refuse what they should and
// accept what they should: a table that a check wrongly refuses cannot be
// built, and one that it wrongly accepts ships a family whose request paths
// do not match its hardware. Each case is the library's table changed in
// one way, which its check must refuse.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "model_table_checks.hpp"
#include "model_tables.hpp"

namespace kestrova {
namespace {

// A family with four inputs, two outputs, serial ports and four cameras.
constexpr const ServerParam& kBase = FamilyParamTable[0];
// The cases below each take one thing away from this row, so it must start with both counts and
// both paths present. With a row that had no inputs, for example, clearing DINumber would change
// nothing and the case would prove nothing.
static_assert(kBase.DINumber != 0 && kBase.DONumber != 0 && kBase.GetDIPath[0] != '\0' &&
              kBase.SetDOPath[0] != '\0');

// Zeroes the whole field and not just its first byte, so the result is an empty text that is also
// correctly padded. Taking the array by reference lets N come from the field itself; a pointer
// parameter would lose the size.
template <size_t N>
constexpr void Clear(char (&field)[N]) {
    for (char& c : field) c = '\0';
}

// With keep_get_di_path true the count and the path contradict each other, which is the form to be
// refused. With false both are gone and the family is consistent again.
constexpr ServerParam WithoutInputs(bool keep_get_di_path) {
    ServerParam p = kBase;
    p.DINumber = 0;
    if (!keep_get_di_path) Clear(p.GetDIPath);
    return p;
}

// The same pair of forms for the outputs. The inputs stay as they are in the base row, so a
// refusal can only come from DONumber and SetDOPath.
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
    // The second and third rows show that inputs and outputs are judged apart: a family may have
    // one without the other, as long as each path goes with its own count.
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

// Zeroes the field before copying, so a shorter text leaves nothing of the old one behind its
// terminator. At most N - 1 bytes are copied and the last byte stays zero; a longer text is cut
// without notice, so a case that relies on length needs a field with room for it.
template <size_t N>
void Set(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

// The base family with one change.
ServerParam BaseWith(const std::function<void(ServerParam&)>& change) {
    // The change works on a copy, so kBase stays intact and each case differs from it by its own
    // change alone.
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
    // One slash and 24 letters make 25 characters, the longest path accepted; one more letter
    // gives the 26 that must be refused. The lambdas may capture this string by reference because
    // BaseWith runs them at once and keeps only the resulting record.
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
             // Both go together here. The two cases before this one show that removing either
             // alone is refused.
             p.UartNumber = 0;
             Clear(p.SendDataPath);
         }),
         true},
        {"a QuadPath with one camera", BaseWith([](ServerParam& p) { p.CameraNumber = 1; }), false},
        {"four cameras without a QuadPath", BaseWith([](ServerParam& p) { Clear(p.QuadPath); }),
         false},
        {"one camera and no QuadPath", BaseWith([](ServerParam& p) {
             // The base row has four cameras and a QuadPath, so going down to one camera is
             // consistent only if the path goes too.
             p.CameraNumber = 1;
             Clear(p.QuadPath);
         }),
         true},
        {"a DownstreamPath without an UpstreamPath",
         BaseWith([](ServerParam& p) { Set(p.DownstreamPath, "/cgi-bin/down.cgi"); }), false},
        {"both stream paths, video elsewhere than control.cgi", BaseWith([](ServerParam& p) {
             // VideoPath keeps the base row's value, which is not control.cgi, so the pair of
             // stream paths is complete and the video path is the only thing left to refuse.
             Set(p.DownstreamPath, "/cgi-bin/down.cgi");
             Set(p.UpstreamPath, "/cgi-bin/up.cgi");
         }),
         false},
        {"both stream paths, video at control.cgi", BaseWith([](ServerParam& p) {
             Set(p.DownstreamPath, "/cgi-bin/down.cgi");
             Set(p.UpstreamPath, "/cgi-bin/up.cgi");
             // This line is the only difference from the refused case above. The case after this
             // one has the same VideoPath without the stream paths, so the rule is held in both
             // directions.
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

// The three tables as the library has them, to be broken one way each.
struct Tables {
    // The member initializers copy the library's tables, so every new Tables object starts
    // unbroken and can be changed freely.
    std::array<ModelPrefix, ModelPrefixTable.size()> prefixes = ModelPrefixTable;
    std::array<FriendlyNameRow, FriendlyNameTable.size()> names = FriendlyNameTable;
    std::array<ServerParam, FamilyParamTable.size()> families = FamilyParamTable;
};

struct TableCase {
    const char* what;
    std::function<void(Tables&)> change;
};

// Every case must be refused by check, and the library's tables accepted.
void ExpectRefused(const std::function<bool(const Tables&)>& check,
                   std::initializer_list<TableCase> cases) {
    // Without this, a check that refused everything would pass all the cases below.
    EXPECT_TRUE(check(Tables{})) << "the library's own tables";
    for (const TableCase& c : cases) {
        // A new copy for each case keeps one case's damage from causing the refusal of the next.
        Tables t;
        c.change(t);
        EXPECT_FALSE(check(t)) << c.what;
    }
}

TEST(ModelTableChecks, TextsArePlainAsciiAndNulPadded) {
    using namespace table_checks;
    // The last case puts its byte at index 14, beyond the terminator of a short family name, so a
    // check that stopped reading at the terminator would miss it.
    ExpectRefused([](const Tables& t) { return AllTextIsAscii(t.prefixes, t.names, t.families); },
                  {
                      {"a byte over 0x7F in a prefix",
                       [](Tables& t) { t.prefixes[1].ShortModel[0] = '\xFF'; }},
                      {"a byte over 0x7F in a friendly name",
                       [](Tables& t) { t.names[3].FriendlyName[2] = '\xC9'; }},
                      {"a byte over 0x7F in a family's path",
                       [](Tables& t) { t.families[4].VideoPath[1] = '\x80'; }},
                      {"a byte over 0x7F in the padding of a family name",
                       [](Tables& t) { t.names[9].FamilyName[14] = '\x80'; }},
                  });
    // A six-character name ends at index 6, so an x at index 10 comes after several zero bytes.
    // The check has to look at the field up to its end, not only at the byte behind the
    // terminator.
    ExpectRefused(
        [](const Tables& t) { return TextFieldsArePadded(t.prefixes, t.names, t.families); },
        {
            {"a byte after a friendly name's terminator",
             [](Tables& t) { t.names[0].FriendlyName[10] = 'x'; }},
            {"a prefix without a terminator",
             [](Tables& t) {
                 // Set cannot build this case, since it leaves the last byte zero; the loop
                 // overwrites every byte of the field.
                 for (char& c : t.prefixes[0].LongPrefix) c = 'Q';
             }},
            {"a byte after a family text's terminator",
             [](Tables& t) { t.families[2].FamilyText[5] = '1'; }},
            {"a byte at the end of a family's last path",
             [](Tables& t) { t.families[29].SendDataPath[39] = 'z'; }},
        });
}

TEST(ModelTableChecks, NamesAndPrefixesHaveTheirLengths) {
    using namespace table_checks;
    // A LongPrefix has nine characters, as in QN5063-4K, and a ShortModel has six, as in QN8167.
    // Each case is one character short.
    ExpectRefused([](const Tables& t) { return PrefixLengthsHold(t.prefixes); },
                  {
                      {"a LongPrefix of 8 characters",
                       [](Tables& t) { Set(t.prefixes[0].LongPrefix, "QN5063-4"); }},
                      {"a ShortModel of 5 characters",
                       [](Tables& t) { Set(t.prefixes[2].ShortModel, "QN816"); }},
                  });
    // Friendly names come in two lengths, six as in QN8167 and eleven as in QN8167-MOVA, so ten is
    // refused although it lies between them. Family names are held to six, both where a friendly
    // name refers to one and in the family row itself.
    ExpectRefused([](const Tables& t) { return FriendlyNameLengthsHold(t.names, t.families); },
                  {
                      {"a friendly name of 5 characters",
                       [](Tables& t) { Set(t.names[0].FriendlyName, "QN546"); }},
                      {"a friendly name of 10 characters",
                       [](Tables& t) { Set(t.names[7].FriendlyName, "QN8167-MOV"); }},
                      {"a family name of 7 characters",
                       [](Tables& t) { Set(t.names[12].FamilyName, "KD8191X"); }},
                      {"a family row's name of 5 characters",
                       [](Tables& t) { Set(t.families[3].Name, "QN516"); }},
                  });
}

TEST(ModelTableChecks, ALongerNameStandsBeforeTheShorterNameThatBeginsIt) {
    using namespace table_checks;
    // The first name that begins a text decides, so with QN8167 in front the row QN8167-MOVA could
    // never be reached. KD21x8 stands at rows 41 and 45 and is the one repetition allowed: both
    // rows must give the same family, and the check also refuses a table where the repetition is
    // missing or a further one appears.
    ExpectRefused(
        [](const Tables& t) { return LongerNamesComeFirst(t.names); },
        {
            {"QN8167 before QN8167-MOVA", [](Tables& t) { std::swap(t.names[7], t.names[8]); }},
            {"the duplicate name of another family",
             [](Tables& t) { Set(t.names[45].FamilyName, "RW21x8"); }},
            {"a second duplicate", [](Tables& t) { t.names[44] = t.names[41]; }},
            {"no duplicate", [](Tables& t) { Set(t.names[45].FriendlyName, "KD21x9"); }},
        });
}

TEST(ModelTableChecks, NamesFamiliesAndPrefixesReachEachOther) {
    using namespace table_checks;
    // The links are checked both ways: each friendly name leads to exactly one family row, and
    // each family row is named by some friendly name.
    ExpectRefused([](const Tables& t) { return FamiliesAreClosed(t.names, t.families); },
                  {
                      {"a friendly name of no family",
                       [](Tables& t) { Set(t.names[0].FamilyName, "QN5469"); }},
                      {"two family rows of the name a friendly name gives",
                       [](Tables& t) {
                           // Renaming the row alone would leave its friendly name without a
                           // family, and the check could refuse for that reason. Pointing the name
                           // at QN5463 as well leaves the double row as the only fault.
                           Set(t.families[1].Name, "QN5463");
                           Set(t.names[1].FamilyName, "QN5463");  // QN5467's one name
                       }},
                      {"a family row no friendly name names",
                       [](Tables& t) { Set(t.names[1].FamilyName, "QN5463"); }},
                  });
    // A mapped name starts with the ShortModel and is then looked up as a friendly name, so a
    // ShortModel outside that table would map successfully and then find no parameters.
    ExpectRefused([](const Tables& t) { return ShortModelsAreFriendlyNames(t.prefixes, t.names); },
                  {
                      {"a ShortModel that is no friendly name",
                       [](Tables& t) { Set(t.prefixes[0].ShortModel, "QN5469"); }},
                  });
    // An identification string must not fit both shapes. One starting with QN5463-4K would match
    // the friendly name QN5463 as well as the long prefix, and the result would depend on which is
    // tried first.
    ExpectRefused([](const Tables& t) { return PrefixesStandAlone(t.prefixes, t.names); },
                  {
                      {"a LongPrefix that begins with a friendly name",
                       [](Tables& t) { Set(t.prefixes[0].LongPrefix, "QN5463-4K"); }},
                      {"a LongPrefix that begins with another",
                       [](Tables& t) { Set(t.prefixes[1].LongPrefix, "QN5063-4K"); }},
                  });
}

TEST(ModelTableChecks, FamiliesHaveKnownCodecsUniqueNamesAndMatchingPaths) {
    using namespace table_checks;
    // Zero is refused for video only: the first family has an AudioCodec of 0 and is accepted.
    // Audio values may combine bits, as 768 does with 256 and 512.
    ExpectRefused(
        [](const Tables& t) { return CodecMasksUseKnownBits(t.families); },
        {
            {"no video codec", [](Tables& t) { t.families[0].VideoCodec = 0; }},
            {"a video bit of no codec", [](Tables& t) { t.families[0].VideoCodec = 8; }},
            {"an audio bit of no codec", [](Tables& t) { t.families[6].AudioCodec = 0x1000; }},
            {"a video bit as an audio codec", [](Tables& t) { t.families[6].AudioCodec = 1; }},
        });
    // The repeated names are put in the first and last of the 30 rows, so comparing only
    // neighbouring rows would not find them.
    ExpectRefused(
        [](const Tables& t) { return FamilyNamesAreUnique(t.families); },
        {
            {"two rows of one name", [](Tables& t) { Set(t.families[29].Name, "QN5463"); }},
        });
    // The rule for a single family is tried in detail above; here one inconsistent row must be
    // enough to refuse the whole table.
    ExpectRefused([](const Tables& t) { return PathsMatchCounts(t.families); },
                  {
                      {"a family's serial ports gone, its SendDataPath kept",
                       [](Tables& t) { t.families[0].UartNumber = 0; }},
                  });
}

}  // namespace
}  // namespace kestrova
