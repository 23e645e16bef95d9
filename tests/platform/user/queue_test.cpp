// The queue: what PeekMessage finds in which order, what its filters let through, where
// input goes (decided when it is taken), translation into characters, double clicks, and
// the idle count the replay device lives on.

#include "wm_fixture.h"

namespace zepra_test {
namespace {

// A: a top-level window with child C under the cursor and the focus; B: another top-level
// window that needs painting. One posted message, one key and one mouse move wait.
class QueueScene : public WmTest {
protected:
    void SetUp() override {
        WmTest::SetUp();
        a = top(10, 10, 200, 150);
        c = child(a, 1, 10, 10, 50, 50);  // client on screen: (21, 21) to (71, 71)
        b = top(300, 10, 100, 100);
        SetFocus(c);
        // Takes the messages left from creation and focus, so that exactly the four things set up
        // below are waiting.
        drain();
        // These are set up in the order in which they are expected back: posted messages first,
        // then input, then painting.
        PostMessage(c, WM_USER, 7, 0);
        key('X', 'x');
        mouse(host::InputKind::MouseMove, 30, 30);
        InvalidateRect(b, nullptr, TRUE);
    }
    // Turns a handle into its letter in the scene, so that expectations can be written as text;
    // "?" stands for any other window, or none.
    std::string role(HWND h) const { return h == a ? "A" : h == b ? "B" : h == c ? "C" : "?"; }
    // Takes all that passes the filter and joins it as "WM_USER:C WM_PAINT:B". What it returns is
    // gone from the queue, so a second call with the same filter finds nothing of it.
    std::string taken(HWND filter, UINT first, UINT last) {
        std::string out;
        for (const MSG& m : drain(filter, first, last)) {
            if (!out.empty()) out += ' ';
            out += std::string(message_name(m.message)) + ":" + role(m.hwnd);
        }
        return out;
    }
    HWND a = 0, b = 0, c = 0;
};

struct FilterCase {
    const char* name;
    char filter;  // 0, 'A' or 'B'
    // The message range, both ends included. 0 and 0 together mean no limit.
    UINT first, last;
    const char* expected;
};

class QueueOrder : public QueueScene, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(QueueOrder, TakesWhatTheFilterLetsThroughInQueueOrder) {
    const FilterCase& p = GetParam();
    // The table of cases is built before any window exists, so it names a window by letter and the
    // handle is looked up here.
    const HWND filter = p.filter == 'A' ? a : p.filter == 'B' ? b : 0;
    EXPECT_EQ(taken(filter, p.first, p.last), p.expected);
}

// Each row starts from the same four waiting items. With A as the filter nothing is for A itself:
// all three messages belong to its child C, which a parent's filter includes, while B's paint is
// held back. The last row shows that window and range must both match: B has a paint waiting but
// no key.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueOrder,
    ::testing::Values(
        FilterCase{"everything", 0, 0, 0, "WM_USER:C WM_KEYDOWN:C WM_MOUSEMOVE:C WM_PAINT:B"},
        FilterCase{"keys", 0, WM_KEYFIRST, WM_KEYLAST, "WM_KEYDOWN:C"},
        FilterCase{"mouse", 0, WM_MOUSEFIRST, WM_MOUSELAST, "WM_MOUSEMOVE:C"},
        FilterCase{"paint", 0, WM_PAINT, WM_PAINT, "WM_PAINT:B"},
        FilterCase{"posted", 0, WM_USER, WM_USER, "WM_USER:C"},
        FilterCase{"parent_takes_descendants", 'A', 0, 0, "WM_USER:C WM_KEYDOWN:C WM_MOUSEMOVE:C"},
        FilterCase{"other_window", 'B', 0, 0, "WM_PAINT:B"},
        FilterCase{"other_window_keys", 'B', WM_KEYFIRST, WM_KEYLAST, ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(QueueScene, NoRemoveLeavesEverythingInPlace) {
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    // A second look must find the same key, which shows that PM_NOREMOVE did not take it.
    ASSERT_TRUE(PeekMessage(&m, 0, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    // The key was found behind a posted message that the filter skipped. Neither may be lost or
    // change its place.
    EXPECT_EQ(taken(0, 0, 0), "WM_USER:C WM_KEYDOWN:C WM_MOUSEMOVE:C WM_PAINT:B");
}

// Input becomes a message when it is taken, not when it happens.
struct RouteCase {
    const char* name;
    // Runs after the input has happened but before it is taken, and changes the focus, the capture
    // or the windows in between.
    std::function<void(HWND a, HWND b, HWND c)> meanwhile;
    // True for a left press at (30, 30), which is over C at first; false for a press of the Q key.
    bool mouse;
    UINT message;
    char to;
};

class Routing : public WmTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, IsDecidedWhenTheInputIsTaken) {
    const RouteCase& p = GetParam();
    const HWND a = top(10, 10, 200, 150);
    const HWND c = child(a, 1, 10, 10, 50, 50);
    const HWND b = top(300, 10, 100, 100);
    SetFocus(c);
    drain();
    if (p.mouse) {
        mouse(host::InputKind::ButtonDown, 30, 30);
    } else {
        key('Q', 'q');
    }
    p.meanwhile(a, b, c);
    // Takes only the kind of input under test. Moving or hiding the child also makes paint
    // messages, which would upset the count.
    const std::vector<MSG> got =
        drain(0, p.mouse ? WM_MOUSEFIRST : WM_KEYFIRST, p.mouse ? WM_MOUSELAST : WM_KEYLAST);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, p.message) << message_name(got[0].message);
    const HWND want = p.to == 'A' ? a : p.to == 'B' ? b : c;
    EXPECT_EQ(got[0].hwnd, want);
}

// The first mouse and key rows change nothing and give the plain routing; the others change one
// thing after the event. When C moves to client (100, 100), it starts at screen (111, 111), so the
// press at (30, 30) now hits A. With no focus at all, a key goes to the active window and becomes
// WM_SYSKEYDOWN, even without Alt.
INSTANTIATE_TEST_SUITE_P(
    Cases, Routing,
    ::testing::Values(RouteCase{"key_to_focus", [](HWND, HWND, HWND) {}, false, WM_KEYDOWN, 'C'},
                      RouteCase{"key_follows_later_focus", [](HWND a, HWND, HWND) { SetFocus(a); },
                                false, WM_KEYDOWN, 'A'},
                      RouteCase{"key_without_focus_goes_to_active_as_syskey",
                                [](HWND, HWND, HWND) { SetFocus(0); }, false, WM_SYSKEYDOWN, 'A'},
                      RouteCase{"mouse_to_window_under_cursor", [](HWND, HWND, HWND) {}, true,
                                WM_LBUTTONDOWN, 'C'},
                      RouteCase{"mouse_to_later_capture", [](HWND, HWND b, HWND) { SetCapture(b); },
                                true, WM_LBUTTONDOWN, 'B'},
                      RouteCase{"mouse_to_what_is_there_when_taken",
                                [](HWND, HWND, HWND c) { MoveWindow(c, 100, 100, 20, 20, TRUE); },
                                true, WM_LBUTTONDOWN, 'A'},
                      RouteCase{"mouse_skips_hidden_child",
                                [](HWND, HWND, HWND c) { ShowWindow(c, SW_HIDE); }, true,
                                WM_LBUTTONDOWN, 'A'}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(WmTest, MouseMessagesCarryClientCoordinatesAndButtonState) {
    const HWND a = top(10, 10, 200, 150);  // client starts at (11, 11)
    drain();
    mouse(host::InputKind::ButtonDown, 50, 40);
    const std::vector<MSG> got = drain(0, WM_MOUSEFIRST, WM_MOUSELAST);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, a);
    // lParam holds client coordinates, x in the low word: 50 - 11 = 39 and 40 - 11 = 29. The pt
    // field checked below keeps the screen position.
    EXPECT_EQ(LOWORD(DWORD(got[0].lParam)), 39);
    EXPECT_EQ(HIWORD(DWORD(got[0].lParam)), 29);
    EXPECT_EQ(got[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(got[0].pt.x, 50);
    // The time is that of the input event, which the fixture stamps from its own clock.
    EXPECT_EQ(got[0].time, clock);
}

TEST_F(WmTest, TransparentWindowPassesTheMouseToTheWindowBeneath) {
    const HWND a = top(10, 10, 200, 150);
    const HWND frame = child(a, 1, 0, 0, 100, 100);  // on top, answers HTTRANSPARENT
    const HWND under = child(a, 2, 10, 10, 30, 30);
    // Returning true makes the hook's result stand as the answer; for any other message it returns
    // false and leaves the normal handling alone.
    recorder().hook = [frame](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (h == frame && m == WM_NCHITTEST) {
            *r = HTTRANSPARENT;
            return true;
        }
        return false;
    };
    // The point is in both children, and the frame is in front. Its HTTRANSPARENT answer makes the
    // search go on to the sibling behind it, which covers (21, 21) to (51, 51).
    EXPECT_EQ(WindowFromPoint(POINT{30, 30}), under);
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), a);  // inside the frame only: its parent
    // ChildWindowFromPoint goes by position alone and asks no window for a hit test, so it still
    // finds the frame. Its point is in client coordinates of a.
    EXPECT_EQ(ChildWindowFromPoint(a, POINT{30, 30}), frame);
}

// A left press on a caption moves the window with the mouse until the button comes up; the
// mouse reaches no window meanwhile, and some of the caption stays on the screen.
TEST_F(WmTest, ACaptionDraggedMovesItsWindow) {
    struct Case {
        const char* name;
        POINT press, release;
        bool disabled;
        POINT expected;  // the window's top-left corner afterwards
    };
    // The window moves by release minus press: (250 - 150, 130 - 80) is (100, 50), which takes
    // (100, 70) to (200, 120). In the second row the same sum gives (850, -60), which is held to x
    // = 616, leaving 24 pixels in view on a screen 640 wide, and to y = 0. A press in the client
    // area or on a disabled window moves nothing.
    for (const Case& c : {Case{"moved", {150, 80}, {250, 130}, false, {200, 120}},
                          Case{"kept on the screen", {150, 80}, {900, -50}, false, {640 - 24, 0}},
                          Case{"in the client area", {150, 120}, {250, 170}, false, {100, 70}},
                          Case{"disabled", {150, 80}, {250, 130}, true, {100, 70}}}) {
        SCOPED_TRACE(c.name);
        // The fixture is set up once per test, not once per row, so each pass resets the platform
        // and sets it up again. Window handles from the previous row must not be used after this.
        host::reset_platform();
        SetUp();
        const HWND w = top(100, 70, 200, 100, WS_VISIBLE | WS_POPUP | WS_CAPTION, "rec", "title");
        const HWND other = top(400, 300, 100, 100);
        if (c.disabled) EnableWindow(w, FALSE);
        drain(0, 0, 0, true);
        recorder().seen.clear();
        mouse(host::InputKind::MouseMove, c.press.x, c.press.y);
        mouse(host::InputKind::ButtonDown, c.press.x, c.press.y);
        // Goes to the release point in four equal steps. For the first row x is 175, 200, 225 and
        // 250, so the last move is exactly where the button comes up.
        for (int i = 1; i <= 4; ++i)
            mouse(host::InputKind::MouseMove, c.press.x + (c.release.x - c.press.x) * i / 4,
                  c.press.y + (c.release.y - c.press.y) * i / 4);
        mouse(host::InputKind::ButtonUp, c.release.x, c.release.y);
        // The whole gesture is already queued when the first message is taken, so the drag has to
        // find its moves and its release in the queue.
        drain(0, 0, 0, true);
        RECT rc;
        GetWindowRect(w, &rc);
        EXPECT_EQ(rc.left, c.expected.x);
        EXPECT_EQ(rc.top, c.expected.y);
        EXPECT_EQ(rc.right - rc.left, 200);
        // True just for the two rows in which the window moved. In the others the mouse messages
        // reach windows as usual, so these checks would not hold.
        if (c.expected.x != 100 && c.expected.y != 70) {
            EXPECT_GT(recorder().count(w, WM_MOVE), 0);
            EXPECT_EQ(recorder().count(w, WM_MOUSEMOVE), 0);
            EXPECT_EQ(recorder().count(w, WM_LBUTTONUP), 0);
            EXPECT_EQ(recorder().count(other, WM_MOUSEMOVE), 0) << "the drag passed over it";
        }
        // After the release the mouse goes to the windows again.
        mouse(host::InputKind::MouseMove, 450, 350);
        drain(0, 0, 0, true);
        // (450, 350) is inside the other window. Exactly one move there shows that the drag has
        // ended and no longer keeps the mouse to itself.
        EXPECT_EQ(recorder().count(other, WM_MOUSEMOVE), 1);
    }
}

TEST_F(WmTest, KeyMessagesCarryScanCodeAndTransitionBits) {
    const HWND a = top(10, 10, 100, 100);
    drain();
    key('A', 'a', true);
    key('A', 'a', true);  // auto-repeat: the key was already down
    key('A', 0, false);
    const std::vector<MSG> got = drain();
    ASSERT_EQ(got.size(), 3u);
    // In lParam the low word is the repeat count, here 1, and the scan code starts at bit 16. Bit
    // 30 says that the key was down before and bit 31 that it is being released, so a release
    // carries both.
    const DWORD scan = DWORD(host::scan_code_for('A')) << 16;
    EXPECT_EQ(DWORD(got[0].lParam), 1u | scan);
    EXPECT_EQ(DWORD(got[1].lParam), 1u | scan | (1u << 30));
    EXPECT_EQ(DWORD(got[2].lParam), 1u | scan | (1u << 30) | (1u << 31));
    EXPECT_EQ(got[2].hwnd, a);
}

TEST_F(WmTest, AltMakesSystemKeysAndGetKeyStateFollowsTakenMessages) {
    top(10, 10, 100, 100);
    drain();
    key(VK_MENU);
    key('F', 'f');
    key('F', 0, false);
    key(VK_MENU, 0, false);
    // All four events have happened but none has been taken, so the asynchronous state already
    // shows Alt as up. GetKeyState in the loop below lags behind and changes with each message
    // taken.
    EXPECT_EQ(GetAsyncKeyState(VK_MENU) & 0x8000, 0);  // the hardware has let go already
    std::vector<UINT> kinds;
    std::vector<bool> alt_down;
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_PAINT) {
            // Nothing is dispatched here, so the window never paints itself. Without validation
            // WM_PAINT would come back for ever and the loop would not end.
            ValidateRect(m.hwnd, nullptr);
            continue;
        }
        kinds.push_back(m.message);
        alt_down.push_back(GetKeyState(VK_MENU) < 0);
    }
    // The release of Alt is itself still a system key message, although GetKeyState shows the key
    // as up once it is taken; hence the single false at the end of the second list.
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYUP}));
    EXPECT_EQ(alt_down, (std::vector<bool>{true, true, true, false}));
}

