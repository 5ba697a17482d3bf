// SPDX-License-Identifier: MIT
// Writes the random texts of the explanation tests (explain_texts.hpp) and
// the fixed ones that come to every outcome into a folder, one file each,
// for the tests that hand them to the tool.
//   write_random_texts DIR COUNT SEED
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "explain_texts.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: write_random_texts DIR COUNT SEED\n";
        return 2;
    }
    const std::string dir = argv[1];
    const int count = std::atoi(argv[2]);
    kestrova::testing::RandomTexts random(
        static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    int n = 0;
    const auto write = [&](const std::string& text) {
        std::ofstream(dir + "/text-" + std::to_string(n++) + ".txt", std::ios::binary) << text;
    };
    for (const std::string& t : kestrova::testing::OutcomeTexts()) write(t);
    write(kestrova::testing::SixteenChannelExplainText());
    for (int i = 0; i < count; ++i) write(random.Next());
    return 0;
}
