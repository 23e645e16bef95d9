/*
 * Makes repeatable input for the fault tests and helps judge their results: the same size and seed
 * give the same bytes, two outputs are compared for where they part, and a window dump is searched
 * depth first.
 */
#include "fault_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace zepra::faults {

std::string sample_text(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size + 256);
    while (s.size() < size) {
        int len = 40 + static_cast<int>(rng() % 161);
        for (int i = 0; i < len; ++i) {
            unsigned r = rng() % 100;
            if (r < 15)
                s.push_back(' ');
            else if (r == 15)
                s.push_back('\t');
            else if (r == 16)
                s.push_back(static_cast<char>(0xE9));
            else
                s.push_back(static_cast<char>('a' + rng() % 26));
        }
        s += "\r\n";
    }
    // The last line usually overshoots; the cut can fall mid-line or between CR and LF, and size 1
    // leaves one character with no line end.
    s.resize(size);
    return s;
}

std::string first_difference(const std::string& got, const std::string& want) {
    // If one string is a prefix of the other, i stops at the shorter length: "ab" against "abc"
    // gives 2.
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    std::ostringstream o;
    o << "got " << got.size() << " bytes, want " << want.size() << "; first difference at byte "
      << i;
    return o.str();
}

bool tree_has_text(const nlohmann::json& node, const std::string& text) {
    if (node.contains("text") && node["text"].get<std::string>().find(text) != std::string::npos)
        return true;
    // A node with neither key ends the descent.
    for (const char* key : {"windows", "children"})
        if (node.contains(key))
            for (const auto& child : node[key])
                if (tree_has_text(child, text)) return true;
    return false;
}

}  // namespace zepra::faults