// F10 is a system key on its own, as the keys with Alt held (but not Ctrl) are.
struct SystemKeyCase {
    const char* name;
    int modifier;  // 0: none
    int vk;
    UINT down;
    UINT up;
};
// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes of
// the struct.
void PrintTo(const SystemKeyCase& c, std::ostream* os) { *os << c.name; }

class SystemKeys : public WmTest, public ::testing::WithParamInterface<SystemKeyCase> {};

TEST_P(SystemKeys, ArriveAsSystemKeyMessages) {
    const SystemKeyCase& p = GetParam();
    top(10, 10, 100, 100);
    drain();
    // The modifier is pressed and not released, so it is held for both the press and the release
    // of the key under test.
    if (p.modifier != 0) key(p.modifier);
    type_key(p.vk);
    std::vector<UINT> got;
    for (const MSG& m : drain())
        if (m.wParam == WPARAM(p.vk)) got.push_back(m.message);
    EXPECT_EQ(got, (std::vector<UINT>{p.down, p.up}));
}

// Function keys have consecutive codes, so VK_F1 + 8 is F9 and VK_F1 + 4 is F5. F9 is the
// counterexample: it stays an ordinary key, so being a function key is not what makes F10 special.
INSTANTIATE_TEST_SUITE_P(
    Keys, SystemKeys,
    ::testing::Values(SystemKeyCase{"F10", 0, VK_F10, WM_SYSKEYDOWN, WM_SYSKEYUP},
                      SystemKeyCase{"ShiftF10", VK_SHIFT, VK_F10, WM_SYSKEYDOWN, WM_SYSKEYUP},
                      SystemKeyCase{"F9", 0, VK_F1 + 8, WM_KEYDOWN, WM_KEYUP},
                      SystemKeyCase{"AltF5", VK_MENU, VK_F1 + 4, WM_SYSKEYDOWN, WM_SYSKEYUP}),
    [](const auto& row) { return std::string(row.param.name); });

