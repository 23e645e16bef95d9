/*
 * Runs whole conversions for tests and turns run-time errors into numbers. The fixture's convert
 * writes its input to a scratch file, opens both channels and calls run_filter, which gives the
 * driver an observer that cuts the input into steps. At each step and at the end, the filter's
 * state is copied into the task's variables before the callback looks at them. Injected system
 * call faults are cleared before and after each test.
 */
#include "support/conversion_fixture.h"

#include "support/system_call_faults.h"

#include <cstdio>
#include <random>
#include <unistd.h>

namespace zepra::testing {

std::string hex_dump(const std::string& bytes) {
    std::string out;
    char cell[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Without the cast, a byte of 0x80 or more would be negative where char is signed and
        // would print as FFFFFF and its digits, cut short by the cell.
        std::snprintf(cell, sizeof cell, "%02X", static_cast<unsigned char>(bytes[i]));
        out += cell;
        out += (i % 32 == 31) ? '\n' : ' ';
    }
    return out;
}

ConversionOutcome run_filter(Program& program, std::uint64_t step,
                             const std::function<void()>& at_step) {
    // Steps of `step` bytes, counted across the driver's stretches.
    struct Steps final : ConversionObserver {
        Program& program;
        conversion::RulesFilter& filter;
        std::uint64_t step;
        const std::function<void()>& at_step;
        std::uint64_t left;
        Steps(Program& t, conversion::RulesFilter& f, std::uint64_t s,
              const std::function<void()>& a)
            : program(t), filter(f), step(s), at_step(a), left(s) {}
        std::uint64_t until_step() override { return left; }
        void converted(std::uint64_t bytes) override {
            EXPECT_LE(bytes, left);
            // With a step of 100 and reports of 60 and 40, left goes 100, 40, 0, and the callback
            // runs on the second report.
            if (step == NO_STEP || (left -= bytes) > 0) return;
            left = step;
            conversion::keep_filter_state(program.conv, filter.state());
            if (at_step) at_step();
        }
    };
    conversion::RulesFilter filter(program.conv);
    Steps steps(program, filter, step, at_step);
    const ConversionOutcome r = run_conversion(program, conversion::INPUT_CHANNEL,
                                               conversion::OUTPUT_CHANNEL, filter, steps);
    conversion::keep_filter_state(program.conv, filter.state());
    if (at_step) at_step();
    return r;
}

ConversionTest::ConversionTest() : m_task(std::make_unique<Program>()) {
    m_task->error_box = &m_box;
    conversion::set_startup_defaults(m_task->conv);
    platform::dos::testing::clear();
}

ConversionTest::~ConversionTest() { platform::dos::testing::clear(); }

int ConversionTest::error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProcessExit&) {
        return m_task->last_error;
    }
    return 1000;
}

std::string ConversionTest::convert(const std::string& input) {
    // The run number keeps the file names of repeated conversions in one test apart.
    ++m_runs;
    std::string in = m_dir.write("in" + std::to_string(m_runs), input);
    std::string out = m_dir.path("out" + std::to_string(m_runs));
    Program& t = *m_task;
    OPEN(t, "i", conversion::INPUT_CHANNEL, in, 128);
    OPEN(t, "o", 2, out, 128);
    EXPECT_TRUE(run_filter(t).at_end);
    CLOSE(t, conversion::INPUT_CHANNEL);
    CLOSE(t, 2);
    return ScratchDir::read(out);
}

}  // namespace zepra::testing
