// SPDX-License-Identifier: MIT
// The lookups against the plain model oracle (oracles/model_lookups.hpp):
// every table row tried in order by the plain text rules, every text field
// copied up to its terminator. The lookups themselves take short cuts
// derived from the tables (hashing by the first six characters, per-family
// copies of known length); this test holds them to the plain reading byte
// for byte, over every table
// entry, its cut and altered forms, random texts, and code pages whose lead
// bytes do and do not meet the table texts.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model_lookups.hpp"
#include "model_tables.hpp"
#include "oracles/model_lookups.hpp"
#include "text_helpers.hpp"

namespace kestrova {
namespace {

std::vector<oracle::NamedCodePage> CodePages() {
    return {oracle::kSingleByte, oracle::kDoubleByteCodePages[0], oracle::kDoubleByteCodePages[1],
            oracle::kTableLetters};
}

// --- Inputs ----------------------------------------------------------------

// Table entries, their cut forms, forms with one byte altered and forms
// with tails of every interesting kind, plus random texts over the table's
// own alphabet and a few lead bytes.
std::vector<std::string> Inputs() {
    std::vector<std::string> bases;
    for (const FriendlyNameRow& r : FriendlyNameTable) bases.emplace_back(r.FriendlyName);
    for (const ModelPrefix& m : ModelPrefixTable) bases.emplace_back(m.LongPrefix);
    for (const ServerParam& p : FamilyParamTable) bases.emplace_back(p.Name);

    const std::string tails[] = {"",
                                 "-",
                                 "-MOVA",
                                 "-TRIQ",
                                 "-BESK",
                                 "ABCDE",
                                 "ABCDEFGHIJKLMNOP",
                                 "\x81\x40\x81\x40\x81\x40",
                                 "ABCD\x81",
                                 "ABCD\x81\x40",
                                 "\x81",
                                 "x-MOVA-TRIQ-BESK-and-a-name-longer-than-forty-bytes"};
    const char alterations[] = {'x', 'X', '0', '-', '\x81', '\xE0', '\xFF', ' '};

    std::vector<std::string> inputs;
    for (const std::string& base : bases) {
        for (const std::string& tail : tails) inputs.push_back(base + tail);
        for (size_t cut = 0; cut < base.size(); ++cut) {
            inputs.push_back(base.substr(0, cut));
            inputs.push_back(base.substr(0, cut) + "ABCDEFGH");
        }
        for (size_t pos = 0; pos < base.size(); ++pos) {
            for (char c : alterations) {
                std::string altered = base + "-ABCDEFG";
                altered[pos] = c;
                inputs.push_back(altered);
            }
        }
    }

    const std::string alphabet = "QNKDRWMHBFGY0123456789xX-TMOVAIS\x81\x9F\xE0\xFC";
    std::mt19937 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        // Mostly a table entry's start followed by noise, so that texts get
        // past the first characters often.
        std::string text;
        if (random() % 4 != 0) {
            const std::string& base = bases[random() % bases.size()];
            text = base.substr(0, random() % (base.size() + 1));
        }
        const size_t extra = random() % 16;
        for (size_t k = 0; k < extra; ++k) text += alphabet[random() % alphabet.size()];
        inputs.push_back(text);
    }
    return inputs;
}

std::string Show(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return shown;
}

// --- Checks ----------------------------------------------------------------

TEST(LookupEquivalence, MappingAgreesWithThePlainReading) {
    const std::vector<std::string> inputs = Inputs();
    for (const oracle::NamedCodePage& page : CodePages()) {
        size_t mapped = 0;
        for (const std::string& id : inputs) {
            char expected[16];
            char actual[16];
            std::memset(expected, 0xA5, sizeof expected);
            std::memset(actual, 0xA5, sizeof actual);
            const oracle::PlainMapping want = oracle::MapPlainly(page.page, id.c_str(), expected);
            const MapDecision got = MapFriendlyName(page.page, id.c_str(), actual);
            ASSERT_EQ(got.status, want.status) << page.name << " \"" << Show(id) << "\"";
            ASSERT_EQ(got.length, want.length) << page.name << " \"" << Show(id) << "\"";
            ASSERT_EQ(got.prefix_row, want.prefix_row) << page.name << " \"" << Show(id) << "\"";
            ASSERT_EQ(got.friendly_row, want.friendly_row)
                << page.name << " \"" << Show(id) << "\"";
            ASSERT_EQ(std::memcmp(actual, expected, sizeof actual), 0)
                << page.name << " \"" << Show(id) << "\" mapped to \""
                << Show(std::string(actual, 12)) << "\", expected \""
                << Show(std::string(expected, 12)) << "\"";
            mapped += got.status == KESTROVA_STATUS_OK ? 1 : 0;
        }
        // The inputs reach both outcomes in quantity under every code page.
        EXPECT_GT(mapped, 1000u) << page.name;
        EXPECT_GT(inputs.size() - mapped, 1000u) << page.name;
    }
}

TEST(LookupEquivalence, ParamsAgreeWithThePlainReading) {
    const std::vector<std::string> inputs = Inputs();
    for (const oracle::NamedCodePage& page : CodePages()) {
        std::vector<bool> families_reached(FamilyParamTable.size());
        for (const std::string& name : inputs) {
            // A record full of the host's own bytes shows every byte the
            // lookup writes and every byte it must leave.
            for (unsigned char fill : {0x00, 0x5A}) {
                ServerParam expected;
                ServerParam actual;
                std::memset(&expected, fill, sizeof expected);
                std::memset(&actual, fill, sizeof actual);
                const oracle::PlainFamily want =
                    oracle::FindParamPlainly(page.page, name.c_str(), &expected);
                const ParamDecision got = FindParamByFriendlyName(page.page, name.c_str(), &actual);
                ASSERT_EQ(got.status, want.status) << page.name << " \"" << Show(name) << "\"";
                ASSERT_EQ(got.friendly_row, want.friendly_row)
                    << page.name << " \"" << Show(name) << "\"";
                ASSERT_EQ(got.family_row, want.family_row)
                    << page.name << " \"" << Show(name) << "\"";
                ASSERT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0)
                    << page.name << " \"" << Show(name) << "\" fill " << int{fill};
                if (got.status == KESTROVA_STATUS_OK) {
                    families_reached[static_cast<size_t>(got.family_row)] = true;
                }
            }
        }
        for (size_t f = 0; f < families_reached.size(); ++f) {
            EXPECT_TRUE(families_reached[f]) << page.name << " family row " << f;
        }
    }
}