struct CharCase {
    const char* name;
    int vk;
    // The character the device sends along with the key, or 0 if it sends none.
    int ch;
    bool ctrl;
    bool alt;
    UINT message;
    int expected;  // 0: no character
};

class Translation : public WmTest, public ::testing::WithParamInterface<CharCase> {};

TEST_P(Translation, MakesTheCharacterOfTheKey) {
    const CharCase& p = GetParam();
    const HWND a = top(10, 10, 100, 100);
    drain();
    if (p.ctrl) key(VK_CONTROL);
    if (p.alt) key(VK_MENU);
    key(p.vk, p.ch);
    MSG m;
    std::vector<MSG> chars;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            // Only the key under test is translated, so a held Ctrl or Alt cannot add a character
            // of its own. The return value must tell whether a character was made.
            if (m.wParam == WPARAM(p.vk)) {
                EXPECT_EQ(TranslateMessage(&m) != FALSE, p.expected != 0);
            }
        } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
            // TranslateMessage puts the character in the queue, so it turns up in a later round of
            // this same loop.
            chars.push_back(m);
        }
    }
    if (p.expected == 0) {
        EXPECT_TRUE(chars.empty());
        return;
    }
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].message, p.message);
    EXPECT_EQ(chars[0].wParam, p.expected);
    EXPECT_EQ(chars[0].hwnd, a);
    // A character message keeps the scan code of the key that made it, in the low byte of the high
    // word.
    EXPECT_EQ(HIWORD(DWORD(chars[0].lParam)) & 0xFF, host::scan_code_for(p.vk));
}

