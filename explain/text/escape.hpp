// SPDX-License-Identifier: MIT
// Device texts and arguments as the tool shows them: always one line,
// never a raw control byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrova::explain {

// Appends text as a JSON string literal: bytes that are not printable
// ASCII are written as \u00XX, so any device text gives valid JSON.
void AppendJson(std::string& out, std::string_view text);

// Appends text for display: printable ASCII as it stands, every other byte
// and the backslash as \xHH. Where the display reads UTF-8
// (SetDisplayUtf8), a valid UTF-8 sequence of a character that prints
// stands as it is too; control characters (C1 included), the line and
// paragraph separators, the format characters (general category Cf: the
// marks that reorder text, the zero-width ones, the byte-order mark), the
// Hangul fillers, the noncharacters and a combining mark at the text's
// start stay escaped, byte by byte, as does every invalid sequence.
void AppendPrintable(std::string& out, std::string_view text);

// Appends text in double quotes, as AppendPrintable shows it and with a
// double quote within it as \x22: the quotes mark where a value ends, so
// no value can pass for what is written after it.
void AppendQuoted(std::string& out, std::string_view text);

// Appends a file's path as AppendPrintable shows a text, but on Windows,
// where the backslash parts the folders, with each backslash as it is:
// "C:\tickets\missing.txt", not "C:\x5ctickets\x5cmissing.txt".
void AppendPath(std::string& out, std::string_view path);
// AppendPath in double quotes.
std::string QuotedPath(std::string_view path);

// Whether the display reads UTF-8; false until set.
void SetDisplayUtf8(bool utf8);

// The length of the UTF-8 sequence at the start of text that the display
// shows as it is, or 0; at_start: nothing of the text stands before it.
// For the tests of the display.
size_t ShownUtf8Length(std::string_view text, bool at_start);

// The length of the run of bytes at the start of text that stand for
// themselves in display and in JSON.
size_t PlainRun(std::string_view text);

std::string Printable(std::string_view text);

// Appends "[n]", an element's index.
void AppendIndex(std::string& out, size_t n);

// Pads what out holds from start on with spaces to width bytes, so that
// the next text begins a column; a longer text is left as it is.
void PadColumn(std::string& out, size_t start, size_t width);

// Appends text, padded to width bytes.
void AppendColumn(std::string& out, std::string_view text, size_t width);

// Printable(text) in double quotes.
std::string Quoted(std::string_view text);

}  // namespace kestrova::explain
