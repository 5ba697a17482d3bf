// SPDX-License-Identifier: MIT
#include "doc_sections.hpp"

#include <cstddef>
#include <fstream>
#include <iostream>
#include <iterator>

namespace kestrova::docgen {
namespace {

// Replaces what stands between the markers of each section; false when a
// marker is missing.
bool Fill(std::string& doc, const Section& s) {
    const std::string begin = std::string("<!-- generated: ") + s.name + " -->\n";
    const std::string end = std::string("<!-- end generated: ") + s.name + " -->";
    const size_t b = doc.find(begin);
    if (b == std::string::npos) return false;
    const size_t from = b + begin.size();
    const size_t e = doc.find(end, from);
    if (e == std::string::npos) return false;
    doc.replace(from, e - from, s.text);
    return true;
}

}  // namespace

std::string Code(std::string_view text) {
    return "`" + std::string(text) + "`";
}

int RunSections(int argc, char** argv, const char* program, const char* source,
                const char* regenerate, std::vector<Section> (*sections)()) {
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: " << program << " [--check] DOC\n";
        return 2;
    }
    const char* path = argv[argc - 1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return 2;
    }
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string doc = old;
    for (const Section& s : sections()) {
        if (!Fill(doc, s)) {
            std::cerr << path << ": no markers for the generated table \"" << s.name << "\"\n";
            return 2;
        }
    }
    if (doc == old) return 0;
    if (check) {
        std::cerr << path << ": its tables differ from " << source << "; regenerate them with\n  "
                  << regenerate << "\n";
        return 1;
    }
    std::ofstream(path, std::ios::binary) << doc;
    std::cout << path << ": tables regenerated\n";
    return 0;
}

}  // namespace kestrova::docgen