// Rows with ch 0 show that Enter, Backspace, Tab and Escape get their character from the key code
// when the device gives none. Ctrl with a letter gives the letter's place in the alphabet, so 'a'
// becomes 1. With Alt the character is unchanged but arrives as WM_SYSCHAR. The message of the
// last row is not used, as no character is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, Translation,
    ::testing::Values(CharCase{"letter_from_device", 'A', 'a', false, false, WM_CHAR, 'a'},
                      CharCase{"shifted_from_device", '1', '!', false, false, WM_CHAR, '!'},
                      CharCase{"enter", VK_RETURN, 0, false, false, WM_CHAR, 13},
                      CharCase{"backspace", VK_BACK, 0, false, false, WM_CHAR, 8},
                      CharCase{"tab", VK_TAB, 0, false, false, WM_CHAR, 9},
                      CharCase{"escape", VK_ESCAPE, 0, false, false, WM_CHAR, 27},
                      CharCase{"ctrl_letter", 'A', 'a', true, false, WM_CHAR, 1},
                      CharCase{"ctrl_break", VK_CANCEL, 0, true, false, WM_CHAR, 3},
                      CharCase{"alt_letter", 'Y', 'y', false, true, WM_SYSCHAR, 'y'},
                      CharCase{"arrow_types_nothing", VK_LEFT, 0, false, false, WM_CHAR, 0}),
    [](const auto& row) { return std::string(row.param.name); });

