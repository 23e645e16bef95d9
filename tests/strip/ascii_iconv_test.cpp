// --ascii beside `iconv -f UTF-8 -t ASCII//TRANSLIT`, character by character over Latin,
// Greek, Cyrillic, other scripts, punctuation, spaces, signs, arrows, mathematical and box
// drawing characters, and emoji. Where the two differ, the difference is one that is meant
// (and listed in the README): iconv writes "?" where zepra-strip has a form or drops the
// character as the program's rules do; a fraction comes without iconv's spaces around it; and
// the few characters below.

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Where zepra-strip and iconv give different forms on purpose.
const std::map<char32_t, const char*> MEANT = {
    {0x00AD, "a soft hyphen is invisible: dropped, not a hyphen"},
    {0x03BC, "the Greek mu is the letter m (the micro sign, U+00B5, is u)"},
    {0x201E, "the low double quote opens a quotation: \", not ,,"},
    {0x2022, "a bullet is *, as in plain text lists, not o"},
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(AsciiBesideIconv, DiffersOnlyWhereMeant) {
    const std::pair<char32_t, char32_t> ranges[] = {
        {0x00A0, 0x024F}, {0x0250, 0x02FF},   {0x0300, 0x036F},   {0x0370, 0x03FF},
        {0x0400, 0x04FF}, {0x0530, 0x058F},   {0x05D0, 0x05EA},   {0x0620, 0x064A},
        {0x0900, 0x097F}, {0x0E01, 0x0E3A},   {0x10A0, 0x10FF},   {0x1E00, 0x1FFF},
        {0x2000, 0x2BFF}, {0x2C60, 0x2C7F},   {0x3000, 0x30FF},   {0x4E00, 0x4E3F},
        {0xA720, 0xA7FF}, {0xAC00, 0xAC3F},   {0xFB00, 0xFB4F},   {0xFE30, 0xFE6F},
        {0xFF00, 0xFFEF}, {0x1D400, 0x1D7FF}, {0x1F100, 0x1F1FF}, {0x1F300, 0x1F64F}};
    std::vector<char32_t> codes;
    std::string text;
    for (const auto& [first, last] : ranges) {
        for (char32_t c = first; c <= last; ++c) {
            codes.push_back(c);
            // Between two letters, so that a form of spaces only still shows.
            text += "x" + utf8(c) + "x\n";
        }
    }
    zepra::testing::ScratchDir dir("iconv");
    const std::string in = dir.write("scripts.txt", text);
    const std::string theirs = dir.path("iconv.txt");
    const std::string ours = dir.path("ours.txt");
    ASSERT_EQ(
        std::system(
            ("LC_ALL=C.UTF-8 iconv -f UTF-8 -t ASCII//TRANSLIT " + in + " > " + theirs).c_str()),
        0);
    ASSERT_EQ(
        std::system(
            (std::string(ZEPRA_BIN_DIR) + "/zepra-strip -A -m 90 " + in + " " + ours).c_str()),
        0);
    const std::vector<std::string> a = lines_of(zepra::testing::read_file(theirs));
    const std::vector<std::string> b = lines_of(zepra::testing::read_file(ours));
    ASSERT_EQ(a.size(), codes.size());
    ASSERT_EQ(b.size(), codes.size());
    int same = 0, question_marks = 0, fractions = 0, meant = 0;
    std::string unmeant;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::string x = a[i].substr(1, a[i].size() - 2);
        const std::string y = b[i].substr(1, b[i].size() - 2);
        if (x == y) {
            ++same;
        } else if (x.find_first_not_of('?') == std::string::npos) {
            ++question_marks;  // iconv has no form; zepra-strip one or none
        } else if (x == " " + y + " ") {
            ++fractions;
        } else if (MEANT.count(codes[i]) != 0) {
            ++meant;
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codes[i]));
            unmeant += std::string(code) + ": iconv '" + x + "', zepra-strip '" + y + "'\n";
        }
    }
    EXPECT_EQ(unmeant, "");
    EXPECT_EQ(meant, static_cast<int>(MEANT.size()));
    // The comparison saw what it is for: most of Latin agrees, and the fractions are there.
    EXPECT_GT(same, 1500);
    EXPECT_GE(fractions, 19);
    EXPECT_GT(question_marks, 0);
}

}  // namespace
