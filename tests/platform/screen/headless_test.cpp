// The headless device inside a real platform: when script lines run (the idle rule), type-ahead,
// waiting in GetMessage, and run_replay's exit statuses.

#include "platform/screen/headless.h"

#include "platform/host.h"
#include "platform/kernel/kernel.h"
#include "platform/platform.h"
#include "platform/screen/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace platform;
using namespace platform::screen;

namespace {

LRESULT plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProc(hwnd, msg, wp, lp);
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::reset_platform();
        kernel::use_virtual_clock(0);
        WNDCLASS wc;
        wc.lpfnWndProc = plain_proc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "HeadlessTest";
        ASSERT_NE(RegisterClass(&wc), 0);
        window = CreateWindow("HeadlessTest", "t", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0,
                              nullptr);
        ASSERT_NE(window, 0);
        ASSERT_EQ(GetFocus(), window);
    }
    void TearDown() override {
        host::set_device(nullptr);
        host::reset_platform();
        kernel::use_real_clock();
    }
    void attach(const std::string& text) {
        Script script;
        std::string error;
        ASSERT_TRUE(parse_script("t.script", text, &script, &error)) << error;
        device = std::make_unique<HeadlessDevice>(std::move(script));
        host::set_device(device.get());
    }
    // Takes every message now waiting (no idle in between: each call finds one).
    std::vector<UINT> drain_input() {
        std::vector<UINT> got;
        MSG m;
        while (host::input_pending() && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            if (m.message != WM_PAINT) got.push_back(m.message);
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return got;
    }
    static void peek_empty(int times) {
        MSG m;
        for (int i = 0; i < times; ++i) PeekMessage(&m, 0, WM_USER, WM_USER, PM_NOREMOVE);
    }

    HWND window = 0;
    std::unique_ptr<HeadlessDevice> device;
};

}  // namespace

TEST_F(HeadlessTest, ALineRunsOnlyAtTheEighthCallInARowThatTookNoMessage) {
    attach("key a\nkey b\n");
    peek_empty(7);
    EXPECT_FALSE(host::input_pending());
    peek_empty(1);
    ASSERT_TRUE(host::input_pending());
    EXPECT_EQ(GetCurrentTime(), 20u);
    EXPECT_EQ(drain_input(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    // Reads of the input state count as idle calls too.
    for (int i = 0; i < 7; ++i) GetAsyncKeyState(VK_SHIFT);
    EXPECT_FALSE(host::input_pending());
    POINT p;
    GetCursorPos(&p);
    EXPECT_TRUE(host::input_pending());
    EXPECT_EQ(GetCurrentTime(), 40u);
}

TEST_F(HeadlessTest, TypeAheadLeavesTheKeysQueuedWhileTheClickIsHandled) {
    attach("click 20 20 ; type xy\nkey Enter\n");
    peek_empty(8);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    // While the click is handled, the typed keys already wait, and the next line has not run.
    std::vector<UINT> rest = drain_input();
    rest.insert(rest.begin(), m.message);
    int chars = 0, downs = 0;
    for (UINT msg : rest) {
        chars += msg == WM_CHAR;
        downs += msg == WM_LBUTTONDOWN;
    }
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(chars, 2);
    EXPECT_EQ(GetCurrentTime(), 70u);  // 3 mouse events and 2 keys of 2 events each
    peek_empty(8);
    EXPECT_EQ(drain_input(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

TEST_F(HeadlessTest, HeldKeyShowsAsDownUntilReleased) {
    attach("keydown Ctrl+Break\nkeyup Ctrl+Break\n");
    EXPECT_EQ(GetAsyncKeyState(VK_CANCEL) & 0x8000, 0);
    peek_empty(8);
    EXPECT_NE(GetAsyncKeyState(VK_CANCEL) & 0x8000, 0);
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    drain_input();
    peek_empty(8);
    EXPECT_EQ(GetAsyncKeyState(VK_CANCEL) & 0x8000, 0);
}

TEST_F(HeadlessTest, GetMessageRunsLinesUntilInputArrivesAndTheEndShutsDown) {
    attach("wait 50\n# only a comment\nkey a\n");
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    while (m.message == WM_PAINT) {
        DispatchMessage(&m);
        ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    }
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.time, 60u);
    EXPECT_EQ(host::shutdown_reason(), host::ShutdownReason::None);
    drain_input();
    // Nothing left: the platform is asked to shut the program down, and GetMessage ends.
    int guard = 0;
    while (GetMessage(&m, 0, 0, 0) && ++guard < 1000) DispatchMessage(&m);
    EXPECT_LT(guard, 1000);
    EXPECT_EQ(host::shutdown_reason(), host::ShutdownReason::ScriptEnded);
}

TEST(RunReplay, ExitStatuses) {
    char dir_template[] = "/tmp/zepra-replay-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    std::string dir = dir_template;
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name) << text;
        return dir + "/" + name;
    };
    // The program's own exit code when it ends before the script does.
    host::reset_platform();
    EXPECT_EQ(run_replay(write("a.script", "key a\n"), [] { return 7; }), 7);
    // 125 when the script ended while the program still ran.
    host::reset_platform();
    int polls = 0;
    auto poller = [&] {
        MSG m;
        while (host::shutdown_reason() == host::ShutdownReason::None && ++polls < 100000)
            PeekMessage(&m, 0, 0, 0, PM_REMOVE);
        return 0;
    };
    EXPECT_EQ(run_replay(write("b.script", "wait 10\nwait 10\n"), poller), 125);
    EXPECT_LT(polls, 100000);
    EXPECT_EQ(GetCurrentTime(), 20u);
    // 2 for a bad line; the program does not start.
    host::reset_platform();
    bool started = false;
    EXPECT_EQ(run_replay(write("c.script", "wait 1\nbogus\n"),
                         [&] {
                             started = true;
                             return 0;
                         }),
              2);
    EXPECT_FALSE(started);
    // cpu 286 is in force from the program's start.
    host::reset_platform();
    DWORD flags = 0;
    EXPECT_EQ(run_replay(write("d.script", "cpu 286\n"),
                         [&] {
                             flags = GetWinFlags();
                             return 0;
                         }),
              0);
    EXPECT_NE(flags & WF_CPU286, 0u);
    kernel::set_cpu286(false);
    host::reset_platform();
    kernel::use_real_clock();
    for (const char* f : {"a.script", "b.script", "c.script", "d.script"})
        std::remove((dir + "/" + f).c_str());
    rmdir(dir.c_str());
}
