// P_EVALMESSAGE inside the whole program (start-up, the program's main dialog, the event
// loop): which commands act and which do nothing.

#include "program/dispatch.h"

#include "program/program.h"
#include "support/frame_fixture.h"

namespace zepra {
namespace {

using namespace platform;

class DispatchTest : public ::testing::Test {
protected:
    Program task;
    testing::StepDevice device;

    void SetUp() override {
        host::reset_platform();
        kernel::use_virtual_clock(0);
        device.end_when_done = true;
        host::set_device(&device);
    }
    void TearDown() override {
        // The device is a member of this fixture, so the platform must let go of it before it is
        // destroyed.
        host::set_device(nullptr);
        host::reset_platform();
    }
    // Finds the control by id and clicks the centre of its screen rectangle. The dialog must be
    // open, so call it from a step.
    void click_control(int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(task.dialog.dialogs[0].window, id), &r);
        testing::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

// A click is only queued input, so each step reads the result of the click made in the step
// before: 112 gives 13, 113 gives 10, and 112 gives 13 again.
TEST_F(DispatchTest, RadioButtonsSetTheLineEndAndStopEnds) {
    std::vector<std::int32_t> seen;
    device.steps.push_back([&] { click_control(112); });
    device.steps.push_back([&] {
        seen.push_back(task.conv.L_CAR);
        click_control(113);
    });
    device.steps.push_back([&] {
        seen.push_back(task.conv.L_CAR);
        click_control(112);
    });
    device.steps.push_back([&] {
        kernel::advance_clock(1000);
        seen.push_back(task.conv.L_CAR);
        click_control(106);
    });
    EXPECT_EQ(run_program(task), 0);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{13, 10, 13}));
    EXPECT_TRUE(testing::top_windows().empty()) << testing::describe(testing::top_windows());
}

TEST_F(DispatchTest, OtherCommandsDoNothing) {
    bool dialog_intact = false, went_on = false;
    device.steps.push_back([] { testing::type("abc"); });  // edit notifications of id 100
    device.steps.push_back([] { testing::key(VK_TAB); });
    device.steps.push_back([] { testing::key(VK_ESCAPE, 27); });  // a command with id 2
    device.steps.push_back([&] {
        // Checked inside a step because these windows exist only while the program runs.
        dialog_intact = IsWindow(task.dialog.dialogs[0].window) &&
                        IsWindow(task.windows.windows[1].window) &&
                        task.windows.windows[30].window == 0;  // no conversion started
        // A control id beyond 16 bits is not looked at.
        task.events.event[EV_CONTROL] = 65536 + 106;
        // 65536 + 106 cut to 16 bits would be 106, the control that ends the program, so the full
        // value must be tested.
        dialog::P_EVALMESSAGE(task);
        task.events.event[EV_CONTROL] = -1;
        dialog::P_EVALMESSAGE(task);
        // Reached only if both calls returned instead of ending the program; the real click on 106
        // then ends it.
        went_on = true;
        click_control(106);
    });
    EXPECT_EQ(run_program(task), 0);
    EXPECT_TRUE(dialog_intact);
    EXPECT_TRUE(went_on) << "ids outside 0 to 65535 did not act as STOP";
}

}  // namespace
}  // namespace zepra
