// The progress line on a clock of the test's own: what it shows, when, and how it covers what
// stood before it.

#include "strip/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;
using zepra::strip::ProgressLine;

// A progress line on a clock that moves only when told, writing into memory.
class Progress : public ::testing::Test {
protected:
    Progress() : m_file(::open_memstream(&m_buffer, &m_size)) {}
    ~Progress() override {
        std::fclose(m_file);
        std::free(m_buffer);
    }

    ProgressLine line(const std::string& name, bool enabled = true) {
        return ProgressLine(
            name, enabled, [this] { return m_now; }, m_file);
    }
    void advance(std::chrono::milliseconds by) { m_now += by; }
    std::string written() {
        std::fflush(m_file);
        return std::string(m_buffer, m_size);
    }

private:
    std::chrono::steady_clock::time_point m_now{};
    char* m_buffer = nullptr;
    std::size_t m_size = 0;
    std::FILE* m_file;
};

// Nothing shows in the conversion's first second; the first step after it shows the line.
TEST_F(Progress, ShowsOnlyAfterTheFirstSecond) {
    ProgressLine p = line("big.txt");
    p.step(100, 1000);
    advance(999ms);
    p.step(100, 1000);
    p.done();  // under a second in all: no line, and nothing to end
    EXPECT_EQ(written(), "");
    advance(1ms);
    p.step(220, 1000);
    EXPECT_EQ(written(), "\rzepra-strip: big.txt:  42%");
    p.done();
    EXPECT_EQ(written(), "\rzepra-strip: big.txt:  42%\rzepra-strip: big.txt: done\n");
}

// A line that is off shows nothing, however long the run.
TEST_F(Progress, OffShowsNothing) {
    ProgressLine p = line("big.txt", false);
    advance(5s);
    p.step(500, 1000);
    p.interrupt();
    p.done();
    EXPECT_EQ(written(), "");
}

struct FigureCase {
    const char* name;
    std::uint64_t bytes;
    std::int64_t length;  // -1: not known
    const char* figure;
};

void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

class ProgressFigure : public Progress, public ::testing::WithParamInterface<FigureCase> {};

// The share of a source of known length; KiB and then MiB, rounded down, of one of unknown
// length (a pipe).
TEST_P(ProgressFigure, SaysHowFarTheConversionHasGot) {
    const FigureCase& c = GetParam();
    ProgressLine p = line("in");
    advance(1s);
    p.step(c.bytes, c.length);
    EXPECT_EQ(written(), std::string("\rzepra-strip: in: ") + c.figure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressFigure,
    ::testing::Values(FigureCase{"Nothing", 0, 1000, "  0%"},
                      FigureCase{"RoundedDown", 999, 1000, " 99%"},
                      FigureCase{"Whole", 1000, 1000, "100%"},
                      FigureCase{"MoreThanTheLengthSaid", 1500, 1000, "100%"},
                      FigureCase{"BeyondFourGiB", 5ull << 30, 10ll << 30, " 50%"},
                      FigureCase{"NoLengthUnderAKiB", 1023, -1, "0 KiB"},
                      FigureCase{"EmptyLengthCountsAsUnknown", 2048, 0, "2 KiB"},
                      FigureCase{"JustUnderAMiB", (1u << 20) - 1, -1, "1023 KiB"},
                      FigureCase{"AMiB", 1u << 20, -1, "1 MiB"},
                      FigureCase{"ManyMiB", (5u << 20) + (1u << 19), -1, "5 MiB"}),
    [](const ::testing::TestParamInfo<FigureCase>& p) { return std::string(p.param.name); });

// The line is rewritten only when its figure changes, and a shorter line covers a longer one
// before it with spaces.
TEST_F(Progress, RewritesInPlaceCoveringALongerLine) {
    ProgressLine p = line("pipe");
    advance(1s);
    p.step((1u << 20) - 1, -1);
    p.step(0, -1);
    advance(1s);
    p.step(1, -1);
    p.done();
    EXPECT_EQ(written(), "\rzepra-strip: pipe: 1023 KiB"
                         "\rzepra-strip: pipe: 1 MiB   "
                         "\rzepra-strip: pipe: done    \n");
}

// A message about to go to standard error gets a line of its own: the shown line is ended
// first, once.
TEST_F(Progress, EndsTheLineBeforeAMessage) {
    ProgressLine p = line("in");
    p.interrupt();  // nothing shown yet: nothing to end
    advance(2s);
    p.step(10, 100);
    p.interrupt();
    p.interrupt();
    EXPECT_EQ(written(), "\rzepra-strip: in:  10%\n");
    p.step(10, 100);
    p.done();
    EXPECT_EQ(written(),
              "\rzepra-strip: in:  10%\n\rzepra-strip: in:  20%\rzepra-strip: in: done\n");
}

}  // namespace
