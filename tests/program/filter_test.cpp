// The character filter through whole conversions from a real input file to a real output
// file: the rules, the consequences of their order, the margins, the column count carried
// into the next conversion, and the block filter giving exactly what the plain model of the
// rules gives (tests/support/rules_model.h).

#include "program/filter.h"

#include "strip/strip.h"
#include "support/conversion_fixture.h"
#include "support/rules_model.h"

#include <random>
#include <vector>

namespace zepra::testing {
namespace {

std::string letters(int n) { return std::string(static_cast<std::size_t>(n), 'a'); }

struct FilterCase {
    const char* name;
    std::string input;
    int line_end;
    int margin;
    int start_count;
    std::string expected;
    int end_count;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

std::string all_bytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

std::string bytes_from(int first, int last) {
    std::string s;
    for (int b = first; b <= last; ++b) s += static_cast<char>(b);
    return s;
}

const FilterCase FILTER_CASES[] = {
    {"CrLfBecomesLf", "ab\r\ncd\r\n", 10, 60, 0, "ab\ncd\n", 0},
    {"CrLfBecomesCr", "ab\r\ncd\r\n", 13, 60, 0, "ab\rcd\r", 0},
    {"LfLinesJoinUnderCr", "ab\ncd\n", 13, 60, 0, "abcd", 4},
    {"CrLinesJoinUnderLf", "ab\rcd\r", 10, 60, 0, "abcd", 4},
    {"EmptyLinesSurvive", "a\n\n\nb", 10, 60, 0, "a\n\n\nb", 1},
    {"TabDroppedWithoutColumn", "a\tb", 10, 60, 0, "ab", 2},
    {"Byte127Copied", "\x7f", 10, 60, 0, "\x7f", 1},
    // After the LF, 32..111 fill the line; 112 arrives at 80 and starts the next one.
    {"AllByteValues", all_bytes(), 10, 60, 0,
     "\n" + bytes_from(32, 111) + "\n" + bytes_from(112, 127), 16},
    {"AllByteValuesCr", all_bytes(), 13, 60, 0,
     "\r" + bytes_from(32, 111) + "\r" + bytes_from(112, 127), 16},
    {"EightyOneLetters", letters(81), 10, 60, 0, letters(80) + "\na", 1},
    {"EightyLettersNoLineEnd", letters(80), 10, 60, 0, letters(80), 80},
    {"EightyThenCrLfUnderLf", letters(80) + "\r\nb", 10, 60, 0, letters(80) + "\n\nb", 1},
    {"EightyThenCrLfUnderCr", letters(80) + "\r\nb", 13, 60, 0, letters(80) + "\rb", 1},
    {"SoftBreakAfterSixtyOne", letters(61) + " b", 10, 60, 0, letters(61) + "\nb", 1},
    {"NoBreakAtSixty", letters(60) + " b", 10, 60, 0, letters(60) + " b", 62},
    {"MarginZero", "a b  c", 10, 0, 0, "a\nb\n c", 2},
    {"MarginMinusOne", "  ", 10, -1, 0, "\n\n", 0},
    {"MarginNegativeAtLineStart", " a", 10, -5, 0, "\na", 1},
    {"MarginEighty", letters(80) + " b", 10, 80, 0, letters(80) + "\n b", 2},
    {"MarginSeventyNine", letters(79) + " b", 10, 79, 0, letters(79) + " \nb", 1},
    {"MarginBeyondEightyOnlyHardBreaks", letters(70) + " " + letters(70) + " ", 10, 1000, 0,
     letters(70) + " " + letters(9) + "\n" + letters(61) + " ", 62},
    {"DroppedByteAfterEightyBreaks", letters(80) + "\t", 10, 60, 0, letters(80) + "\n", 0},
    {"HighByteAfterEightyBreaks", letters(80) + "\xe9" + "b", 10, 60, 0, letters(80) + "\nb", 1},
    {"CtrlZInsideIsDropped",
     "a\x1a"
     "b",
     10, 60, 0, "ab", 2},
    {"EmptyInputKeepsCount", "", 10, 60, 50, "", 50},
    {"CountFromEarlierRun", letters(31), 10, 60, 50, letters(30) + "\na", 1},
};

class FilterTable : public ConversionTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTable, OutputAndColumn) {
    const FilterCase& c = GetParam();
    m_task->conv.L_CAR = c.line_end;
    m_task->conv.L_C1 = c.margin;
    m_task->conv.L_COUNT = c.start_count;
    std::string out = convert(c.input);
    EXPECT_EQ(out, c.expected) << "got:\n" << hex_dump(out) << "\nwant:\n" << hex_dump(c.expected);
    EXPECT_EQ(m_task->conv.L_COUNT, c.end_count);
    EXPECT_TRUE(m_box.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Rules, FilterTable, ::testing::ValuesIn(FILTER_CASES),
                         [](const ::testing::TestParamInfo<FilterCase>& p) {
                             return std::string(p.param.name);
                         });

// The flag says whether the byte reached the output as itself; a space turned into a line
// end leaves 255 in L_GRAB.
struct FlagCase {
    const char* name;
    int byte;
    int count_before;
    int flag;
    int grab_after;
};

const FlagCase FLAG_CASES[] = {
    {"Letter", 'a', 0, 0, 'a'},
    {"Tab", '\t', 0, 1, '\t'},
    {"LineEnd", 10, 5, 1, 10},
    {"OtherLineEnd", 13, 5, 1, 13},
    {"HighByte", 0xFF, 0, 1, 0xFF},
    {"SpaceCopied", ' ', 0, 0, ' '},
    {"SpaceBecomesLineEnd", ' ', 61, 1, 255},
    {"LetterAfterHardBreak", 'a', 80, 0, 'a'},
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class FilterFlag : public ConversionTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FilterFlag, FlagAndGrab) {
    const FlagCase& c = GetParam();
    OPEN(*m_task, "o", 2, m_dir.path("flag.out"), 128);
    m_task->conv.L_COUNT = c.count_before;
    m_task->conv.L_FLAG = 7;
    m_task->conv.L_GRAB = c.byte;
    conversion::P_DO_CHECK(*m_task);
    EXPECT_EQ(m_task->conv.L_FLAG, c.flag);
    EXPECT_EQ(m_task->conv.L_GRAB, c.grab_after);
}

INSTANTIATE_TEST_SUITE_P(Rules, FilterFlag, ::testing::ValuesIn(FLAG_CASES),
                         [](const ::testing::TestParamInfo<FlagCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(ConversionTest, SecondConversionStartsWithTheColumnLeftByTheFirst) {
    EXPECT_EQ(convert(letters(50)), letters(50));
    // 30 more fit the line that the first output left open, then the hard break comes.
    EXPECT_EQ(convert(letters(35)), letters(30) + "\n" + letters(5));
}

// The filter's variables after a stretch of input: L_COUNT, L_FLAG, L_GRAB.
using FilterVars = std::array<std::int32_t, 3>;

// Converts `input` through the channels, with steps of `step` bytes, and what the plain model
// makes of it: the output, and the variables after every step and at the end.
struct Sides {
    std::string output;
    std::vector<FilterVars> vars;
};

Sides model_of(const std::string& input, const conversion::ConversionVars& c, std::uint64_t step) {
    model::Filter m;
    m.car = c.L_CAR;
    m.margin = c.L_C1;
    m.last = c.L_LAST;
    m.count = c.L_COUNT;
    m.grab = c.L_GRAB;
    m.flag = c.L_FLAG;
    Sides want;
    const std::string data = model::data_of(input);
    for (std::size_t i = 0; i < data.size(); ++i) {
        m.filter(static_cast<std::uint8_t>(data[i]), want.output);
        if ((i + 1) % step == 0) want.vars.push_back({m.count, m.flag, m.grab});
    }
    want.vars.push_back({m.count, m.flag, m.grab});
    return want;
}

Sides converted(Program& program, ScratchDir& dir, const std::string& input, std::uint64_t step) {
    Sides got;
    const std::string out = dir.path("rout");
    OPEN(program, "i", 1, dir.write("rin", input), 128);
    OPEN(program, "o", 2, out, 128);
    const conversion::ConversionVars& c = program.conv;
    run_filter(program, step, [&] { got.vars.push_back({c.L_COUNT, c.L_FLAG, c.L_GRAB}); });
    CLOSE(program, 1);
    CLOSE(program, 2);
    got.output = ScratchDir::read(out);
    return got;
}

// Sets the variables a conversion starts from, converts `input` through the channels of
// `capacity` bytes with steps of `step` bytes, and checks output and variables against the model.
void expect_as_the_model(Program& program, ScratchDir& dir, const std::string& input,
                         std::int32_t line_end, std::int32_t margin, std::int32_t last,
                         std::int32_t start_count, std::uint32_t capacity, std::uint64_t step) {
    conversion::ConversionVars& c = program.conv;
    c.L_CAR = line_end;
    c.L_C1 = margin;
    c.L_LAST = last;
    c.L_COUNT = start_count;
    c.L_FLAG = 0;
    c.L_GRAB = 0;
    program.channels.channel_capacity = capacity;
    const Sides want = model_of(input, c, step);
    const Sides got = converted(program, dir, input, step);
    ASSERT_EQ(got.output, want.output);
    EXPECT_EQ(got.vars, want.vars);
}

// Random inputs rich in what the rules care about, with every margin class and buffer sizes
// that put buffer ends everywhere: the block filter, also stopped and resumed at random
// points, must leave the same output and the same variables as the model.
TEST_F(ConversionTest, BlockFilterMatchesTheModel) {
    std::mt19937 rng(20240101);
    const std::string alphabet = "abcdefgh      \t\r\n\r\n\x1a\x7f\x80\xff\x00\x1f";
    for (int round = 0; round < 120; ++round) {
        std::size_t length = rng() % (round % 10 == 0 ? 40000 : 3000);
        std::string input(length, 'x');
        int mix = static_cast<int>(rng() % 3);
        for (char& ch : input) {
            if (mix == 0)
                ch = alphabet[rng() % alphabet.size()];
            else if (mix == 1)
                ch = static_cast<char>(rng() % 256);
            else
                ch = (rng() % 90 == 0) ? '\n' : (rng() % 7 == 0 ? ' ' : 'a' + rng() % 26);
        }
        if (rng() % 4 == 0 && !input.empty()) input.back() = '\x1a';
        int margin = static_cast<int>(rng() % 95) - 4;
        // The program's two line-end bytes mostly, and the odd ones the rules allow: the space
        // (whose own line end comes before a soft break's), a byte the copy rule keeps, and
        // one it drops.
        int line_end = std::array<int, 7>{10, 13, 10, 13, 32, 'a', 200}[rng() % 7];
        // Capacity 1 is left out: its look past a Ctrl-Z reads nothing, so that every Ctrl-Z
        // ends the input, which the model does not know.
        std::uint32_t capacity =
            std::array<std::uint32_t, 5>{2048, 3, 2, 77, strip::STRIP_CAPACITY}[rng() % 5];
        int start_count = static_cast<int>(rng() % 81);
        std::uint64_t step = rng() % 3 == 0 ? 1 + rng() % 500 : NO_STEP;
        SCOPED_TRACE("round " + std::to_string(round) + " margin " + std::to_string(margin) +
                     " line end " + std::to_string(line_end) + " capacity " +
                     std::to_string(capacity));

        expect_as_the_model(*m_task, m_dir, input, line_end, margin, m_task->conv.L_LAST,
                            start_count, capacity, step);
        if (HasFatalFailure()) return;
    }
}

// Text as the program meets it (CR LF lines of words), where the block filter copies whole
// stretches between line ends and puts the soft breaks in place: words long enough for hard
// breaks, spaces in runs, the hard limit moved below, at and above the margin (and negative),
// and buffers that end inside a line.
TEST_F(ConversionTest, BlockFilterMatchesTheModelOnText) {
    std::mt19937 rng(424242);
    for (int round = 0; round < 120; ++round) {
        std::string input;
        const std::size_t length = 500 + rng() % 6000;
        const int longest_word = 1 + static_cast<int>(rng() % 40);
        while (input.size() < length) {
            const int word = 1 + static_cast<int>(rng() % std::uint32_t(longest_word));
            for (int k = 0; k < word; ++k) input.push_back(static_cast<char>('!' + rng() % 94));
            input.append(rng() % 5 == 0 ? "  " : " ");
            if (rng() % 15 == 0) input.append(rng() % 4 == 0 ? "\n" : "\r\n");
        }
        // Half the rounds keep the margin within 32 of the hard limit, as the program's
        // settings do; the start count goes past the hard limit too.
        const int margin =
            rng() % 2 ? static_cast<int>(rng() % 100) - 5 : 79 - static_cast<int>(rng() % 33);
        const int last =
            std::array<int, 5>{79, 79, margin, static_cast<int>(rng() % 120), -1}[rng() % 5];
        const std::uint32_t capacity =
            std::array<std::uint32_t, 4>{2048, 77, 5, strip::STRIP_CAPACITY}[rng() % 4];
        const int start_count = static_cast<int>(rng() % 90);
        const std::uint64_t step = 1 + rng() % 400;
        SCOPED_TRACE("round " + std::to_string(round) + " margin " + std::to_string(margin) +
                     " last " + std::to_string(last) + " capacity " + std::to_string(capacity));

        expect_as_the_model(*m_task, m_dir, input, 10, margin, last, start_count, capacity, step);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace zepra::testing
