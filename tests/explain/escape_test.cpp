// SPDX-License-Identifier: MIT
// The tool's display and JSON escapes: the run of plain bytes, at every
// length across the 8- and 16-byte blocks of its fast path with each byte
// that ends a run at every place, and which UTF-8 sequences the display
// shows as they are.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "escape.hpp"

namespace kestrova::explain {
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
        size_t shown;           // the sequence at its start that stands as it is...
        size_t shown_at_start;  // ...and when it begins the text
    };
    const Case kCases[] = {
        {"\xc3\xa9", 2, 2},          // é
        {"\xc2\xa0", 2, 2},          // no-break space, the first after the C1 controls
        {"\xe2\x82\xac", 3, 3},      // €
        {"\xf0\x9f\x98\x80", 4, 4},  // an emoji
        {"\xf4\x8f\xbf\xbd", 4, 4},  // U+10FFFD, the last that is no noncharacter
        {"\xdf\xbf", 2, 2},          // U+07FF, the last of two bytes
        {"\xe0\xa0\x80", 3, 3},      // U+0800, the first of three
        {"\xef\xbf\xbd", 3, 3},      // U+FFFD, the last of three that prints
        {"\xf0\x90\x80\x80", 4, 4},  // U+10000, the first of four
        {"\xc2\x85", 0, 0},          // a C1 control
        {"\xc2\x9f", 0, 0},          // the last C1 control
        {"\xe2\x80\xa8", 0, 0},      // the line separator
        {"\xe2\x80\xa9", 0, 0},      // the paragraph separator
        // Format characters (Cf): reordering, zero-width, hidden.
        {"\xe2\x80\xae", 0, 0},      // right-to-left override
        {"\xe2\x81\xa6", 0, 0},      // left-to-right isolate
        {"\xef\xbb\xbf", 0, 0},      // the byte-order mark
        {"\xe2\x80\x8b", 0, 0},      // zero-width space
        {"\xe2\x80\x8d", 0, 0},      // zero-width joiner
        {"\xc2\xad", 0, 0},          // soft hyphen, the first of them
        {"\xe2\x81\xa0", 0, 0},      // word joiner
        {"\xf3\xa0\x81\x81", 0, 0},  // a tag character, U+E0041
        {"\xe2\x81\xb0", 3, 3},      // U+2070 superscript zero, just past them
        // The Hangul fillers, which show as nothing.
        {"\xe1\x85\x9f", 0, 0},  // U+115F
        {"\xe1\x85\xa0", 0, 0},  // U+1160
        {"\xe3\x85\xa4", 0, 0},  // U+3164
        {"\xef\xbe\xa0", 0, 0},  // U+FFA0
        {"\xe1\x85\xa1", 3, 3},  // U+1161, a vowel that prints
        // Marks that show as nothing, also after a letter.
        {"\xcd\x8f", 0, 0},          // U+034F combining grapheme joiner
        {"\xef\xb8\x80", 0, 0},      // U+FE00, the first variation selector
        {"\xef\xb8\x8f", 0, 0},      // U+FE0F, the emoji one, the last
        {"\xef\xb8\x90", 3, 3},      // U+FE10, a vertical comma, just past them
        {"\xe1\xa0\x8b", 0, 0},      // U+180B, a Mongolian free variation selector
        {"\xe1\xa0\x8f", 0, 0},      // U+180F, the fourth of them
        {"\xf3\xa0\x84\x80", 0, 0},  // U+E0100, of the supplement
        {"\xf3\xa0\x87\xaf", 0, 0},  // U+E01EF, its last
        {"\xcd\x8e", 2, 0},          // U+034E, a combining mark that shows
        // Noncharacters.
        {"\xef\xb7\x90", 0, 0},      // U+FDD0
        {"\xef\xb7\xaf", 0, 0},      // U+FDEF
        {"\xef\xb7\xb0", 3, 3},      // U+FDF0, a character
        {"\xef\xbf\xbe", 0, 0},      // U+FFFE
        {"\xf0\x9f\xbf\xbf", 0, 0},  // U+1FFFF
        {"\xf4\x8f\xbf\xbf", 0, 0},  // U+10FFFF
        // A combining mark shows on what stands before it, and is escaped
        // where nothing of the text does.
        {"\xcc\x81", 2, 0},      // U+0301 combining acute accent (Mn)
        {"\xe0\xa4\x83", 3, 0},  // U+0903 (Mc)
        {"\xe2\x83\x9d", 3, 0},  // U+20DD enclosing circle (Me)
        // Invalid.
        {"\xc0\xaf", 0, 0},          // overlong
        {"\xe0\x80\xaf", 0, 0},      // overlong
        {"\xe0\x83\xa9", 0, 0},      // U+00E9 overlong, in three bytes
        {"\xf0\x82\x82\xac", 0, 0},  // U+20AC overlong, in four bytes
        {"\xed\xa0\x80", 0, 0},      // a surrogate
        {"\xf4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xc3", 0, 0},              // cut at the text's end
        {"\xc3(", 0, 0},             // a lead byte without its tail
        {"\xa9", 0, 0},              // a lone tail byte
        {"A", 0, 0},                 // ASCII is the plain run's
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ShownUtf8Length(c.text, false), c.shown) << Printable(c.text);
        EXPECT_EQ(ShownUtf8Length(c.text, true), c.shown_at_start) << Printable(c.text);
    }
}

TEST(DisplayUtf8, ValidTextAsItIsWhereTheDisplayReadsUtf8) {
    const std::string_view text = "Caf\xc3\xa9 \"Nord\"\x01\xc3(\xe2\x80\xae";
    SetDisplayUtf8(false);
    EXPECT_EQ(Printable(text), "Caf\\xc3\\xa9 \"Nord\"\\x01\\xc3(\\xe2\\x80\\xae");
    SetDisplayUtf8(true);
    EXPECT_EQ(Printable(text), "Caf\xc3\xa9 \"Nord\"\\x01\\xc3(\\xe2\\x80\\xae");
    // "gate\u200b-east" is not shown as "gate-east"; a combining mark at
    // the start of a text is escaped, the same mark after a letter is not.
    EXPECT_EQ(Printable("gate\xe2\x80\x8b-east"), "gate\\xe2\\x80\\x8b-east");
    // A variation selector after a letter is not shown as that letter alone.
    EXPECT_EQ(Printable("gate\xef\xb8\x8f-east"), "gate\\xef\\xb8\\x8f-east");
    EXPECT_EQ(Printable("\xcc\x81"
                        "e\xcc\x81"),
              "\\xcc\\x81"
              "e\xcc\x81");
    // JSON keeps one escape a byte, whatever the display reads.
    std::string json;
    AppendJson(json, "\xc3\xa9");
    EXPECT_EQ(json, "\"\\u00c3\\u00a9\"");
    SetDisplayUtf8(false);
}

}  // namespace
}  // namespace kestrova::explain
