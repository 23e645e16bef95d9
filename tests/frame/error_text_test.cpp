// The run-time error text and the exit code that follows an error.

#include "frame/channels/channels.h"
#include "frame/task/runtime_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each case raises one error on a fresh task whose box records the text instead of showing it,
// then compares the text, the exit code carried by the ProcessExit exception and the number left
// in last_error.
struct RecordingBox : zepra::ErrorBox {
    std::vector<std::string> shown;
    void show(const std::string& text) override { shown.push_back(text); }
};

struct ErrorCase {
    int number;
    const char* text;
    int exit_code;
};

class ErrorText : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorText, TextAndExitCode) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(zepra::error_text(c.number), c.text);

    zepra::Task task;
    RecordingBox box;
    task.error_box = &box;
    try {
        zepra::raise_error(task, c.number);
        // raise_error must leave by throwing; reaching this line means that the caller would have
        // gone on after an error.
        FAIL() << "raise_error returned";
    } catch (const zepra::ProcessExit& e) {
        EXPECT_EQ(e.code, c.exit_code);
    }
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], c.text);
    // The low byte is read as signed: 0x1FF gives 0xFF, which is -1. The exit code is the same
    // byte unsigned, 255.
    EXPECT_EQ(task.last_error, static_cast<signed char>(c.number & 0xFF));
}

// The text has one place for the sign, blank if not negative, and then three digits; hence the two
// blanks before 062.
INSTANTIATE_TEST_SUITE_P(Numbers, ErrorText,
                         ::testing::Values(ErrorCase{-24, "ZEPRA Runtime Error -024", 232},
                                           ErrorCase{62, "ZEPRA Runtime Error  062", 62},
                                           ErrorCase{-128, "ZEPRA Runtime Error -128", 128},
                                           ErrorCase{0, "ZEPRA Runtime Error  000", 0},
                                           ErrorCase{3, "ZEPRA Runtime Error  003", 3},
                                           ErrorCase{-13, "ZEPRA Runtime Error -013", 243},
                                           ErrorCase{-28, "ZEPRA Runtime Error -028", 228},
                                           // Only the low 8 bits count, read as signed.
                                           ErrorCase{0x1FF, "ZEPRA Runtime Error -001", 255}),
                         [](const ::testing::TestParamInfo<ErrorCase>& p) {
                             // Test names allow no minus sign, so -24 becomes minus24 and 0x1FF
                             // becomes plus511.
                             int n = p.param.number;
                             return (n < 0 ? "minus" : "plus") + std::to_string(n < 0 ? -n : n);
                         });

}  // namespace
