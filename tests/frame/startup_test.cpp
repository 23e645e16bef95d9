// What start-up leaves in place, and the integer division that stands in for the processor's
// divide trap.

#include "frame/events/startup.h"

#include "frame/task/runtime_error.h"
#include "frame/windows/graphics_window.h"
#include "program/program.h"
#include "support/frame_fixture.h"

#include <climits>

namespace zepra {
namespace {

using namespace platform;
using testing::FrameTest;

TEST_F(FrameTest, StartUpLeavesTheMemoryDcCurrentAndNothingOpen) {
    EXPECT_NE(task.windows.memory_dc, 0);
    EXPECT_EQ(task.windows.current, NO_WINDOW);
    // With no window current, the current DC is still a real one, the non-zero memory DC checked
    // above.
    EXPECT_EQ(task.windows.current_dc, task.windows.memory_dc);
    EXPECT_EQ(task.events.screen_width, 640);
    EXPECT_EQ(task.events.screen_height, 480);
    EXPECT_TRUE(task.events.classes_registered);
    EXPECT_TRUE(task.fpu_ready);
    EXPECT_TRUE(testing::top_windows().empty()) << "no window before the main program";
    for (const auto& slot : task.windows.windows) EXPECT_EQ(slot.title, DEFAULT_TITLE);
}

TEST_F(FrameTest, DivisionTruncatesAndTrapsLikeTheProcessor) {
    EXPECT_EQ(divide(task, 7, 2), 3);
    // Truncation goes toward zero: -3.5 becomes -3, where rounding down would give -4.
    EXPECT_EQ(divide(task, -7, 2), -3);
    EXPECT_EQ(divide(task, 1000, 100), 10);
    EXPECT_EQ(exit_code_of([&] { divide(task, 5, 0); }), 1);
    // The second blank stands where a negative code has its minus sign, as in "Error -024".
    EXPECT_EQ(errors.texts.back(), "ZEPRA Runtime Error  001");
    // The quotient 2147483648 is one more than INT_MAX, so this overflow must end with code 1 just
    // as a zero divisor does.
    EXPECT_EQ(exit_code_of([&] { divide(task, INT_MIN, -1); }), 1);
}

}  // namespace
}  // namespace zepra
