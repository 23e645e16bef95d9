#pragma once
// A fresh task with its conversion defaults, a scratch folder of real files, and helpers to
// run a whole conversion from channel #1 to channel #2 and to catch run-time errors.

#include "frame/channels/channels.h"
#include "frame/conversion/driver.h"
#include "frame/task/runtime_error.h"
#include "platform/dos/dos.h"
#include "program/byte_loop.h"
#include "program/program_state.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zepra::testing {

struct RecordingBox : ErrorBox {
    std::vector<std::string> shown;
    void show(const std::string& text) override { shown.push_back(text); }
};

// Shows both sides as hex when bytes differ.
std::string hex_dump(const std::string& bytes);

// Runs the conversion driver from channel #1 to channel #2 (both open) through the program's
// filter under the task's variables, and leaves the filter's state in them, as P_DO_READ does
// without its meter. `at_step` is called after every `step` input bytes and at the end, with
// the variables up to date.
ConversionOutcome run_filter(Program& program, std::uint64_t step = NO_STEP,
                             const std::function<void()>& at_step = {});

class ConversionTest : public ::testing::Test {
protected:
    ConversionTest();
    ~ConversionTest() override;

    // Runs the error-raising call and returns the error number, or 1000 when none came.
    int error_of(const std::function<void()>& call);

    // Converts `input` with the task's current settings into a new output file; returns the
    // output bytes.
    std::string convert(const std::string& input);

    std::unique_ptr<Program> m_task;
    RecordingBox m_box;
    ScratchDir m_dir;
    int m_runs = 0;
};

}  // namespace zepra::testing
