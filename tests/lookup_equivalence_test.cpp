// The lookups against a plain reading of their rules: every table row tried
// in order with the text helpers, every text field copied up to its
// terminator. The lookups themselves take short cuts derived from the tables
// (hashing by the first six characters, per-family copies of known length);
// this test holds them to the plain reading byte for byte, over every table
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
#include "text_helpers.hpp"

namespace kestrova {
namespace {

// --- The plain reading ---------------------------------------------------

MapDecision ReferenceMap(const CodePage& cp, const char* id, char* out) {
    MapDecision d;
    const size_t length = std::strlen(id);
    d.length = length < kPrefixedIdMinLength ? length : kPrefixedIdMinLength;
    if (length >= kPrefixedIdMinLength) {
        for (size_t row = 0; row < ModelPrefixTable.size(); ++row) {
            const ModelPrefix& m = ModelPrefixTable[row];
            if (!TextPrefixEquals(cp, id, m.LongPrefix, std::strlen(m.LongPrefix))) continue;
            std::strcpy(out, m.ShortModel);
            TextCopyBytes(cp, out + std::strlen(m.ShortModel), id + kLongPrefixLength,
                          kPrefixTailLength);
            out[std::strlen(m.ShortModel) + kPrefixTailLength] = '\0';
            d.prefix_row = static_cast<int>(row);
            d.status = KESTROVA_STATUS_OK;
            return d;
        }
    }
    if (length < kMappedNameLength) return d;
    for (size_t row = 0; row < FriendlyNameTable.size(); ++row) {
        const char* name = FriendlyNameTable[row].FriendlyName;
        if (!TextPrefixEquals(cp, id, name, std::strlen(name))) continue;
        TextCopyBytes(cp, out, id, kMappedNameLength);
        out[kMappedNameLength] = '\0';
        d.friendly_row = static_cast<int>(row);
        d.status = KESTROVA_STATUS_OK;
        return d;
    }
    return d;
}

template <size_t N>
void StrCopy(char (&dst)[N], const char (&src)[N]) {
    std::strcpy(dst, src);
}

ParamDecision ReferenceParam(const CodePage& cp, const char* name, ServerParam* out) {
    ParamDecision d;
    const char* family = "";
    for (size_t row = 0; row < FriendlyNameTable.size(); ++row) {
        const FriendlyNameRow& r = FriendlyNameTable[row];
        if (TextPrefixEquals(cp, name, r.FriendlyName, std::strlen(r.FriendlyName))) {
            family = r.FamilyName;
            d.friendly_row = static_cast<int>(row);
            break;
        }
    }
    for (size_t f = 0; f < FamilyParamTable.size(); ++f) {
        const ServerParam& p = FamilyParamTable[f];
        if (std::strcmp(p.Name, family) != 0) continue;
        // Name takes at most 39 characters and a terminator.
        size_t i = 0;
        for (; i < sizeof out->Name - 1 && name[i] != '\0'; ++i) out->Name[i] = name[i];
        out->Name[i] = '\0';
        out->CameraNumber = p.CameraNumber;
        out->UartNumber = p.UartNumber;
        out->DINumber = p.DINumber;
        out->DONumber = p.DONumber;
        out->VideoCodec = p.VideoCodec;
        out->AudioCodec = p.AudioCodec;
        StrCopy(out->VideoPath, p.VideoPath);
        StrCopy(out->DownstreamPath, p.DownstreamPath);
        StrCopy(out->UpstreamPath, p.UpstreamPath);
        StrCopy(out->QuadPath, p.QuadPath);
        StrCopy(out->CameraControlPath, p.CameraControlPath);
        StrCopy(out->RecallPath, p.RecallPath);
        StrCopy(out->PresetPath, p.PresetPath);
        StrCopy(out->GetDIPath, p.GetDIPath);
        StrCopy(out->SetDOPath, p.SetDOPath);
        StrCopy(out->SendDataPath, p.SendDataPath);
        out->FamilyCode = p.FamilyCode;
        StrCopy(out->FamilyText, p.FamilyText);
        for (size_t v = 0; v < 4; ++v) out->FamilyValue[v] = p.FamilyValue[v];
        d.family_row = static_cast<int>(f);
        d.status = KESTROVA_STATUS_OK;
        return d;
    }
    return d;
}

// --- Inputs ----------------------------------------------------------------

struct NamedCodePage {
    const char* name;
    CodePage cp;
};

std::vector<NamedCodePage> CodePages() {
    static constexpr LeadByteRange k932[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
    static constexpr LeadByteRange k936[] = {{0x81, 0xFE}};
    // Not a code page any system has: lead bytes among the letters, digits
    // and signs of the table texts, so that no short cut may assume them
    // single-byte.
    static constexpr LeadByteRange kTableLetters[] = {
        {'-', '-'}, {'1', '1'}, {'K', 'K'}, {'x', 'x'}, {0xA1, 0xFE}};
    return {{"single-byte", kSingleByteCodePage},
            {"932", MakeDoubleByteCodePage(k932, 2)},
            {"936", MakeDoubleByteCodePage(k936, 1)},
            {"table-letters", MakeDoubleByteCodePage(kTableLetters, 5)}};
}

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
    for (const NamedCodePage& page : CodePages()) {
        size_t mapped = 0;
        for (const std::string& id : inputs) {
            char expected[16];
            char actual[16];
            std::memset(expected, 0xA5, sizeof expected);
            std::memset(actual, 0xA5, sizeof actual);
            const MapDecision want = ReferenceMap(page.cp, id.c_str(), expected);
            const MapDecision got = MapFriendlyName(page.cp, id.c_str(), actual);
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
    for (const NamedCodePage& page : CodePages()) {
        std::vector<bool> families_reached(FamilyParamTable.size());
        for (const std::string& name : inputs) {
            // A record full of the host's own bytes shows every byte the
            // lookup writes and every byte it must leave.
            for (unsigned char fill : {0x00, 0x5A}) {
                ServerParam expected;
                ServerParam actual;
                std::memset(&expected, fill, sizeof expected);
                std::memset(&actual, fill, sizeof actual);
                const ParamDecision want = ReferenceParam(page.cp, name.c_str(), &expected);
                const ParamDecision got = FindParamByFriendlyName(page.cp, name.c_str(), &actual);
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
    for (const NamedCodePage& page : CodePages()) {
        for (const std::string& id : inputs) {
            ServerParam expected;
            ServerParam actual;
            std::memset(&expected, 0x5A, sizeof expected);
            std::memset(&actual, 0x5A, sizeof actual);
            char mapped[16];
            int32_t want = ReferenceMap(page.cp, id.c_str(), mapped).status;
            if (want == KESTROVA_STATUS_OK)
                want = ReferenceParam(page.cp, mapped, &expected).status;
            ASSERT_EQ(FindParamForServer(page.cp, id.c_str(), &actual), want)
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
    for (const NamedCodePage& page : CodePages()) {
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
                    const MapDecision want =
                        ReferenceMap(page.cp, expected + text_at, expected + out_at);
                    const MapDecision got =
                        MapFriendlyName(page.cp, actual + text_at, actual + out_at);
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
    for (const NamedCodePage& page : CodePages()) {
        for (const char* id : ids) {
            for (const size_t at :
                 {size_t{0}, kBefore - 9, kBefore - 5, kBefore, kBefore + 1, kBefore + 5,
                  kBefore + 12, kBefore + offsetof(ServerParam, VideoPath)}) {
                Memory expected;
                std::memset(expected.bytes, 0x5A, sizeof expected.bytes);
                std::memcpy(expected.bytes + at, id, std::strlen(id) + 1);
                Memory actual = expected;
                char mapped[16];
                int32_t want = ReferenceMap(page.cp, expected.at(at), mapped).status;
                if (want == KESTROVA_STATUS_OK) {
                    want = ReferenceParam(page.cp, mapped, expected.record()).status;
                }
                ASSERT_EQ(FindParamForServer(page.cp, actual.at(at), actual.record()), want);
                ASSERT_EQ(std::memcmp(actual.bytes, expected.bytes, sizeof actual.bytes), 0)
                    << page.name << " " << id << " at " << at;
            }
        }
    }
    // The friendly name given as the record's own Name field.
    for (const NamedCodePage& page : CodePages()) {
        for (const char* name : {"KD4107", "QN8167-MOVA-and-more", "KD81x3-BESK"}) {
            ServerParam expected;
            std::memset(&expected, 0x5A, sizeof expected);
            std::strcpy(expected.Name + 1, name);
            ServerParam actual = expected;
            ReferenceParam(page.cp, expected.Name + 1, &expected);
            FindParamByFriendlyName(page.cp, actual.Name + 1, &actual);
            ASSERT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0) << page.name << name;
        }
    }
}

}  // namespace
}  // namespace kestrova
