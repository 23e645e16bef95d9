// The alert box: its layout from the base units, and what a user gets from it on the real
// platform: where it stands, what it shows, and which result each way of closing it gives.

#include "frame/events/alert.h"

#include "frame/dialogs/dialog_service.h"
#include "frame/events/event_loop.h"
#include "frame/events/keyget.h"
#include "frame/windows/graphics_window.h"
#include "platform/gdi/surface.h"
#include "support/case_name.h"
#include "support/frame_fixture.h"

namespace zepra {
namespace {

using namespace platform;
using testing::FrameTest;

// ---- layout -------------------------------------------------------------------------------------

struct LayoutCase {
    // A case holds the three arguments of layout_alert that vary and the numbers expected back.
    // The name is printed with each check, so a failure tells which case it came from.
    const char* name;
    // Type 0 is laid out without an icon and type 1 with one, which moves the text to the right
    // and changes the height.
    int type;
    // A bar starts a new line of text, and a backslash before the bar keeps it as a character.
    const char* text;
    const char* buttons;
    // The longest line is counted after escapes are resolved, so "x\|y" counts 3. button_chars is
    // the longest label plus 2, with the underscore of a mnemonic included: "_Yes" gives 4 + 2 =
    // 6.
    int lines, longest, buttons_n, button_chars;
    // w and h are the outer size of the box, while button_x0 and button_y are measured from the
    // corner of its client area. The on-screen test below compares them in just that way.
    int w, h, button_x0, button_y;
};

class AlertLayout : public ::testing::TestWithParam<LayoutCase> {};

// Only the arithmetic is tested here: layout_alert gets default metrics and no window is made. The
// check of built comes first and stops the case, because the other fields are of interest only for
// a box that can be shown.
TEST_P(AlertLayout, FollowsTheFormulas) {
    const LayoutCase& c = GetParam();
    const auto a = layout_alert(c.type, c.text, c.buttons, AlertMetrics{});
    ASSERT_TRUE(a.built) << c.name;
    EXPECT_EQ(a.lines, c.lines) << c.name;
    EXPECT_EQ(a.longest_line, c.longest) << c.name;
    EXPECT_EQ(a.button_count, c.buttons_n) << c.name;
    EXPECT_EQ(a.button_chars, c.button_chars) << c.name;
    EXPECT_EQ(a.w, c.w) << c.name;
    EXPECT_EQ(a.h, c.h) << c.name;
    EXPECT_EQ(a.button_x0, c.button_x0) << c.name;
    EXPECT_EQ(a.button_y, c.button_y) << c.name;
    // The box is centred on a screen of 640 by 480. The worked example is 300 by 92, so it stands
    // at (340 / 2, 388 / 2) = (170, 194).
    EXPECT_EQ(a.x, (640 - c.w) / 2) << c.name;
    EXPECT_EQ(a.y, (480 - c.h) / 2) << c.name;
}

// The widths can be checked by hand at 8 pixels a character. In the nine-label case the ninth is
// dropped and each button is 3 * 8 = 24 wide: 8 * 24 for the buttons, 7 * 8 between them, 2 * 18
// at the sides and 8 more make 292. With "_Yes|_No" it is 2 * 48 + 8 + 36 + 8 = 148.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlertLayout,
    ::testing::Values(
        // The program's alert: the worked example.
        LayoutCase{"missing input", 1, "File NOT Found - Fatal Error!", "Abort!", 1, 29, 1, 8, 300,
                   92, 114, 40},
        // Button rows at 20, 24 and 32 eighths of by for one, two and three lines.
        LayoutCase{"two lines, no icon", 0, "one|two", "OK", 2, 3, 1, 4, 76, 96, 18, 48},
        LayoutCase{"three lines, no icon", 0, "a|b|c", "OK", 3, 1, 1, 4, 76, 112, 18, 64},
        LayoutCase{"escaped bar is one line", 0, "x\\|y", "OK", 1, 3, 1, 4, 76, 80, 18, 40},
        LayoutCase{"mnemonics", 0, "Go on?", "_Yes|_No", 1, 6, 2, 6, 148, 80, 18, 40},
        LayoutCase{"nine labels keep eight", 0, "m", "1|2|3|4|5|6|7|8|9", 1, 1, 8, 3, 292, 80, 18,
                   40}),
    zepra::testing::NamedCase{});

// The program's own alert again, now with the fields that the table leaves out. A change to the
// metrics or to the rounding shows here as a single wrong number.
TEST(AlertLayoutDetails, WorkedExampleGeometry) {
    const auto a = layout_alert(1, "File NOT Found - Fatal Error!", "Abort!", AlertMetrics{});
    ASSERT_TRUE(a.built);
    EXPECT_EQ(a.icon_w, 48);
    EXPECT_EQ(a.icon_h, 44);
    EXPECT_EQ(a.x, 170);
    EXPECT_EQ(a.y, 194);
    // The text starts 4 pixels right of the 48 kept for the icon. Its width is (29 + 2) * 8 = 248,
    // and 52 + 248 gives the box its width of 300.
    EXPECT_EQ(a.text_x, 52);
    EXPECT_EQ(a.text_y, 8);
    EXPECT_EQ(a.text_w, 248);
    EXPECT_EQ(a.text_h, 16);
    // "Abort!" has 6 characters, and with the 2 added the button is 8 * 8 = 64 wide.
    EXPECT_EQ(a.button_w, 64);
    EXPECT_EQ(a.button_h, 24);
    EXPECT_EQ(a.icon_x, 12);
    EXPECT_EQ(a.icon_y, 14);
    // Each line is ended by a carriage return and a line feed, the last or only one too.
    EXPECT_EQ(a.joined_text, "File NOT Found - Fatal Error!\r\n");
}

TEST(AlertLayoutDetails, TextAndLabelParsing) {
    // Without the C++ escapes the text is x\|y|\\z. The first bar is escaped and stays, the second
    // splits the lines, and the double backslash becomes a single one.
    auto a = layout_alert(0, "x\\|y|\\\\z", "_Yes|_No", AlertMetrics{});
    ASSERT_TRUE(a.built);
    EXPECT_EQ(a.joined_text, "x|y\r\n\\z\r\n");
    // The underscore that marks a mnemonic is turned into the ampersand that Windows controls
    // expect before the letter.
    EXPECT_EQ(a.labels, (std::vector<std::string>{"&Yes", "&No"}));

    // Empty labels make no buttons, however many bars there are. The last string holds twelve
    // empty labels, more than the eight that are kept, and must still count as none.
    for (const char* empty : {"", "|", "||||", "|||||||||||"}) {
        EXPECT_FALSE(layout_alert(1, "text", empty, AlertMetrics{}).built) << '"' << empty << '"';
    }
}

TEST(AlertLayoutDetails, InputBeyondTheStorageLimitsStaysInsideItsBuffers) {
    // The closing backslash has no character after it to escape, so it is kept as it is, and
    // parsing must not read past the end.
    auto a = layout_alert(0, "ends in a backslash\\", "OK", AlertMetrics{});
    EXPECT_TRUE(a.built);
    EXPECT_EQ(a.joined_text, "ends in a backslash\\\r\n");

    std::string many_lines;
    // The text ends in a bar, so after the 300 lines with a letter comes an empty one that counts
    // as well: 301.
    for (int i = 0; i < 300; ++i) many_lines += "l|";
    a = layout_alert(0, many_lines, "OK", AlertMetrics{});
    EXPECT_TRUE(a.built);
    EXPECT_EQ(a.lines, 301);

    // Both labels fit the limit of 240 characters, so neither is cut and button_chars is 100 + 2.
    // Two buttons of 102 * 8 = 816 pixels are wider than the 640 of the screen, which makes x
    // negative.
    const std::string long_labels = std::string(100, 'a') + "|" + std::string(100, 'b');
    a = layout_alert(0, "t", long_labels, AlertMetrics{});
    EXPECT_TRUE(a.built);
    EXPECT_EQ(a.button_chars, 102);
    EXPECT_LT(a.x, 0) << "wider than the screen: centred off both edges";

    a = layout_alert(0, std::string(5000, 'q'), std::string(1000, 'b'), AlertMetrics{});
    EXPECT_EQ(a.longest_line, 1000) << "only the first 1000 characters of the text";
    // The cut comes before the 2 is added, hence 240 + 2 = 242.
    EXPECT_EQ(a.button_chars, 242) << "only the first 240 characters of the labels";
}

// ---- the box on the screen
// ------------------------------------------------------------------------

class AlertBox : public FrameTest {
protected:
    // Each test starts with the main window and dialog 0 already on the screen, so that the alert
    // has something behind it to cover, to take the focus from and to be clicked past. Edit 100 is
    // the control that the typed-ahead keys are aimed at.
    void SetUp() override {
        FrameTest::SetUp();
        OPENW(task, 1, 0, 0, 0, 0, 0);
        DIALOG(task, 0, 70, 5, 445, 240, "ZEPRA 1.00S", WS_VISIBLE);
        CONTROL(task, "", 100, "edit", WS_TABSTOP | WS_BORDER, 160, 40, 200, 24);
        CONTROL(task, "START", 105, "button", WS_TABSTOP, 20, 180, 80, 30);
        SHOWDIALOG(task, 0);
        // The events that building the dialog caused are taken out until none is left, so that
        // they do not mix with those of the test.
        while (peek_event(task)) {}
    }
    // ALERT returns when the box has closed, so whatever a test wants to do to the open box must
    // be pushed on device.steps before this call.
    int program_alert() { return ALERT(task, 1, "File NOT Found - Fatal Error!", 1, "Abort!"); }
    const host::WindowInfo* box_in(const std::vector<host::WindowInfo>& tree) {
        for (const auto& w : tree)
            if (w.handle == task.dialog.dialogs[ALERT_DIALOG].window) return &w;
        return nullptr;
    }
    // The "Abort!" button's centre on the screen.
    POINT button_centre() {
        // Buttons have their number, counted from 1, as control id. The window belongs to the open
        // box, so this is to be called from within a step.
        const HWND b = GetDlgItem(task.dialog.dialogs[ALERT_DIALOG].window, 1);
        RECT r{};
        GetWindowRect(b, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST_F(AlertBox, ShowsTheProgramsAlertAsLaidOut) {
    std::vector<host::WindowInfo> seen;
    HWND focus = 0, capture = 0;
    COLORREF background = 0, icon_corner = 0;
    int button_marks = 0;
    // The step runs while the box is open and only collects what it sees. The checks follow after
    // the call, when the window is gone, so everything needed must be copied out here.
    device.steps.push_back([&] {
        seen = testing::top_windows();
        focus = GetFocus();
        capture = GetCapture();
        const HWND box = task.dialog.dialogs[ALERT_DIALOG].window;
        const HDC dc = GetDC(box);
        // The device context uses client coordinates, as the layout does. The point (4, 80) lies
        // left of the icon and below the button, whose lower edge is 40 + 24 = 64, so it shows
        // bare background.
        background = GetPixel(dc, 4, 80);
        // The point read is (28, 30), 16 pixels in from the icon's corner both ways, not the
        // corner itself.
        icon_corner = GetPixel(dc, 12 + 16, 14 + 16);
        ReleaseDC(box, dc);
        // What the screen shows along the middle row of the button: its frame and label.
        gdi::Surface screen(gdi::SCREEN_WIDTH, gdi::SCREEN_HEIGHT);
        host::compose(screen);
        RECT b{};
        GetWindowRect(GetDlgItem(box, 1), &b);
        for (int x = b.left; x < b.right; ++x)
            if (gdi::from_pixel(screen.at(x, (b.top + b.bottom) / 2)) != RGB(192, 192, 192))
                ++button_marks;
        // The key that closes the box is sent after all the readings have been taken.
        testing::key(VK_RETURN, '\r');
    });
    EXPECT_EQ(program_alert(), 1);

    ASSERT_FALSE(seen.empty());
    const host::WindowInfo& box = seen.front();
    EXPECT_EQ(box.rect.left, 170);
    EXPECT_EQ(box.rect.top, 194);
    EXPECT_EQ(box.rect.right - box.rect.left, 300);
    EXPECT_EQ(box.rect.bottom - box.rect.top, 92);
    EXPECT_EQ(box.style, 0x90400002u);
    // The icon is no child window: the box has just the text and the button as children, though
    // the pixel read above shows an icon.
    ASSERT_EQ(box.children.size(), 2u) << testing::describe(seen);
    const host::WindowInfo& text = box.children[0];
    const host::WindowInfo& button = box.children[1];
    EXPECT_EQ(text.text, "File NOT Found - Fatal Error!\r\n");
    EXPECT_EQ(text.id, 0);
    EXPECT_EQ(text.rect.left - box.client.left, 52);
    EXPECT_EQ(text.rect.top - box.client.top, 8);
    EXPECT_EQ(text.rect.right - text.rect.left, 248);
    EXPECT_EQ(text.rect.bottom - text.rect.top, 16);
    EXPECT_EQ(button.text, "Abort!");
    EXPECT_EQ(button.id, 1);
    EXPECT_EQ(button.style, 0x50010001u) << "the default push button";
    EXPECT_EQ(button.rect.left - box.client.left, 114);
    EXPECT_EQ(button.rect.top - box.client.top, 40);
    EXPECT_EQ(button.rect.right - button.rect.left, 64);
    EXPECT_EQ(button.rect.bottom - button.rect.top, 24);
    EXPECT_EQ(focus, button.handle) << "the default button has the focus";
    EXPECT_EQ(capture, box.handle);
    EXPECT_EQ(background, RGB(192, 192, 192)) << "light grey background";
    EXPECT_NE(icon_corner, RGB(192, 192, 192)) << "the icon is drawn at (12, 14)";
    EXPECT_GE(button_marks, 6) << "the button is drawn: frame on both sides and its label";

    // Closing must clear the window in the dialog slot and give up the mouse capture, or the main
    // dialog would stay cut off from the mouse.
    EXPECT_EQ(task.dialog.dialogs[ALERT_DIALOG].window, 0);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_FALSE(testing::has_text(testing::top_windows(), "Fatal Error"));
}

// Return and Space press the default button and give its number, 1. Escape gives 2 although this
// box has a single button, so a result of 2 need not name a button that exists.
TEST_F(AlertBox, KeyResults) {
    struct KeyCase {
        int vk;
        int ch;
        int result;
    };
    for (const KeyCase& k :
         {KeyCase{VK_RETURN, '\r', 1}, KeyCase{VK_SPACE, ' ', 1}, KeyCase{VK_ESCAPE, 27, 2}}) {
        device.steps.push_back([k] { testing::key(k.vk, k.ch); });
        EXPECT_EQ(program_alert(), k.result) << "vk " << k.vk;
    }
}

// Each call makes the other button the default, so the result can come only from the letter: "n"
// gives 2 where the default is 1, and "y" gives 1 where it is 2. The typed letters are small and
// those in the labels capital, so case does not matter.
TEST_F(AlertBox, MnemonicsChooseTheirButtons) {
    device.steps.push_back([] { testing::type("n"); });
    EXPECT_EQ(ALERT(task, 2, "Go on?", 1, "_Yes|_No"), 2);
    device.steps.push_back([] { testing::type("y"); });
    EXPECT_EQ(ALERT(task, 2, "Go on?", 2, "_Yes|_No"), 1);
}

TEST_F(AlertBox, PressDragOffAndReleaseLeavesItOpen) {
    // The starting values are the ones that fail the checks at the end, so a step that never ran
    // cannot pass as a good reading.
    WORD state_off = 0xFFFF, state_on = 0;
    device.steps.push_back([&] {
        const POINT c = button_centre();
        testing::press(c.x, c.y);
    });
    device.steps.push_back([&] { testing::move_to(20, 20); });
    device.steps.push_back([&] {
        // The state is read while the mouse button is still down, after the move off the control.
        // After the release it would show nothing about the drag.
        state_off = static_cast<WORD>(
            SendMessage(GetDlgItem(task.dialog.dialogs[32].window, 1), BM_GETSTATE, 0, 0));
        testing::release(20, 20);
    });
    device.steps.push_back([&] {
        EXPECT_NE(task.dialog.dialogs[32].window, 0) << "still open after the release off it";
        kernel::advance_clock(2000);  // a press too soon after the last is a double click
        const POINT c = button_centre();
        testing::press(c.x, c.y);
    });
    device.steps.push_back([&] {
        state_on = static_cast<WORD>(
            SendMessage(GetDlgItem(task.dialog.dialogs[32].window, 1), BM_GETSTATE, 0, 0));
        const POINT c = button_centre();
        // This release is on the button, so the second press counts as a click and the alert
        // returns 1.
        testing::release(c.x, c.y);
    });
    EXPECT_EQ(program_alert(), 1);
    EXPECT_EQ(state_off & BST_PUSHED, 0) << "off the button it shows released";
    EXPECT_NE(state_on & BST_PUSHED, 0) << "on the button it shows pressed";
}

TEST_F(AlertBox, ClicksOffTheButtonsDoNothing) {
    device.steps.push_back([&] {
        RECT r{};
        GetWindowRect(task.dialog.dialogs[32].window, &r);
        testing::click(r.left + 60, r.top + 12);  // on the text
    });
    device.steps.push_back([&] {
        RECT r{};
        GetWindowRect(task.dialog.dialogs[32].window, &r);
        testing::click(r.left + 6, r.bottom - 6);  // the box's background
    });
    // The box covers x from 170 to 470 and y from 194 to 286, so this point lies above it.
    device.steps.push_back([] { testing::click(300, 30); });  // the main dialog behind
    device.steps.push_back([] { testing::key(VK_ESCAPE, 27); });
    // A click that had pressed the button would have given 1, so 2 shows that the box lasted until
    // the fourth step.
    EXPECT_EQ(program_alert(), 2) << "only the Escape key closed it";
    EXPECT_GE(device.runs, 4);
}

TEST_F(AlertBox, KeysTypedBeforeItAppearedAreThrownAway) {
    // The keys go to a control of the main dialog before the alert exists. If the Return or the
    // space were still waiting when the box opened, it would press the default button and the
    // result would be 1 instead of 2.
    SetFocus(DLGITEM(task, 0, 100));
    testing::key(VK_RETURN, '\r');
    testing::type(" x");
    device.steps.push_back([] { testing::key(VK_ESCAPE, 27); });
    EXPECT_EQ(program_alert(), 2);
    EXPECT_EQ(task.events.key_count, 0) << "and they do not reach the key wait after it";
}

// With no button to show, ALERT returns -1 at once. The number of top windows is unchanged, and
// device.runs at 0 shows that it never waited for input.
TEST_F(AlertBox, EveryLabelEmptyBuildsNothing) {
    const std::size_t before = testing::top_windows().size();
    EXPECT_EQ(ALERT(task, 1, "text", 1, ""), -1);
    EXPECT_EQ(ALERT(task, 1, "text", 1, "||"), -1);
    EXPECT_EQ(testing::top_windows().size(), before);
    EXPECT_EQ(device.runs, 0);
}

// The default is 5 but there are two buttons, so neither gets the style of a default button. It
// differs from 0x50010001, the default style checked above, in the lowest bit alone.
TEST_F(AlertBox, ADefaultBeyondTheButtonsGivesNoDefaultLook) {
    std::vector<host::WindowInfo> seen;
    device.steps.push_back([&] {
        seen = testing::top_windows();
        testing::key(VK_ESCAPE, 27);
    });
    EXPECT_EQ(ALERT(task, 0, "t", 5, "A|B"), 2);
    // The pointer stays null if the step never ran, so that the test fails cleanly instead of
    // reading the front of an empty vector.
    const host::WindowInfo* box = seen.empty() ? nullptr : &seen.front();
    ASSERT_NE(box, nullptr);
    // The children are the text and then the two buttons, which is why the styles are read from 1
    // and 2.
    ASSERT_EQ(box->children.size(), 3u);
    EXPECT_EQ(box->children[1].style, 0x50010000u);
    EXPECT_EQ(box->children[2].style, 0x50010000u);
}

}  // namespace
}  // namespace zepra
