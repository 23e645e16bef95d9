// What --check counts is what the conversion does: for random texts, at random margins and
// both line ends, the counts are the rules that the plain model of the rules saw fire.

#include "frame/channels/channels.h"
#include "program/program_state.h"
#include "strip/line_ends.h"
#include "support/rules_model.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using zepra::strip::CheckCounts;

// Built by position, so the line end comes first: {13, 60} keeps CR and sets the margin to 60.
struct Settings {
    int line_end;
    int margin;
};

CheckCounts counted(const std::string& path, const Settings& s) {
    zepra::Program task;
    zepra::conversion::set_startup_defaults(task.conv);
    task.conv.L_CAR = s.line_end;
    task.conv.L_C1 = s.margin;
    zepra::OPEN(task, "i", 1, path, 128);
    CheckCounts k = zepra::strip::check_input(task, {});
    zepra::CLOSEALL(task);
    return k;
}

std::uint64_t count_of(const std::string& s, char c) {
    return static_cast<std::uint64_t>(std::count(s.begin(), s.end(), c));
}

TEST(StripCheck, CountsWhatTheRulesDo) {
    zepra::testing::ScratchDir dir("check");
    std::mt19937 rng(11);
    std::vector<std::string> inputs = {
        "",
        "plain line\nand another\n",
        "no line end at all",
        "x\x1a",
        "x\x1a\x1a",
        "\x1a",
        "a\r\nb\r\n",
        std::string(200, 'w') + "\n",
        std::string(80, 'w') + "\r\n",
        "tab\there\n",
        "del \x7f kept\n",
        // A Ctrl-Z last in a buffer, with more after it, is a byte like any other.
        std::string(2047, 'c') + "\x1a" + "more\n",
        std::string(2047, 'c') + "\x1a" + std::string(2047, 'd') + "\x1a\x1a",
    };
    for (int i = 0; i < 12; ++i) {
        std::string text(5000 + rng() % 150000, ' ');
        for (char& ch : text) {
            const unsigned r = rng() % 100;
            ch = r < 70   ? static_cast<char>('a' + r % 26)
                 : r < 84 ? ' '
                 : r < 90 ? '\r'
                 : r < 96 ? '\n'
                          : static_cast<char>(rng() % 256);
        }
        if (i % 3 == 0) text.back() = '\x1a';
        inputs.push_back(text);
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string& input = inputs[i];
        const std::string in = dir.write("in", input);
        for (const Settings s : {Settings{10, 60}, Settings{13, 60}, Settings{10, -1},
                                 Settings{13, static_cast<int>(rng() % 90)}}) {
            SCOPED_TRACE("input " + std::to_string(i) + ", line end " + std::to_string(s.line_end) +
                         ", margin " + std::to_string(s.margin));
            const CheckCounts k = counted(in, s);
            zepra::model::Conversion m;
            m.car = s.line_end;
            m.margin = s.margin;
            const std::string out = m.run(input).output;
            EXPECT_EQ(k.lf, count_of(input, '\n'));
            EXPECT_EQ(k.cr, count_of(input, '\r'));
            EXPECT_EQ(k.margin_breaks, m.fired.soft_breaks);
            EXPECT_EQ(k.hard_breaks, m.fired.hard_breaks);
            // Dropped: what the copy rule drops but the line ends, and a Ctrl-Z that ends it.
            EXPECT_EQ(k.dropped, m.fired.dropped - m.fired.line_ends - m.fired.soft_breaks +
                                     (input.size() - zepra::model::data_of(input).size()));
            EXPECT_EQ(k.unchanged(), out == input);
        }
    }
}

}  // namespace
