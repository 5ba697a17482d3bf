// SPDX-License-Identifier: MIT
// The tool's display and JSON escapes: the run of plain bytes, at every
// length with each byte that ends a run at every place, and which UTF-8
// sequences the display shows as they are.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "escape.hpp"

namespace kestrova::cli {
namespace {

TEST(EscapePaths, RunEndsAtEveryByteThatIsEscaped) {
    // The bytes at the edges of the plain range, and the two plain bytes
    // at its ends.
    const char kSpecial[] = {'\0', '\x1f', '\x7f', '\x80', '\xff', '"', '\\', '\n'};
    std::string buffer(64 + 48, ' ');
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = "~ aZ09"[i % 6];
    for (size_t start = 0; start < 4; ++start) {  // unaligned starts too
        for (size_t length = 0; length <= 48; ++length) {
            std::string text = buffer.substr(start, length);
            ASSERT_EQ(PlainRun(text), length) << "all plain, length " << length;
            for (size_t at = 0; at < length; ++at) {
                for (const char special : kSpecial) {
                    std::string marked = text;
                    marked[at] = special;
                    ASSERT_EQ(PlainRun(marked), at)
                        << "byte " << int(static_cast<unsigned char>(special)) << " at " << at
                        << " of " << length;
                }
            }
        }
    }
}

TEST(DisplayUtf8, ShowsCharactersThatPrintAndEscapesTheRest) {
    struct Case {
        std::string_view text;
        size_t shown;  // the sequence at its start that stands as it is
    };
    const Case kCases[] = {
        {"\xc3\xa9", 2},          // é
        {"\xc2\xa0", 2},          // no-break space, the first after the C1 controls
        {"\xe2\x82\xac", 3},      // €
        {"\xf0\x9f\x98\x80", 4},  // an emoji
        {"\xf4\x8f\xbf\xbf", 4},  // U+10FFFF, the last code point
        {"\xc2\x85", 0},          // a C1 control
        {"\xc2\x9f", 0},          // the last C1 control
        {"\xe2\x80\xa8", 0},      // the line separator
        {"\xe2\x80\xae", 0},      // right-to-left override
        {"\xe2\x81\xa6", 0},      // left-to-right isolate
        {"\xef\xbb\xbf", 0},      // the byte-order mark
        {"\xc0\xaf", 0},          // overlong
        {"\xe0\x80\xaf", 0},      // overlong
        {"\xed\xa0\x80", 0},      // a surrogate
        {"\xf4\x90\x80\x80", 0},  // past U+10FFFF
        {"\xc3", 0},              // cut at the text's end
        {"\xc3(", 0},             // a lead byte without its tail
        {"\xa9", 0},              // a lone tail byte
        {"A", 0},                 // ASCII is the plain run's
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ShownUtf8Length(c.text), c.shown) << Printable(c.text);
    }
}

TEST(DisplayUtf8, ValidTextAsItIsWhereTheDisplayReadsUtf8) {
    const std::string_view text = "Caf\xc3\xa9 \"Nord\"\x01\xc3(\xe2\x80\xae";
    SetDisplayUtf8(false);
    EXPECT_EQ(Printable(text), "Caf\\xc3\\xa9 \"Nord\"\\x01\\xc3(\\xe2\\x80\\xae");
    SetDisplayUtf8(true);
    EXPECT_EQ(Printable(text), "Caf\xc3\xa9 \"Nord\"\\x01\\xc3(\\xe2\\x80\\xae");
    // JSON keeps one escape a byte, whatever the display reads.
    std::string json;
    AppendJson(json, "\xc3\xa9");
    EXPECT_EQ(json, "\"\\u00c3\\u00a9\"");
    SetDisplayUtf8(false);
}

}  // namespace
}  // namespace kestrova::cli