TEST(LookupEquivalence, ParamForServerIsTheMappingThenTheParamsOfTheMappedName) {
    const std::vector<std::string> inputs = Inputs();
    for (const oracle::NamedCodePage& page : CodePages()) {
        for (const std::string& id : inputs) {
            ServerParam expected;
            ServerParam actual;
            std::memset(&expected, 0x5A, sizeof expected);
            std::memset(&actual, 0x5A, sizeof actual);
            const int32_t want =
                oracle::FindParamForServerPlainly(page.page, id.c_str(), &expected);
            ASSERT_EQ(FindParamForServer(page.page, id.c_str(), &actual), want)
                << page.name << " \"" << Show(id) << "\"";
            ASSERT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0)
                << page.name << " \"" << Show(id) << "\"";
        }
    }
}

// A host may hand in one buffer as both the text and the output; the
// copies then read bytes they have already written, in the order of the
// plain reading.
TEST(LookupEquivalence, OverlappingBuffersGiveThePlainReadingsBytes) {
    const char* const ids[] = {"KD5063-1T-MOVA", "QN5063-4KABCDE", "QN8167-MOVA",
                               "KD4107-ABCDEFGHIJ", "KD81x3-BESKxyz"};
    for (const oracle::NamedCodePage& page : CodePages()) {
        for (const char* id : ids) {
            for (size_t shift = 0; shift < 8; ++shift) {
                // The text at offset 0, the output at offset shift, and
                // the other way round.
                for (const bool output_first : {false, true}) {
                    char expected[48];
                    char actual[48];
                    std::memset(expected, 0, sizeof expected);
                    const size_t text_at = output_first ? shift : 0;
                    const size_t out_at = output_first ? 0 : shift;
                    std::memcpy(expected + text_at, id, std::strlen(id) + 1);
                    std::memcpy(actual, expected, sizeof actual);
                    const oracle::PlainMapping want =
                        oracle::MapPlainly(page.page, expected + text_at, expected + out_at);
                    const MapDecision got =
                        MapFriendlyName(page.page, actual + text_at, actual + out_at);
                    ASSERT_EQ(got.status, want.status) << page.name << " " << id;
                    ASSERT_EQ(std::memcmp(actual, expected, sizeof actual), 0)
                        << page.name << " " << id << " shift " << shift << " output first "
                        << output_first;
                }
            }
        }
    }
    // The identification string in the host's memory just before the
    // record, running into Name, inside Name, or further on in the record,
    // for the one-call lookup.
    constexpr size_t kBefore = 16;
    struct Memory {
        alignas(ServerParam) unsigned char bytes[kBefore + sizeof(ServerParam)];
        ServerParam* record() { return reinterpret_cast<ServerParam*>(bytes + kBefore); }
        const char* at(size_t offset) { return reinterpret_cast<const char*>(bytes) + offset; }
    };
    for (const oracle::NamedCodePage& page : CodePages()) {
        for (const char* id : ids) {
            for (const size_t at :
                 {size_t{0}, kBefore - 9, kBefore - 5, kBefore, kBefore + 1, kBefore + 5,
                  kBefore + 12, kBefore + offsetof(ServerParam, VideoPath)}) {
                Memory expected;
                std::memset(expected.bytes, 0x5A, sizeof expected.bytes);
                std::memcpy(expected.bytes + at, id, std::strlen(id) + 1);
                Memory actual = expected;
                const int32_t want = oracle::FindParamForServerPlainly(page.page, expected.at(at),
                                                                       expected.record());
                ASSERT_EQ(FindParamForServer(page.page, actual.at(at), actual.record()), want);
                ASSERT_EQ(std::memcmp(actual.bytes, expected.bytes, sizeof actual.bytes), 0)
                    << page.name << " " << id << " at " << at;
            }
        }
    }
    // The friendly name given as the record's own Name field.
    for (const oracle::NamedCodePage& page : CodePages()) {
        for (const char* name : {"KD4107", "QN8167-MOVA-and-more", "KD81x3-BESK"}) {
            ServerParam expected;
            std::memset(&expected, 0x5A, sizeof expected);
            std::strcpy(expected.Name + 1, name);
            ServerParam actual = expected;
            oracle::FindParamPlainly(page.page, expected.Name + 1, &expected);
            FindParamByFriendlyName(page.page, actual.Name + 1, &actual);
            ASSERT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0) << page.name << name;
        }
    }
}

}  // namespace
}  // namespace kestrova
