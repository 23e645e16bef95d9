// The conversion driver with filters of its own making, apart from the program's rules: a
// filter that makes more than it takes, one that holds bytes back, an observer's steps, a
// check that makes nothing, and a shut-down that cuts a run short.

#include "frame/conversion/driver.h"
#include "support/conversion_fixture.h"
#include "support/frame_fixture.h"
#include "support/system_call_faults.h"

#include <algorithm>

namespace zepra::testing {
namespace {

std::string text_of(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// Each byte `times` times: it stops where the room would not hold a byte's worth.
struct Repeat final : ByteFilter {
    explicit Repeat(std::size_t t) : times(t) {}
    std::size_t times;
    Filtered filter(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override {
        const std::size_t n = std::min(in.size(), out.size() / times);
        for (std::size_t i = 0; i < n; ++i)
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i * times), times, in[i]);
        return {n, n * times};
    }
    std::size_t growth() const override { return times; }
};

// Holds the last byte of each call back and puts it out first at the next, or at the end.
struct HoldLast final : ByteFilter {
    int held = -1;
    Filtered filter(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override {
        std::size_t made = 0;
        if (held >= 0) out[made++] = static_cast<std::uint8_t>(held);
        held = -1;
        if (in.empty()) return {0, made};
        const std::size_t n = std::min(in.size(), out.size() - made + 1);
        std::copy_n(in.begin(), n - 1, out.begin() + static_cast<std::ptrdiff_t>(made));
        held = in[n - 1];
        return {n, made + n - 1};
    }
    std::size_t growth() const override { return 1; }
};

// Steps of `step` bytes, which no call may pass.
struct Steps final : ConversionObserver {
    explicit Steps(std::uint64_t s) : step(s), left(s) {}
    std::uint64_t step, left;
    std::uint64_t steps = 0;
    std::uint64_t calls = 0;
    std::uint64_t until_step() override { return left; }
    void converted(std::uint64_t bytes) override {
        ++calls;
        EXPECT_GE(bytes, 1u);
        EXPECT_LE(bytes, left);
        left -= bytes;
        if (left == 0) {
            ++steps;
            left = step;
        }
    }
};

struct DriverCase {
    const char* name;
    std::size_t input;
    std::uint32_t capacity;
    std::size_t times;
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }

const DriverCase DRIVER_CASES[] = {
    {"Program", 10000, 2048, 1},
    {"TwiceIntoTheProgramsBuffers", 10000, 2048, 2},
    {"TripleIntoOddBuffers", 5000, 77, 3},
    {"MoreThanABufferPerByte", 300, 5, 9},
};

class Driver : public ConversionTest, public ::testing::WithParamInterface<DriverCase> {};

// Whatever the filter makes reaches the output in order, a buffer written out exactly when it
// is full and the rest at the close, as PRCHR would write it.
TEST_P(Driver, OutputGoesOutBufferByBuffer) {
    const DriverCase& c = GetParam();
    const std::string input = text_of(c.input);
    std::string want;
    for (const char ch : input) want.append(c.times, ch);
    m_task->channels.channel_capacity = c.capacity;
    const std::string out = m_dir.path("out");
    OPEN(*m_task, "i", 1, m_dir.write("in", input), 128);
    OPEN(*m_task, "o", 2, out, 128);
    FaultySystemCalls calls;
    Repeat filter(c.times);
    Steps steps(NO_STEP);
    const ConversionOutcome r = run_conversion(*m_task, 1, 2, filter, steps);
    EXPECT_TRUE(r.at_end);
    EXPECT_EQ(r.converted, input.size());
    EXPECT_EQ(calls.count(Call::write), static_cast<int>(want.size() / c.capacity));
    CLOSE(*m_task, 2);
    CLOSE(*m_task, 1);
    EXPECT_EQ(calls.count(Call::write),
              static_cast<int>((want.size() + c.capacity - 1) / c.capacity));
    EXPECT_TRUE(ScratchDir::read(out) == want);
}

INSTANTIATE_TEST_SUITE_P(Filters, Driver, ::testing::ValuesIn(DRIVER_CASES),
                         [](const ::testing::TestParamInfo<DriverCase>& p) {
                             return std::string(p.param.name);
                         });

// What a filter holds back as its state goes out at the end of the input.
TEST_F(ConversionTest, WhatTheFilterHoldsGoesOutAtTheEnd) {
    const std::string input = text_of(7000);
    const std::string out = m_dir.path("out");
    OPEN(*m_task, "i", 1, m_dir.write("in", input), 128);
    OPEN(*m_task, "o", 2, out, 128);
    HoldLast filter;
    Steps steps(NO_STEP);
    EXPECT_TRUE(run_conversion(*m_task, 1, 2, filter, steps).at_end);
    CLOSE(*m_task, 2);
    EXPECT_TRUE(ScratchDir::read(out) == input);
}

// The observer is told at each of its steps, never past one, and the run ends at the input's end.
TEST_F(ConversionTest, TheObserversStepsComeAtTheirBytes) {
    OPEN(*m_task, "i", 1, m_dir.write("in", text_of(10000)), 128);
    Repeat filter(1);
    Steps steps(999);
    const ConversionOutcome r = run_conversion(*m_task, 1, NO_CHANNEL, filter, steps);
    EXPECT_EQ(r.converted, 10000u);
    EXPECT_EQ(steps.steps, 10u);
    EXPECT_EQ(steps.left, 999u - 10u);
}

// A shut-down that waits is looked at every SHUTDOWN_LOOK bytes: the run returns cut short,
// its bytes converted and in the output, and goes on when called again.
TEST_F(FrameTest, AShutDownCutsTheRunShortAtItsNextLook) {
    ScratchDir dir("driver");
    const std::string input = text_of(3 * SHUTDOWN_LOOK);
    const std::string out = dir.path("out");
    OPEN(task, "i", 1, dir.write("in", input), 128);
    OPEN(task, "o", 2, out, 128);
    Repeat filter(1);
    Steps steps(NO_STEP);
    platform::host::request_shutdown(platform::host::ShutdownReason::WindowClosed);
    ASSERT_TRUE(platform::shutdown_pending());
    ConversionOutcome r = run_conversion(task, 1, 2, filter, steps);
    EXPECT_TRUE(r.cut_short);
    EXPECT_FALSE(r.at_end);
    EXPECT_EQ(r.converted, SHUTDOWN_LOOK);
    r = run_conversion(task, 1, 2, filter, steps);
    EXPECT_EQ(r.converted, SHUTDOWN_LOOK);
    CLOSE(task, 2);
    EXPECT_EQ(ScratchDir::read(out), input.substr(0, 2 * SHUTDOWN_LOOK));
}

}  // namespace
}  // namespace zepra::testing