struct ClickCase {
    const char* name;
    const char* cls;
    // The time between the first and the second click; the third follows the second with no gap.
    int gap_ms;
    int dx;
    UINT second;
    UINT third;
};

class DoubleClick : public WmTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(DoubleClick, FollowsTheClassTimeAndDistanceRule) {
    const ClickCase& p = GetParam();
    top(10, 10, 200, 150, WS_VISIBLE | WS_POPUP | WS_BORDER, p.cls);
    drain();
    click(50, 50);
    // Moves the clock that stamps the input, so a slow double click needs no real waiting.
    clock += DWORD(p.gap_ms);
    click(50 + p.dx, 50);
    click(50 + p.dx, 50);  // a click after a double click starts afresh
    std::vector<UINT> downs;
    for (const MSG& m : drain(0, WM_MOUSEFIRST, WM_MOUSELAST))
        if (m.message != WM_LBUTTONUP) downs.push_back(m.message);
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0], WM_LBUTTONDOWN);
    EXPECT_EQ(downs[1], p.second) << message_name(downs[1]);
    EXPECT_EQ(downs[2], p.third) << message_name(downs[2]);
}

// If the second click counts as a double click, the third is a plain one. If the second comes too
// late (600 ms) or too far away (5 pixels), it counts as a new first click, and the third, at the
// same place and time, completes the pair. A class that does not ask for double clicks gets three
// plain presses.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleClick,
    ::testing::Values(ClickCase{"quick", "rec", 0, 0, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN},
                      ClickCase{"near", "rec", 0, 2, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN},
                      ClickCase{"slow", "rec", 600, 0, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
                      ClickCase{"far", "rec", 0, 5, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
                      ClickCase{"class_without_dblclks", "plain", 0, 0, WM_LBUTTONDOWN,
                                WM_LBUTTONDOWN}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(WmTest, PostedMessagesAreStampedAndDispatchedToTheirWindow) {
    const HWND a = top(10, 10, 100, 100);
    drain();
    kernel::advance_clock(250);
    PostMessage(a, WM_USER, 3, 4);
    // Posting to a handle that belongs to no window must fail and leave nothing in the queue.
    EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.time, GetCurrentTime());
    EXPECT_EQ(GetMessageTime(), m.time);
    // From here the log holds only what DispatchMessage delivers.
    recorder().seen.clear();
    DispatchMessage(&m);
    ASSERT_EQ(recorder().seen.size(), 1u);
    EXPECT_EQ(recorder().seen[0].message, WM_USER);
    EXPECT_EQ(recorder().seen[0].wParam, 3);
    // Dispatching calls the window procedure directly and does not count as a sent message.
    EXPECT_FALSE(recorder().seen[0].in_send);
    PostQuitMessage(5);
    ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));  // a window filter does not hold WM_QUIT back
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5);
}

