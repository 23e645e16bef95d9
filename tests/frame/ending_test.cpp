// Every ending of the program, run as the program runs (start-up, main program, event loop)
// with a small stand-in for its dialog and handler: afterwards no window of the program remains
// and every channel is closed with its buffered output in the file.

#include "frame/channels/channels.h"
#include "frame/dialogs/dialog_service.h"
#include "frame/events/alert.h"
#include "frame/events/keyget.h"
#include "frame/events/quit.h"
#include "frame/windows/graphics_window.h"
#include "program/dispatch.h"
#include "program/program.h"
#include "support/frame_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zepra {
namespace {

using namespace platform;

std::string g_output;   // the file the stand-in handler writes
std::string g_failing;  // a path that cannot be created
// What START does once it has written its output: go on running, open a file that cannot be
// created, or call P_BYE.
enum class OnStart { Write, WriteThenFail, WriteThenBye };
OnStart g_on_start = OnStart::Write;
int g_starts = 0;

void stand_in_dialog(Program& program) {
    DIALOG(program, 0, 70, 5, 445, 240, "ZEPRA 1.00S", WS_VISIBLE);
    // The first control with WS_TABSTOP, so SHOWDIALOG puts the focus here.
    CONTROL(program, "", 100, "edit", WS_TABSTOP | WS_BORDER, 160, 40, 200, 24);
    CONTROL(program, "START", 105, "button", WS_TABSTOP | BS_PUSHBUTTON, 20, 170, 90, 30);
    CONTROL(program, "STOP", 106, "button", WS_TABSTOP | BS_PUSHBUTTON, 320, 170, 90, 30);
    SHOWDIALOG(program, 0);
}

// Output that is still in the channel's buffer when the program ends.
void write_buffered(Task& task) {
    // Nothing in this function closes channel 2, so the five bytes reach the file only through the
    // ending under test.
    OPEN(task, "O", 2, g_output, 0);
    // Makes channel 2 the one that PRCHR writes to.
    SETFH(task, 2);
    for (const char c : std::string("kept\n")) PRCHR(task, c);
}

void stand_in_handler(Program& program) {
    switch (program.events.event[EV_CONTROL]) {
    case 105:
        ++g_starts;
        write_buffered(program);
        // Channel 2 is still open with its bytes waiting when this OPEN fails, so the error's
        // ending has output to save.
        if (g_on_start == OnStart::WriteThenFail) OPEN(program, "O", 3, g_failing, 0);
        if (g_on_start == OnStart::WriteThenBye) dialog::P_BYE(program);
        break;
    case 106:
        CLOSEDIALOG(program, 0);
        QUIT(program);
    default:
        break;
    }
}

class EndingTest : public ::testing::Test {
protected:
    Program task;
    testing::StepDevice device;
    std::filesystem::path dir;

