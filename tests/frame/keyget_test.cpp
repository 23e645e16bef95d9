// Each way the key wait can end, driven by input that arrives while it waits.

#include "frame/events/keyget.h"

#include "frame/dialogs/dialog_service.h"
#include "frame/events/event_loop.h"
#include "frame/windows/graphics_window.h"
#include "support/frame_fixture.h"

namespace zepra {
namespace {

using namespace platform;
using testing::FrameTest;

int word_of(int vk, int ch) { return host::scan_code_for(vk) * 256 + ch; }

// The program's situation at 100 %: the main dialog and window #1 behind, the meter window #30
// open in front with the keyboard focus.
class KeygetTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        OPENW(task, 1, 0, 0, 0, 0, 0);
        DIALOG(task, 0, 70, 5, 445, 240, "ZEPRA 1.00S", WS_VISIBLE);
        CONTROL(task, "", 100, "edit", WS_TABSTOP | WS_BORDER, 160, 40, 200, 24);
        SHOWDIALOG(task, 0);
        OPENW(task, 30, 146, 154, 350, 175, 0);
        while (peek_event(task)) {}
        ASSERT_EQ(GetFocus(), task.windows.windows[30].window);
    }
    HWND message_box_button(const std::string& label) {
        for (const auto& top : testing::top_windows())
            for (const auto& child : top.children)
                if (child.class_name == "button" && child.text.find(label) != std::string::npos)
                    return child.handle;
        return 0;
    }
    void click_window(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        testing::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

TEST_F(KeygetTest, ACharacterTypedIntoTheNumberedWindowEndsIt) {
    device.steps.push_back([] { testing::type("k"); });
    EXPECT_EQ(KEYGET(task), word_of('K', 'k'));
    EXPECT_EQ(task.events.key_count, 0);
}

TEST_F(KeygetTest, ASpecialKeyEndsItButShiftAloneDoesNot) {
    device.steps.push_back([] {
        testing::key(VK_SHIFT);
        testing::key(VK_CONTROL);
    });
    device.steps.push_back([] { testing::key(VK_F1 + 4); });
    EXPECT_EQ(KEYGET(task), word_of(VK_F1 + 4, VK_F1 + 4));
    EXPECT_GE(device.runs, 2) << "the lone modifiers did not end the wait";
}

// F10 and the keys typed with Alt are system keys: they reach the meter as WM_SYSKEYDOWN and
// WM_SYSCHAR, which store no key, so they do not end the wait; the next special key does.
TEST_F(KeygetTest, SystemKeysDoNotEndIt) {
    device.steps.push_back([] { testing::key(VK_F10); });
    device.steps.push_back([] {
        testing::key_down(VK_MENU);
        testing::key('X', 'x');
        testing::key_up(VK_MENU);
    });
    device.steps.push_back([] { testing::key(VK_F1 + 4); });
    EXPECT_EQ(KEYGET(task), word_of(VK_F1 + 4, VK_F1 + 4));
    EXPECT_GE(device.runs, 3) << "a system key ended the wait";
    EXPECT_EQ(task.events.key_count, 0);
}

TEST_F(KeygetTest, AKeyAlreadyInTheBufferEndsItAtOnce) {
    push_key(task, 'q', 0x1071);
    EXPECT_EQ(KEYGET(task), 0x1071);
    EXPECT_EQ(device.runs, 0);
}

TEST_F(KeygetTest, ClickingIntoTheDialogEndsItWithoutAKey) {
    device.steps.push_back([] { testing::click(300, 100); });  // inside the main dialog
    EXPECT_EQ(KEYGET(task), 0);
    EXPECT_NE(GetFocus(), task.windows.windows[30].window);
}

TEST_F(KeygetTest, NoFocusOrFocusOutsideTheNumberedWindowsEndsItAtOnce) {
    SetFocus(0);
    EXPECT_EQ(KEYGET(task), 0);
    SetFocus(DLGITEM(task, 0, 100));
    EXPECT_EQ(KEYGET(task), 0);
    EXPECT_EQ(device.runs, 0);
}

TEST_F(KeygetTest, KeysTypedIntoTheDialogDoNotCount) {
    SetFocus(DLGITEM(task, 0, 100));
    testing::type("abc");
    EXPECT_EQ(KEYGET(task), 0);
    EXPECT_EQ(task.events.key_count, 0);
}

TEST_F(KeygetTest, A100SecondSilenceSinceTheWindowOpenedEndsItAtOnce) {
    kernel::advance_clock(100000);
    const HWND meter = task.windows.windows[30].window;
    InvalidateRect(meter, nullptr, TRUE);  // a repaint waits in the queue
    EXPECT_EQ(KEYGET(task), 0);
    EXPECT_EQ(device.runs, 0);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(meter, &update, FALSE)) << "every pending message was routed";
    EXPECT_FALSE(task.windows.windows[30].repaint_mark);
}

TEST_F(KeygetTest, ADiscardedMouseMessageMovesTheReferenceTime) {
    kernel::advance_clock(99000);
    testing::move_to(200, 200);  // over #30 at 99000: discarded, but it is the last message taken
    kernel::advance_clock(2000);
    device.steps.push_back([] { testing::type("y"); });
    EXPECT_EQ(KEYGET(task), word_of('Y', 'y'));
    EXPECT_EQ(device.runs, 1);
}

TEST_F(KeygetTest, BreakAnsweredNoGoesOnWaiting) {
    bool asked = false;
    device.steps.push_back([] { testing::key_down(VK_CANCEL); });
    device.steps.push_back([&] {
        asked = testing::has_text(testing::top_windows(), "Stop ?");
        testing::key_up(VK_CANCEL);
        click_window(message_box_button("No"));
    });
    device.steps.push_back([] { testing::type("z"); });
    task.error_box = nullptr;
    const std::int32_t key = KEYGET(task);
    EXPECT_TRUE(asked);
    EXPECT_EQ(key, word_of('Z', 'z'));
    EXPECT_TRUE(IsWindow(task.windows.windows[30].window));
}

// Keys stored before the wait began, a Break press among them, are not touched by the answer
// No: the wait then takes the last of them. (A Break press that this wait itself took from the
// queue before the box came up is dropped; the e2e replay of Ctrl, then Break, shows that.)
TEST_F(KeygetTest, BreakAnsweredNoKeepsTheKeysStoredBeforeTheWait) {
    const auto break_word = static_cast<std::uint16_t>(word_of(VK_CANCEL, VK_CANCEL));
    EventState& c = task.events;
    c.keys[0] = KeyEntry{'q', static_cast<std::uint16_t>(word_of('Q', 'q'))};
    c.keys[1] = KeyEntry{-VK_CANCEL, break_word};
    c.key_count = 2;
    testing::key_down(VK_CANCEL);
    bool asked = false;
    device.steps.push_back([&] {
        asked = testing::has_text(testing::top_windows(), "Stop ?");
        testing::key_up(VK_CANCEL);
        click_window(message_box_button("No"));
    });
    task.error_box = nullptr;
    EXPECT_EQ(KEYGET(task), break_word);
    EXPECT_TRUE(asked);
    EXPECT_EQ(c.key_count, 1);
}

TEST_F(KeygetTest, BreakAnsweredYesIsRuntimeErrorMinus128) {
    device.steps.push_back([] { testing::key_down(VK_CANCEL); });
    device.steps.push_back([&] {
        testing::key_up(VK_CANCEL);
        click_window(message_box_button("Yes"));
    });
    EXPECT_EQ(exit_code_of([&] { KEYGET(task); }), 128);
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(errors.texts[0], "ZEPRA Runtime Error -128");
    EXPECT_TRUE(testing::top_windows().empty()) << testing::describe(testing::top_windows());
}

}  // namespace
}  // namespace zepra
