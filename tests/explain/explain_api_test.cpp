// SPDX-License-Identifier: MIT
// The explanation library as a host calls it: null arguments, the record
// inside each document against Kestrova_ParseSysInfo's for random texts of
// every kind, the bytes of a text that the parse reads, and many threads
// at once.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "explain_texts.hpp"
#include "json_reader.hpp"
#include "kestrova_explain.h"
#include "parse_explain.hpp"
#include "record_fields.hpp"
#include "text_helpers.hpp"

namespace {

using kestrova::testing::Json;
using kestrova::testing::JsonReader;

// The document of a text, checked to be a NUL-terminated text of its
// length; "" when the call fails.
std::string Explain(std::string_view text) {
    char* json = nullptr;
    size_t length = 0;
    const int status = KestrovaExplain_SysInfo(text.data(), text.size(), &json, &length);
    EXPECT_EQ(status, KESTROVA_STATUS_OK);
    if (status != KESTROVA_STATUS_OK) return {};
    EXPECT_EQ(std::strlen(json), length);
    std::string doc(json, length);
    KestrovaExplain_Free(json);
    return doc;
}

std::string ExplainId(const char* id) {
    char* json = nullptr;
    size_t length = 0;
    EXPECT_EQ(KestrovaExplain_Id(id, &json, &length), KESTROVA_STATUS_OK);
    std::string doc(json, length);
    KestrovaExplain_Free(json);
    return doc;
}

TEST(ExplainApi, NullArgumentsAreRefusedAndNothingIsWritten) {
    char sentinel = 0;
    const char* text = "Model=QN8163\n";
    struct Case {
        const char* what;
        bool text, json, length;
    };
    for (const Case& c :
         {Case{"text", false, true, true}, Case{"json", true, false, true},
          Case{"json_length", true, true, false}, Case{"all", false, false, false}}) {
        char* json = &sentinel;
        size_t length = 7;
        EXPECT_EQ(KestrovaExplain_SysInfo(c.text ? text : nullptr, 13, c.json ? &json : nullptr,
                                          c.length ? &length : nullptr),
                  KESTROVA_STATUS_NOT_FOUND)
            << c.what;
        EXPECT_EQ(KestrovaExplain_Id(c.text ? "QN8163-0001" : nullptr, c.json ? &json : nullptr,
                                     c.length ? &length : nullptr),
                  KESTROVA_STATUS_NOT_FOUND)
            << c.what;
        EXPECT_EQ(json, &sentinel) << c.what;
        EXPECT_EQ(length, 7u) << c.what;
    }
    KestrovaExplain_Free(nullptr);
}

// Builds, from a document's record members, the record that they describe;
// the elements that no member lists hold base's (the defaults).
SysInfo RecordOf(const Json& doc, const SysInfo& base) {
    SysInfo r = base;
    for (const kestrova::RecordField& f : kestrova::kSysInfoFields) {
        if (f.kind == kestrova::FieldKind::Reserved) continue;
        const Json& member = doc[f.name];
        const auto set = [&](const Json& v, size_t element) {
            char* at = reinterpret_cast<char*>(&r) + f.offset + element * f.element_size();
            if (f.kind == kestrova::FieldKind::Text) {
                const std::string& s = v["value"].text;
                // A text may fill its element, with no NUL after it.
                EXPECT_LE(s.size(), f.element_size()) << f.name;
                std::memset(at, 0, f.element_size());
                std::memcpy(at, s.data(), std::min(s.size(), f.element_size()));
            } else {
                const int32_t n = static_cast<int32_t>(v["value"].number);
                std::memcpy(at, &n, sizeof n);
            }
        };
        if (f.elements() == 1) {
            set(member, 0);
            continue;
        }
        for (const Json& e : member.items) {
            const size_t channel = static_cast<size_t>(e["channel"].number);
            const size_t preset = f.slots > 1 ? static_cast<size_t>(e["preset"].number) : 0;
            set(e, channel * f.slots + preset);
        }
    }
    return r;
}

// Whether two records hold the same values: texts up to their NUL (the
// bytes after it are an earlier value's, which no host reads), numbers
// whole.
void ExpectSameRecord(const SysInfo& a, const SysInfo& b, const std::string& text) {
    for (const kestrova::RecordField& f : kestrova::kSysInfoFields) {
        if (f.kind == kestrova::FieldKind::Reserved) continue;
        for (size_t e = 0; e < f.elements(); ++e) {
            const char* x = reinterpret_cast<const char*>(&a) + f.offset + e * f.element_size();
            const char* y = reinterpret_cast<const char*>(&b) + f.offset + e * f.element_size();
            if (f.kind == kestrova::FieldKind::Text) {
                ASSERT_EQ(std::string_view(x, kestrova::BoundedLength(x, f.element_size())),
                          std::string_view(y, kestrova::BoundedLength(y, f.element_size())))
                    << f.name << "[" << e << "] of " << testing::PrintToString(text);
            } else {
                ASSERT_EQ(std::memcmp(x, y, f.element_size()), 0)
                    << f.name << "[" << e << "] of " << testing::PrintToString(text);
            }
        }
    }
}

TEST(ExplainApi, TheRecordInsideIsKestrovaParseSysInfosForRandomTexts) {
    SysInfo defaults{};
    ASSERT_EQ(Kestrova_ParseSysInfo("", &defaults), KESTROVA_STATUS_OK);
    std::vector<std::string> texts = kestrova::testing::OutcomeTexts();
    texts.push_back(kestrova::testing::SixteenChannelExplainText());
    kestrova::testing::RandomTexts random(20270103);
    for (int i = 0; i < 3000; ++i) texts.push_back(random.Next());

    std::set<std::string> outcomes, reasons;
    for (const std::string& text : texts) {
        const std::string doc = Explain(text);
        ASSERT_EQ(doc.rfind("{\"schema_version\": 1, \"Model\": ", 0), 0u) << doc;
        const Json d = JsonReader::Read(doc);
        SysInfo parsed{};
        // The library reads a NUL-terminated text: the same bytes, a NUL after.
        ASSERT_EQ(Kestrova_ParseSysInfo(text.c_str(), &parsed), KESTROVA_STATUS_OK);
        ExpectSameRecord(RecordOf(d, defaults), parsed, text);
        if (HasFatalFailure()) return;

        const Json& counts = d["line_counts"];
        const int64_t all = counts["taken"].number + counts["skipped"].number +
                            counts["refused"].number + counts["ignored"].number;
        ASSERT_EQ(all, static_cast<int64_t>(d["lines"].items.size()));
        for (const Json& line : d["lines"].items) {
            outcomes.insert(line["outcome"].text);
            reasons.insert(line["reason"].text);
            // The line's text is the text's own bytes, at its offset.
            const size_t offset = static_cast<size_t>(line["offset"].number);
            ASSERT_EQ(text.compare(offset, line["text"].text.size(), line["text"].text), 0);
        }
        for (const Json& w : d["warnings"].items) reasons.insert(w["code"].text);
    }
    // The texts come to every outcome, and to every reason.
    EXPECT_EQ(outcomes, (std::set<std::string>{"taken", "skipped", "refused", "ignored"}));
    for (const kestrova::explain::ReasonRow& row : kestrova::explain::Reasons()) {
        EXPECT_TRUE(reasons.count(row.code)) << row.code;
    }
}

TEST(ExplainApi, TheParseReadsUpToTheFirstNulOrTheLength) {
    // A text of its length alone, with no NUL after it: the bytes past the
    // end are never read (the buffer is exactly the text's size).
    const std::string text = "Model=QN8163\nLocation=Hall";
    const std::vector<char> exact(text.begin(), text.end());
    EXPECT_EQ(Explain(std::string_view(exact.data(), exact.size())), Explain(text));
    // A prefix of a longer text is a text of its own.
    EXPECT_EQ(Explain(std::string_view(text).substr(0, 12)), Explain("Model=QN8163"));
    // After a NUL nothing counts but the number of bytes, which the
    // warning names.
    const std::string a("Model=QN8163\0Location=A", 23);
    const std::string b("Model=QN8163\0HostName=B", 23);
    EXPECT_EQ(Explain(a), Explain(b));
    const Json d = JsonReader::Read(Explain(a));
    EXPECT_EQ(d["warnings"].items.at(0)["code"].text, "nul-byte");
    EXPECT_NE(d["warnings"].items.at(0)["message"].text.find("(12 of 23 bytes parsed)"),
              std::string::npos);
    // An empty text, at a pointer that holds nothing.
    EXPECT_NE(Explain(std::string_view("x", 0)).find("\"code\": \"empty-text\""),
              std::string::npos);
}

TEST(ExplainApi, AnIdsDocument) {
    const Json near = JsonReader::Read(ExplainId("qn5463-0123"));
    EXPECT_EQ(near.names.at(0), "schema_version");
    EXPECT_FALSE(near["supported"].boolean);
    EXPECT_EQ(near["suggestion"].text, "QN5463-0123");
    const Json mapped = JsonReader::Read(ExplainId("QN5463-0123"));
    EXPECT_TRUE(mapped["supported"].boolean);
    char name[KESTROVA_FRIENDLY_NAME_SIZE] = {};
    ASSERT_EQ(Kestrova_GetMappingFriendlyName("QN5463-0123", name), KESTROVA_STATUS_OK);
    EXPECT_EQ(mapped["FriendlyName"].text, name);
    EXPECT_FALSE(mapped.Has("suggestion"));
    EXPECT_FALSE(mapped["explanation"].items.empty());
}

// Many threads explain texts at once, each its own and the same ones; each
// document is the one a single thread gets.
TEST(ExplainThreads, ManyAtOnceGetTheDocumentsOfOne) {
    std::vector<std::string> texts = kestrova::testing::OutcomeTexts();
    texts.push_back(kestrova::testing::SixteenChannelExplainText());
    std::vector<std::string> expected;
    for (const std::string& t : texts) expected.push_back(Explain(t));
    const std::string id_expected = ExplainId("QN546-0123");

    constexpr int kThreads = 8;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (size_t i = 0; i < texts.size(); ++i) {
                    const size_t k = (i + static_cast<size_t>(t)) % texts.size();
                    char* json = nullptr;
                    size_t length = 0;
                    if (KestrovaExplain_SysInfo(texts[k].data(), texts[k].size(), &json, &length) !=
                            KESTROVA_STATUS_OK ||
                        std::string_view(json, length) != expected[k]) {
                        ++wrong[static_cast<size_t>(t)];
                    }
                    KestrovaExplain_Free(json);
                }
                char* json = nullptr;
                size_t length = 0;
                if (KestrovaExplain_Id("QN546-0123", &json, &length) != KESTROVA_STATUS_OK ||
                    std::string_view(json, length) != id_expected) {
                    ++wrong[static_cast<size_t>(t)];
                }
                KestrovaExplain_Free(json);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << t;
}

}  // namespace