    void SetUp() override {
        host::reset_platform();
        kernel::use_virtual_clock(0);
        kernel::set_cpu286(false);
        // When the steps run out the device ends the session, so a run that no step ends still
        // comes back.
        device.end_when_done = true;
        host::set_device(&device);
        // The process id and the test's name keep the folders of tests that run side by side
        // apart.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("zepra_ending_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        g_output = (dir / "out.txt").string();
        // Only dir itself is created. The folders below it are missing, which makes an OPEN for
        // output fail.
        g_failing = (dir / "missing" / "folder" / "x.txt").string();
        g_on_start = OnStart::Write;
        g_starts = 0;
    }
    void TearDown() override {
        // One test turns the 80286 on; this keeps it from reaching the tests after it.
        kernel::set_cpu286(false);
        // The device is a member of the fixture, so the platform must let go of it before the
        // fixture is destroyed.
        host::set_device(nullptr);
        host::reset_platform();
        std::filesystem::remove_all(dir);
    }
    int run() { return run_program_with(task, &stand_in_dialog, &stand_in_handler); }
    std::string output() {
        std::ifstream in(g_output, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Clicks the middle of the control. The handles are looked up at the call, so it belongs in a
    // step, while the dialog is open.
    void click_control(int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(task.dialog.dialogs[0].window, id), &r);
        testing::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Presses the message box's OK (Enter) after checking what it says.
    void answer_box(const std::string& expected_text, bool* seen) {
        // The text is copied into the step, which runs later, but seen is only a pointer and must
        // outlive run(). If no box comes up and the step never runs, *seen stays false.
        device.steps.push_back([expected_text, seen] {
            *seen = testing::has_text(testing::top_windows(), expected_text);
            testing::key(VK_RETURN, '\r');
        });
    }
    void expect_everything_closed() {
        EXPECT_TRUE(testing::top_windows().empty()) << testing::describe(testing::top_windows());
        for (int c = 0; c < CHANNEL_COUNT; ++c)
            EXPECT_EQ(task.channels.channel_table[std::size_t(c)], NO_CHANNEL) << c;
        EXPECT_EQ(task.windows.memory_dc, 0);
        // A fill outlives the closing of its dialog, so windows that are gone do not prove that
        // the brushes are.
        for (const auto& d : task.dialog.dialogs) EXPECT_EQ(d.fill, 0);
    }
};

TEST_F(EndingTest, StartUpShowsTheDialogWithTheFocusInTheInputField) {
    bool focus_in_field = false, window1_open = false;
    // The checks are made inside a step and kept in locals, because after run() the windows they
    // ask about no longer exist.
    device.steps.push_back([&] {
        focus_in_field = GetFocus() == GetDlgItem(task.dialog.dialogs[0].window, 100);
        const HWND w1 = task.windows.windows[1].window;
        RECT r{};
        GetWindowRect(w1, &r);
        window1_open = IsWindowVisible(w1) && r.right == r.left && r.bottom == r.top;
        click_control(106);
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(focus_in_field);
    EXPECT_TRUE(window1_open) << "window #1: open, visible, no size";
    EXPECT_EQ(task.conv.L_CAR, 10);
    EXPECT_EQ(task.conv.L_C1, 60);
    EXPECT_EQ(task.conv.X_C, "60");
    expect_everything_closed();
}

TEST_F(EndingTest, QuitWritesTheBufferedOutputAndClosesEverything) {
    device.steps.push_back([&] { click_control(105); });
    device.steps.push_back([&] { click_control(106); });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(g_starts, 1);
    EXPECT_EQ(output(), "kept\n");
    expect_everything_closed();
}

TEST_F(EndingTest, EnterInTheInputFieldActsOnStart) {
    // No click comes first: the focus is in the field from the start, and the Enter reaches the
    // handler as control 105.
    device.steps.push_back([] { testing::key(VK_RETURN, '\r'); });
    device.steps.push_back([&] { click_control(106); });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(g_starts, 1);
}

TEST_F(EndingTest, AltF4OnTheDialogDestroysNothing) {
    bool still_there = false;
    device.steps.push_back([] {
        testing::key_down(VK_MENU);
        // The codes of the function keys follow one another, so VK_F1 + 3 is F4.
        testing::key(VK_F1 + 3);
        testing::key_up(VK_MENU);
    });
    device.steps.push_back([&] {
        still_there =
            IsWindow(task.dialog.dialogs[0].window) && IsWindow(task.windows.windows[1].window);
        click_control(106);
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(still_there);
}

TEST_F(EndingTest, RuntimeErrorShowsItsBoxAndEndsWithItsCode) {
    g_on_start = OnStart::WriteThenFail;
    bool seen = false;
    device.steps.push_back([&] { click_control(105); });
    answer_box("ZEPRA Runtime Error -024", &seen);
    // The exit code is the error number as an unsigned byte: 256 - 24 = 232. last_error keeps the
    // signed -24.
    EXPECT_EQ(run(), 232);
    EXPECT_TRUE(seen) << "the error box showed the error text";
    EXPECT_EQ(task.last_error, -24);
    EXPECT_EQ(output(), "kept\n");
    expect_everything_closed();
}

TEST_F(EndingTest, ByeClosesItsChannelsAndEnds) {
    g_on_start = OnStart::WriteThenBye;
    device.steps.push_back([&] { click_control(105); });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output(), "kept\n");
    expect_everything_closed();
}

TEST_F(EndingTest, An80286IsRefusedBeforeAnyWindowOfTheProgram) {
    kernel::set_cpu286(true);
    bool seen = false;
    std::size_t windows_then = 0;
    // The windows are counted while the box is up, since the Enter that follows takes it away.
    device.steps.push_back([&] {
        seen = testing::has_text(testing::top_windows(), "Need 386 or better");
        windows_then = testing::top_windows().size();
        testing::key(VK_RETURN, '\r');
    });
    EXPECT_EQ(run(), 255);
    EXPECT_TRUE(seen);
    EXPECT_EQ(windows_then, 1u) << "only the message box";
    expect_everything_closed();
}

TEST_F(EndingTest, PlatformShutDownWritesTheBufferedOutput) {
    // Output buffered, then the session ends (no more steps: the device ends it).
    device.steps.push_back([&] { click_control(105); });
    // A shut-down by the platform gives the same code as an ordinary QUIT.
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output(), "kept\n");
    expect_everything_closed();
}

TEST_F(EndingTest, ShutDownDuringTheAlertEndsCleanly) {
    // The alert runs its own loop; a shut-down inside it still ends the program through the
    // termination sequence (the key wait's own case is among the fault tests).
    g_on_start = OnStart::Write;
    // The first step brings the program into ALERT through START; the second asks for the
    // shut-down while the alert waits, and no step answers the alert.
    device.steps.push_back([&] { click_control(105); });
    device.steps.push_back([&] { host::request_shutdown(host::ShutdownReason::Signal); });
    struct Local {
        static void handler(Program& t) {
            if (t.events.event[EV_CONTROL] != 105) return;
            // Written before the alert, so that output is waiting in the buffer when the shut-down
            // comes.
            write_buffered(t);
            ALERT(t, 1, "Waiting", 1, "OK");
        }
    };
    EXPECT_EQ(run_program_with(task, &stand_in_dialog, &Local::handler), 0);
    EXPECT_EQ(output(), "kept\n");
    expect_everything_closed();
}

}  // namespace
}  // namespace zepra
