// SPDX-License-Identifier: MIT
// The tool's output stream: whatever the sizes of the pieces and however
// they reach it (gathered, or a whole block written as it stands), every
// byte reaches the file once and in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "output.hpp"

namespace kestrova::cli {
namespace {

std::string Contents(std::FILE* f) {
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    return s;
}

TEST(Sink, EveryPieceReachesTheFileOnceAndInOrder) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string block(40000, 'b');  // more than the stream's block
    const std::string other(40000, 'd');
    {
        Sink sink(fileno(f), false);
        sink.text() += 'a';  // a write of one byte
        sink.Flush();
        sink.Write(block);  // nothing gathered: written as it stands
        sink.text() += 'c';
        sink.Pending();     // gathered, far less than a block
        sink.Write(other);  // after what was gathered, not before it
        sink.text() += 'e';
        sink.Flush();
    }
    EXPECT_EQ(Contents(f), "a" + block + "c" + other + "e");
    std::fclose(f);
}

}  // namespace
}  // namespace kestrova::cli
