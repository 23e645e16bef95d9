// The character filter through whole conversions from a real input file to a real output
// file: the rules, the consequences of their order, the margins, the column count carried
// into the next conversion, and the bulk loop giving exactly what the byte-by-byte loop gives.

#include "program/filter.h"

#include "strip/strip.h"
#include "support/conversion_fixture.h"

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
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "bulk loop" : "byte-by-byte loop");
        m_task->conv.L_CAR = c.line_end;
        m_task->conv.L_C1 = c.margin;
        m_task->conv.L_COUNT = c.start_count;
        std::string out = convert(c.input, fast);
        EXPECT_EQ(out, c.expected) << "got:\n"
                                   << hex_dump(out) << "\nwant:\n"
                                   << hex_dump(c.expected);
        EXPECT_EQ(m_task->conv.L_COUNT, c.end_count);
        EXPECT_TRUE(m_box.shown.empty());
    }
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

// Random inputs rich in what the rules care about, with every margin class and buffer sizes
// that put buffer ends everywhere: the bulk loop, also stopped and resumed at random points,
// must leave the same output and the same variables as the byte-by-byte loop.
TEST_F(ConversionTest, BulkLoopMatchesByteByByteLoop) {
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
        std::uint32_t capacity =
            std::array<std::uint32_t, 5>{2048, 1, 2, 77, strip::STRIP_CAPACITY}[rng() % 5];
        int start_count = static_cast<int>(rng() % 81);
        std::uint64_t step = rng() % 3 == 0 ? 1 + rng() % 500 : UINT64_MAX;
        SCOPED_TRACE("round " + std::to_string(round) + " margin " + std::to_string(margin) +
                     " line end " + std::to_string(line_end) + " capacity " +
                     std::to_string(capacity));

        std::string outputs[2];
        conversion::ConversionVars* c = &m_task->conv;
        std::int32_t finals[2][3];
        for (int fast = 0; fast < 2; ++fast) {
            c->L_CAR = line_end;
            c->L_C1 = margin;
            c->L_COUNT = start_count;
            c->L_FLAG = 0;
            c->L_GRAB = 0;
            m_task->channels.channel_capacity = capacity;
            std::string in = m_dir.write("rin", input);
            std::string out = m_dir.path("rout" + std::to_string(fast));
            OPEN(*m_task, "i", 1, in, 128);
            OPEN(*m_task, "o", 2, out, 128);
            if (fast) {
                while (!conversion::convert_bytes(*m_task, step).at_end) {}
            } else {
                conversion::convert_bytes_per_byte(*m_task, UINT64_MAX);
            }
            CLOSE(*m_task, 1);
            CLOSE(*m_task, 2);
            outputs[fast] = ScratchDir::read(out);
            finals[fast][0] = c->L_COUNT;
            finals[fast][1] = c->L_FLAG;
            finals[fast][2] = c->L_GRAB;
        }
        ASSERT_EQ(outputs[1], outputs[0]);
        EXPECT_EQ(finals[1][0], finals[0][0]);
        EXPECT_EQ(finals[1][1], finals[0][1]);
        EXPECT_EQ(finals[1][2], finals[0][2]);
    }
}

// Text as the program meets it (CR LF lines of words), where the bulk loop copies whole
// stretches between line ends and puts the soft breaks in place: words long enough for hard
// breaks, spaces in runs, the hard limit moved below, at and above the margin (and negative),
// and buffers that end inside a line.
TEST_F(ConversionTest, BulkLoopMatchesByteByByteLoopOnText) {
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

        // The output, and the variables after every step of `step` bytes.
        std::string outputs[2];
        std::vector<std::array<std::int32_t, 3>> states[2];
        conversion::ConversionVars* c = &m_task->conv;
        for (int fast = 0; fast < 2; ++fast) {
            c->L_CAR = 10;
            c->L_C1 = margin;
            c->L_LAST = last;
            c->L_COUNT = start_count;
            c->L_FLAG = 0;
            c->L_GRAB = 0;
            m_task->channels.channel_capacity = capacity;
            std::string out = m_dir.path("tout" + std::to_string(fast));
            OPEN(*m_task, "i", 1, m_dir.write("tin", input), 128);
            OPEN(*m_task, "o", 2, out, 128);
            for (bool at_end = false; !at_end;) {
                at_end = (fast ? conversion::convert_bytes(*m_task, step)
                               : conversion::convert_bytes_per_byte(*m_task, step))
                             .at_end;
                states[fast].push_back({c->L_COUNT, c->L_FLAG, c->L_GRAB});
            }
            CLOSE(*m_task, 1);
            CLOSE(*m_task, 2);
            outputs[fast] = ScratchDir::read(out);
        }
        ASSERT_EQ(outputs[1], outputs[0]);
        EXPECT_EQ(states[1], states[0]);
    }
}

}  // namespace
}  // namespace zepra::testing