// A device that counts what the platform tells it and feeds one key when the program waits.
class CountingDevice : public host::Device {
public:
    void idle() override { ++idles; }
    // Must supply some input: GetMessage calls it while nothing fits, and would wait for ever if
    // nothing came.
    void wait() override {
        ++waits;
        host::InputEvent e;
        e.kind = host::InputKind::KeyDown;
        e.vk = 'K';
        e.ch = 'k';
        host::post_input(e);
    }
    int idles = 0;
    int waits = 0;
};

TEST_F(WmTest, EightCallsThatTakeNothingMakeTheProgramIdle) {
    top(10, 10, 100, 100);
    drain();
    CountingDevice dev;
    // The platform is handed the address of a local object, so the device must be taken out again
    // before the test returns.
    host::set_device(&dev);
    MSG m;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    // Asking for the key state or the cursor position counts like an empty PeekMessage: 5 + 2 = 7
    // calls so far, one short of idle.
    GetAsyncKeyState(VK_SHIFT);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(dev.idles, 0);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));  // any filter counts
    EXPECT_EQ(dev.idles, 1);
    // A message taken starts the count again.
    for (int i = 0; i < 7; ++i) PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    // Seven more empty calls have been made since the idle call. Taking this message clears them,
    // so the empty call after it is the first of a new count and not the eighth.
    PostMessage(0, WM_USER, 0, 0);
    EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    EXPECT_EQ(dev.idles, 1);
    // GetMessage waits through the device until something comes.
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    // The one key fed by the first wait was enough to end GetMessage.
    EXPECT_EQ(dev.waits, 1);
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, 'K');
    host::set_device(nullptr);
}

TEST_F(WmTest, ShutDownAsksTellsAndQuitsOnceEvenWhenTheProgramThrows) {
    const HWND a = top(10, 10, 100, 100);
    const HWND b = top(200, 10, 100, 100);
    drain();
    struct Ended {};
    // Throws out of the window procedure of a while it is being told that the session ends, so the
    // exception passes through the platform's send and through PeekMessage.
    recorder().hook = [a](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (h == a && m == WM_ENDSESSION) throw Ended{};
        return false;
    };
    recorder().seen.clear();
    // Only records the request; the windows are asked during the next PeekMessage.
    host::request_shutdown(host::ShutdownReason::ScriptEnded);
    MSG msg;
    EXPECT_THROW(PeekMessage(&msg, 0, 0, 0, PM_REMOVE), Ended);
    // The record of being inside a sent message must be undone when an exception leaves it, or
    // later calls would think they are still in one.
    EXPECT_FALSE(InSendMessage());
    for (HWND h : {a, b}) {
        const int q = recorder().index_of(h, WM_QUERYENDSESSION);
        ASSERT_GE(q, 0);
        EXPECT_TRUE(recorder().seen[std::size_t(q)].in_send);
    }
    // All windows are asked before the first is told: b gets its question before a gets
    // WM_ENDSESSION.
    EXPECT_LT(recorder().index_of(b, WM_QUERYENDSESSION), recorder().index_of(a, WM_ENDSESSION));
    // The platform stays usable, and does not ask again.
    EXPECT_TRUE(IsWindow(a));
    // Without the throwing hook, a second round of shutdown messages would be seen in the log
    // instead of ending the call.
    recorder().hook = nullptr;
    recorder().seen.clear();
    PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
    EXPECT_EQ(recorder().count(a, WM_QUERYENDSESSION), 0);
    EXPECT_EQ(recorder().count(b, WM_ENDSESSION), 0);
}

