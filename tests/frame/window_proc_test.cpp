// The window procedure's table: for each message, the event kind and the entries it writes,
// inside and outside dialog mode, on a numbered window, a dialog and a control's command.

#include "frame/dialogs/dialog_service.h"
#include "frame/events/event_loop.h"
#include "frame/windows/graphics_window.h"
#include "platform/gdi/surface.h"
#include "support/frame_fixture.h"

#include <utility>
#include <vector>

namespace zepra {
namespace {

using namespace platform;
using testing::FrameTest;

// Sends single messages straight to window procedures and compares what they leave in the task's
// shared event state with expected values. The parameterized part builds a small set of windows
// for each table row, clears the event array, sends the row's message with dialog mode set as the
// row asks, then checks the array, the key buffer count and some answers. The separate tests after
// the table cover what one message cannot show: key pairs in the buffer, mouse bits carried
// between messages, close requests, the dialog mode flag after pumping, class names and the caret.
enum class Target { Window30, Window1, Dialog3 };

// One row of the table. The rows fill it by position, so a field added or moved here shifts the
// meaning of every initializer below.
struct ProcCase {
    const char* name;
    Target target;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    bool dialog_mode;
    bool lparam_is_control;  // lparam's low word is replaced by the control's handle
    // Expected value of the EV_KIND entry. The array is zeroed before the send, so 0 means the
    // message recorded no kind.
    int kind;
    // Pairs of entry index and expected value. Entries left out are not compared, so an empty list
    // checks only the kind, the key count and the answer.
    std::vector<std::pair<int, std::int32_t>> entries;
    // Expected growth of key_count caused by this message alone, not the total in the buffer.
    int keys_stored;
};

class WindowProcTable : public FrameTest, public ::testing::WithParamInterface<ProcCase> {};

// Each row gets a fresh fixture, so windows and event state never carry over from one row to the
// next.
TEST_P(WindowProcTable, RecordsTheEvent) {
    const ProcCase& pc = GetParam();
    OPENW(task, 1, 0, 0, 0, 0, 0);
    DIALOG(task, 3, 50, 50, 300, 200, "D", WS_VISIBLE);
    CONTROL(task, "Go", 105, "button", BS_PUSHBUTTON, 10, 10, 60, 24);
    // Opened last so that window 30, not window 1, is the current one: the mouse rows expect kind
    // 3 for a button press here but kind 2 for one on window 1.
    OPENW(task, 30, 100, 100, 200, 100, 0);  // current output window
    // Empties the queue of whatever opening the windows posted, so that only the row's message is
    // measured. This has to come before the array is cleared, since pumping may write events too.
    while (peek_event(task)) {}
    const HWND target = pc.target == Target::Window30  ? task.windows.windows[30].window
                        : pc.target == Target::Window1 ? task.windows.windows[1].window
                                                       : task.dialog.dialogs[3].window;
    LPARAM lparam = pc.lparam;
    // The handle exists only once the dialog has been built, so the table cannot hold it. The high
    // word, which carries the notification code, is kept: MAKELPARAM(0, EN_CHANGE) becomes the
    // control's handle below and EN_CHANGE above.
    if (pc.lparam_is_control)
        lparam = MAKELPARAM(DLGITEM(task, 3, 105), HIWORD(static_cast<DWORD>(pc.lparam)));
    // Without this, a value left from the setup could pass for one the message wrote, and the rows
    // expecting 0 would prove nothing.
    task.events.event.fill(0);
    const int keys_before = task.events.key_count;

    // The flag is raised only around the send. SendMessage returns after the procedure has run, so
    // clearing it on the next line cannot affect the message under test.
    task.events.dialog_mode = pc.dialog_mode;
    const LRESULT answer = SendMessage(target, pc.message, pc.wparam, lparam);
    task.events.dialog_mode = false;

    const auto& ev = task.events.event;
    EXPECT_EQ(ev[EV_KIND], pc.kind) << pc.name;
    for (const auto& [index, value] : pc.entries)
        EXPECT_EQ(ev[std::size_t(index)], value) << pc.name << ": entry " << index;
    EXPECT_EQ(task.events.key_count - keys_before, pc.keys_stored) << pc.name;
    // Matters most for WM_CLOSE, whose default handling destroys the window.
    EXPECT_TRUE(IsWindow(target)) << pc.name << ": no message destroys the window";
    // For WM_QUERYENDSESSION a nonzero answer lets the session end.
    if (pc.message == WM_QUERYENDSESSION || pc.message == WM_INITDIALOG) {
        EXPECT_EQ(answer, 1) << pc.name;
    }
    if (pc.message == WM_CLOSE && !pc.dialog_mode) {
        EXPECT_EQ(answer, 0) << pc.name;
    }
}

// Keyboard messages carry the scan code in bits 16 to 23 of lparam. The expected key word puts it
// above the character: 0x1E and 'a' (0x61) give 0x1E61.
constexpr LPARAM SCAN_A = 0x1E << 16;
constexpr LPARAM SCAN_F1 = 0x3B << 16;

// Neighbouring rows differ in one condition to pin down a choice. F1 going down stores a key while
// 'A' stores none, as its WM_CHAR does that. For commands with a control, notification 1 gives
// kind 20 where BN_CLICKED and EN_CHANGE give 30. Dialog mode turns entries 5 and 6 from 0, 0 into
// the dialog number and the command id, such as 3, 105.
INSTANTIATE_TEST_SUITE_P(
    Messages, WindowProcTable,
    ::testing::Values(
        ProcCase{"char outside dialog mode",
                 Target::Window30,
                 WM_CHAR,
                 'a',
                 SCAN_A,
                 false,
                 false,
                 1,
                 {{5, 0x1E61}, {6, 0}},
                 1},
        ProcCase{"char in dialog mode",
                 Target::Window30,
                 WM_CHAR,
                 'a',
                 SCAN_A,
                 true,
                 false,
                 1,
                 {{5, 0x1E61}},
                 0},
        ProcCase{"special key down outside",
                 Target::Window30,
                 WM_KEYDOWN,
                 VK_F1,
                 SCAN_F1,
                 false,
                 false,
                 1,
                 {},
                 1},
        ProcCase{"ordinary key down outside",
                 Target::Window30,
                 WM_KEYDOWN,
                 'A',
                 SCAN_A,
                 false,
                 false,
                 1,
                 {},
                 0},
        ProcCase{"key down in dialog mode",
                 Target::Window30,
                 WM_KEYDOWN,
                 VK_F1,
                 SCAN_F1,
                 true,
                 false,
                 0,
                 {},
                 0},
        ProcCase{
            "close outside dialog mode", Target::Window30, WM_CLOSE, 0, 0, false, false, 4, {}, 0},
        ProcCase{"close of a dialog outside dialog mode",
                 Target::Dialog3,
                 WM_CLOSE,
                 0,
                 0,
                 false,
                 false,
                 4,
                 {},
                 0},
        ProcCase{"button down on the current window",
                 Target::Window30,
                 WM_LBUTTONDOWN,
                 MK_LBUTTON,
                 MAKELPARAM(5, 6),
                 false,
                 false,
                 3,
                 {{7, 30}},
                 0},
        ProcCase{"move on the current window",
                 Target::Window30,
                 WM_MOUSEMOVE,
                 0,
                 MAKELPARAM(5, 6),
                 false,
                 false,
                 2,
                 {{7, 30}},
                 0},
        ProcCase{"button down on another window",
                 Target::Window1,
                 WM_RBUTTONDOWN,
                 MK_RBUTTON,
                 0,
                 false,
                 false,
                 2,
                 {{7, 1}},
                 0},
        ProcCase{
            "mouse on a dialog", Target::Dialog3, WM_LBUTTONUP, 0, 0, false, false, 2, {{7, 0}}, 0},
        ProcCase{"minimised",
                 Target::Window30,
                 WM_SIZE,
                 SIZE_MINIMIZED,
                 MAKELPARAM(0, 0),
                 false,
                 false,
                 5,
                 {{9, SIZE_MINIMIZED}},
                 0},
        ProcCase{"maximised",
                 Target::Window30,
                 WM_SIZE,
                 SIZE_MAXIMIZED,
                 MAKELPARAM(640, 480),
                 false,
                 false,
                 6,
                 {{7, 640}, {8, 480}, {9, SIZE_MAXIMIZED}},
                 0},
        ProcCase{"sized",
                 Target::Window30,
                 WM_SIZE,
                 SIZE_RESTORED,
                 MAKELPARAM(120, 80),
                 false,
                 false,
                 18,
                 {{7, 120}, {8, 80}, {9, 0}},
                 0},
        ProcCase{"control command outside dialog mode",
                 Target::Dialog3,
                 WM_COMMAND,
                 105,
                 MAKELPARAM(0, BN_CLICKED),
                 false,
                 true,
                 30,
                 {{0, 105}, {5, 0}, {6, 0}, {11, WM_COMMAND}, {12, 105}},
                 0},
        ProcCase{"control command in dialog mode",
                 Target::Dialog3,
                 WM_COMMAND,
                 105,
                 MAKELPARAM(0, BN_CLICKED),
                 true,
                 true,
                 30,
                 {{0, 105}, {5, 3}, {6, 105}},
                 0},
        ProcCase{"edit notification in dialog mode",
                 Target::Dialog3,
                 WM_COMMAND,
                 105,
                 MAKELPARAM(0, EN_CHANGE),
                 true,
                 true,
                 30,
                 {{5, 3}, {6, 105}},
                 0},
        ProcCase{"notification 1 is a menu command",
                 Target::Dialog3,
                 WM_COMMAND,
                 105,
                 MAKELPARAM(0, 1),
                 true,
                 true,
                 20,
                 {{5, 3}, {6, 105}},
                 0},
        ProcCase{"command with no control",
                 Target::Dialog3,
                 WM_COMMAND,
                 2,
                 0,
                 true,
                 false,
                 20,
                 {{0, 2}, {5, 3}, {6, 2}},
                 0},
        ProcCase{"menu command outside dialog mode",
                 Target::Window30,
                 WM_COMMAND,
                 7,
                 0,
                 false,
                 false,
                 20,
                 {{0, 7}, {5, 0}, {6, 0}},
                 0},
        ProcCase{"query end session",
                 Target::Window30,
                 WM_QUERYENDSESSION,
                 0,
                 0,
                 false,
                 false,
                 0,
                 {},
                 0},
        ProcCase{"init dialog", Target::Dialog3, WM_INITDIALOG, 0, 0, false, false, 0, {}, 0}),
    [](const ::testing::TestParamInfo<ProcCase>& param_info) {
        // Test names may not hold spaces or punctuation, so "char in dialog mode" becomes
        // "char_in_dialog_mode". Row names must still differ after this replacement, because
        // duplicate test names are refused.
        std::string name = param_info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(FrameTest, SpecialKeysAndCharactersGoIntoTheKeyBufferAsPairs) {
    OPENW(task, 30, 0, 0, 100, 100, 0);
    const HWND w = task.windows.windows[30].window;
    SendMessage(w, WM_KEYDOWN, VK_F1, SCAN_F1);
    SendMessage(w, WM_CHAR, 'a', SCAN_A);
    ASSERT_EQ(task.events.key_count, 2);
    // A special key is stored as its negated virtual key code, which keeps it apart from
    // characters: VK_F1 is 112, so the code is -112.
    EXPECT_EQ(task.events.keys[0].code, -VK_F1);
    // Scan code in the high byte, virtual key in the low one: 0x3B00 + 0x70 = 0x3B70.
    EXPECT_EQ(task.events.keys[0].word, 0x3B00 + VK_F1);
    EXPECT_EQ(task.events.keys[1].code, 'a');
    EXPECT_EQ(task.events.keys[1].word, 0x1E61);
}

TEST_F(FrameTest, DoubleClickAddsItsBitToThePreviousMouseKeys) {
    OPENW(task, 30, 0, 0, 100, 100, 0);
    const HWND w = task.windows.windows[30].window;
    SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON | MK_MBUTTON, 0);
    // The middle button is renumbered: MK_MBUTTON is 16 in wparam but 4 in mouse_keys.
    EXPECT_EQ(task.events.mouse_keys, 1 | 4);
    SendMessage(w, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    // The double click's own wparam names just the left button, yet the 4 survives: the message
    // adds 8 to the old value, giving 13, and does not rebuild it.
    EXPECT_EQ(task.events.mouse_keys, 1 | 4 | 8);
    SendMessage(w, WM_MOUSEMOVE, MK_RBUTTON, 0);
    // A later mouse message replaces the whole value, so the double-click bit does not linger.
    EXPECT_EQ(task.events.mouse_keys, 2);
}

TEST_F(FrameTest, CloseRequestsFromThePlatformDestroyNothing) {
    OPENW(task, 1, 0, 0, 0, 0, 0);
    DIALOG(task, 0, 70, 5, 445, 240, "ZEPRA 1.00S", WS_VISIBLE);
    CONTROL(task, "", 100, "edit", WS_TABSTOP | WS_BORDER, 10, 10, 100, 24);
    SHOWDIALOG(task, 0);
    testing::key_down(VK_MENU);
    // VK_F1 + 3 is VK_F4, so with VK_MENU held this is Alt+F4.
    testing::key(VK_F1 + 3);
    testing::key_up(VK_MENU);
    SendMessage(task.dialog.dialogs[0].window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Pumps until nothing is left, so that any close request still queued has been handled before
    // the windows are checked.
    while (peek_event(task)) {}
    EXPECT_TRUE(IsWindow(task.dialog.dialogs[0].window));
    EXPECT_TRUE(IsWindow(task.windows.windows[1].window));
}

TEST_F(FrameTest, AfterADialogTookAMessageDialogModeIsClear) {
    DIALOG(task, 0, 70, 5, 445, 240, "D", WS_VISIBLE);
    CONTROL(task, "", 100, "edit", WS_TABSTOP | WS_BORDER, 10, 10, 100, 24);
    SHOWDIALOG(task, 0);
    testing::type("ab");
    while (peek_event(task)) EXPECT_FALSE(task.events.dialog_mode);
    // A window opened now gets ordinary handling: its close request raises kind 4.
    OPENW(task, 30, 0, 0, 50, 50, 0);
    // Sent directly, with no peek_event in between, so the procedure sees the dialog mode flag as
    // the pumping above left it.
    SendMessage(task.windows.windows[30].window, WM_CLOSE, 0, 0);
    EXPECT_EQ(task.events.event[EV_KIND], KIND_CLOSE);
}

TEST_F(FrameTest, ClassNamesComeFromTheInstanceHandle) {
    // The handle's four hex digits lead the name and two more characters follow. Those two tell
    // the graphics class from the alert class, while the digits keep different instances apart.
    const std::string g = graphics_class_name(0x1a2b);
    const std::string a = alert_class_name(0x1a2b);
    EXPECT_EQ(g.substr(0, 4), "1a2b");
    EXPECT_EQ(a.substr(0, 4), "1a2b");
    EXPECT_EQ(g.size(), 6u);
    EXPECT_NE(g, a);
    EXPECT_NE(graphics_class_name(0x1a2c), g);
    // The classes of this task are registered: a window of each can be made.
    const HWND w = CreateWindow(task.events.alert_class.c_str(), "", WS_POPUP, 0, 0, 10, 10, 0, 0,
                                task.events.instance, nullptr);
    EXPECT_NE(w, 0);
    DestroyWindow(w);
}

TEST_F(FrameTest, FocusMakesAHiddenCaretThatBlinksAt300Ms) {
    OPENW(task, 30, 0, 0, 100, 100, 0);
    // Focus is dropped first because the new window may already have it, and setting focus to its
    // present owner sends no WM_SETFOCUS.
    SetFocus(0);
    SetFocus(task.windows.windows[30].window);
    // SetCaretPos fails when there is no caret, so success proves one was made. It also puts the
    // caret at 1, 1, inside the area scanned below.
    EXPECT_TRUE(SetCaretPos(1, 1)) << "the window has a caret";
    EXPECT_EQ(GetCaretBlinkTime(), 300);
    // Hidden: nothing of it shows in the new window's white client area.
    gdi::Surface screen(gdi::SCREEN_WIDTH, gdi::SCREEN_HEIGHT);
    host::compose(screen);
    int marked = 0;
    // Scans pixels 1 to 98 both ways, leaving out the outermost row and column on each side of the
    // 100 by 100 window.
    for (int y = 1; y < 99; ++y)
        for (int x = 1; x < 99; ++x)
            if (gdi::from_pixel(screen.at(x, y)) != RGB(255, 255, 255)) ++marked;
    EXPECT_EQ(marked, 0);
}

}  // namespace
}  // namespace zepra