TEST_F(WmTest, ShutDownEndsWithQuitAfterEveryWindowAgreed) {
    const HWND a = top(10, 10, 100, 100);
    drain();
    recorder().seen.clear();
    host::request_shutdown(host::ShutdownReason::Signal);
    MSG m;
    // GetMessage returns FALSE just for WM_QUIT, which follows once the window has been asked and
    // told.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(recorder().messages_of(a), (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
    // A wParam of TRUE says that the session really is ending, not that the shutdown was called
    // off.
    EXPECT_EQ(recorder().seen[1].wParam, TRUE);
}

// Waits as the headless device does: only while no new input is pending. Moves the mouse
// to (250, 50) on its first real wait.
class WaitingDevice : public host::Device {
public:
    void idle() override {}
    void wait() override {
        ++calls;
        // Returning at once while input is pending lets a wrong GetMessage spin. The limit of 50
        // calls then feeds the mouse move anyway, so the test fails on its count instead of
        // hanging.
        if (host::input_pending() && calls < 50) return;
        host::InputEvent e;
        e.kind = host::InputKind::MouseMove;
        // This is inside the second window of the test below, which covers (200, 10) to (300,
        // 110).
        e.pt = POINT{250, 50};
        host::post_input(e);
    }
    int calls = 0;
};

TEST_F(WmTest, GetMessageWaitsForNewInputWhenQueuedInputIsNotForItsFilter) {
    const HWND a = top(10, 10, 100, 100);
    const HWND b = top(200, 10, 100, 100);
    // Keys go to the focus, so the key pressed below belongs to a and can never satisfy a filter
    // for b.
    SetFocus(a);
    drain();
    key('A', 'a');  // for a, while GetMessage waits for b
    WaitingDevice dev;
    host::set_device(&dev);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, b, 0, 0));
    host::set_device(nullptr);
    EXPECT_EQ(dev.calls, 1);  // it did not spin on the key that was for a
    EXPECT_EQ(m.hwnd, b);
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    // The key was passed over but not thrown away; a later call with a fitting filter still gets
    // it.
    const std::vector<MSG> left = drain(0, WM_KEYFIRST, WM_KEYLAST);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].wParam, 'A');
}

TEST_F(WmTest, InputPendingMeansInputTheProgramHasNotLookedAtYet) {
    top(10, 10, 100, 100);
    drain();
    EXPECT_FALSE(host::input_pending());
    key('A', 'a');
    EXPECT_TRUE(host::input_pending());
    MSG m;
    // A filter that does not match still counts as looking at the queue. The key stays there, but
    // it is no longer new.
    EXPECT_FALSE(PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_FALSE(host::input_pending());  // looked at, not for this filter
    mouse(host::InputKind::MouseMove, 20, 20);
    // One new event makes input pending again, although an older one is still waiting behind the
    // filter.
    EXPECT_TRUE(host::input_pending());
    EXPECT_EQ(drain(0, WM_KEYFIRST, WM_KEYLAST).size(), 1u);  // the key is still there
}

TEST_F(WmTest, GetMessageAfterTheSessionEndedQuitsAtOnce) {
    top(10, 10, 100, 100);
    drain();
    WaitingDevice dev;
    host::set_device(&dev);
    host::request_shutdown(host::ShutdownReason::WindowClosed);
    MSG m;
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    // The end of the session is lasting: a second call quits as well instead of waiting for input
    // that would never matter.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    host::set_device(nullptr);
    // Had the device been asked to wait even once, it would have fed a mouse move; zero calls show
    // that both returns were immediate.
    EXPECT_EQ(dev.calls, 0);
}

}  // namespace
}  // namespace zepra_test
