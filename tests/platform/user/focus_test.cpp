// Activation, focus and capture.

#include "platform/screen/presenting.h"
#include "wm_fixture.h"

namespace zepra_test {
namespace {

// Drives the window manager through WmTest's helpers and checks who is active, who has the focus
// and who holds the capture, along with the stacking order, key state and caret that go with them.
// Most tests build windows with top and child, settle or clear what that left behind, do one thing
// and then look at the state or at the recorder, whose seen list keeps messages in order of
// arrival. Input tests queue events with mouse and key and take them with PeekMessage or drain,
// because some effects come only when an event is taken. Caret tests run on a virtual clock.
TEST_F(WmTest, WindowCreatedVisibleIsActivatedAndFocusedBeforeItIsErased) {
    recorder().seen.clear();
    const HWND a = top(70, 5, 515, 240, WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    const Recorder& r = recorder();
    const int create = r.index_of(a, WM_CREATE);
    const int nc = r.index_of(a, WM_NCACTIVATE);
    const int act = r.index_of(a, WM_ACTIVATE);
    const int focus = r.index_of(a, WM_SETFOCUS);
    const int erase = r.index_of(a, WM_ERASEBKGND);
    // Only the first index needs this check: each later one must be greater than the one before,
    // so a missing message with a negative index breaks the chain.
    ASSERT_GE(create, 0);
    EXPECT_LT(create, nc);
    EXPECT_LT(nc, act);
    EXPECT_LT(act, focus);
    EXPECT_LT(focus, erase);
    EXPECT_EQ(r.seen[std::size_t(act)].wParam, WA_ACTIVE);
}

TEST_F(WmTest, WindowCreatedHiddenIsNeitherActivatedNorErased) {
    const HWND a = top(10, 10, 100, 100, WS_POPUP);
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(recorder().count(a, WM_ERASEBKGND), 0);
    ShowWindow(a, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), a);
    // Exactly one erase: creating the window hidden made none, and showing it makes the first.
    EXPECT_EQ(recorder().count(a, WM_ERASEBKGND), 1);
}

// The parameter is PeekMessage's remove flag, the one thing that decides whether the press has
// been taken.
class ClickActivation : public WmTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(ClickActivation, PressTakenFromTheQueueActivatesEvenWhenDiscarded) {
    const HWND a = top(10, 10, 100, 100);
    const HWND b = top(300, 10, 100, 100);
    ASSERT_EQ(GetActiveWindow(), b);
    drain();
    recorder().seen.clear();
    // The point lies in the first window, which spans 10 to 110 both ways, while the second one is
    // active.
    mouse(host::InputKind::ButtonDown, 50, 50);
    EXPECT_EQ(GetActiveWindow(), b);  // not yet: the press is still in the input queue
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, GetParam()));
    EXPECT_EQ(m.hwnd, a);
    // A press that was only looked at is still queued, so the activation has to wait.
    if (GetParam() == PM_NOREMOVE) {
        EXPECT_EQ(GetActiveWindow(), b);
        return;
    }
    // The message is thrown away, never dispatched.
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    const int act = recorder().index_of(a, WM_ACTIVATE);
    ASSERT_GE(act, 0);
    // The activation says that a click caused it, unlike the WA_ACTIVE of a window that is created
    // visible.
    EXPECT_EQ(recorder().seen[std::size_t(act)].wParam, WA_CLICKACTIVE);
    EXPECT_GE(recorder().index_of(b, WM_NCACTIVATE), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ClickActivation,
                         ::testing::Values(UINT(PM_REMOVE), UINT(PM_NOREMOVE)),
                         [](const ::testing::TestParamInfo<UINT>& p) {
                             return std::string(p.param == PM_REMOVE ? "PM_REMOVE" : "PM_NOREMOVE");
                         });

TEST_F(WmTest, PressOnACaptionActivatesAndMakesNoClientMessage) {
    const HWND a = top(10, 10, 200, 100, WS_VISIBLE, "rec", "a");  // caption rows 11 to 28
    const HWND c = child(a, 1, 0, 0, 50, 20);
    SetFocus(c);
    // Another window takes the activation, so the press on the caption has something to bring
    // back.
    top(300, 10, 100, 100);
    drain();
    mouse(host::InputKind::ButtonDown, 100, 15);
    mouse(host::InputKind::ButtonUp, 100, 15);
    // Caption presses are non-client messages, whose numbers lie outside the client mouse range,
    // so this filter must find nothing.
    EXPECT_TRUE(drain(0, WM_MOUSEFIRST, WM_MOUSELAST).empty());
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), c);
    // Both events were used up although the drain returned no message for them.
    EXPECT_FALSE(host::input_pending());
}

TEST_F(WmTest, ReactivatedWindowGivesTheFocusBackToItsLastControl) {
    const HWND a = top(10, 10, 200, 150);
    const HWND first = child(a, 1, 0, 0, 50, 20);
    const HWND second = child(a, 2, 0, 30, 50, 20);
    SetFocus(second);
    const HWND b = top(300, 10, 100, 100);
    EXPECT_EQ(GetFocus(), b);
    recorder().seen.clear();
    SetActiveWindow(a);
    EXPECT_EQ(GetFocus(), second);
    // The focus goes straight to the remembered control: the other window loses it once, and the
    // first control never holds it on the way.
    EXPECT_EQ(recorder().count(b, WM_KILLFOCUS), 1);
    EXPECT_EQ(recorder().count(first, WM_SETFOCUS), 0);
    // A control that went away is not given the focus.
    SetActiveWindow(b);
    // The control is destroyed while its window is inactive, so the remembered focus has to be
    // forgotten then or checked on reactivation.
    DestroyWindow(second);
    SetActiveWindow(a);
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(WmTest, FocusMessagesNameTheOtherWindow) {
    const HWND a = top(10, 10, 200, 150);
    const HWND c1 = child(a, 1, 0, 0, 50, 20);
    const HWND c2 = child(a, 2, 0, 30, 50, 20);
    SetFocus(c1);
    recorder().seen.clear();
    EXPECT_EQ(SetFocus(c2), c1);
    // The loser hears first, and each message's wParam names the window at the other end: the
    // gainer for WM_KILLFOCUS, the loser for WM_SETFOCUS.
    ASSERT_EQ(recorder().seen.size(), 2u);
    EXPECT_EQ(recorder().seen[0].hwnd, c1);
    EXPECT_EQ(recorder().seen[0].message, WM_KILLFOCUS);
    EXPECT_EQ(recorder().seen[0].wParam, c2);
    EXPECT_EQ(recorder().seen[1].hwnd, c2);
    EXPECT_EQ(recorder().seen[1].message, WM_SETFOCUS);
    EXPECT_EQ(recorder().seen[1].wParam, c1);
    EXPECT_EQ(SetFocus(c2), c2);
    EXPECT_EQ(recorder().seen.size(), 2u);  // setting it again changes nothing
}

TEST_F(WmTest, DestroyingTheActiveWindowActivatesTheNextVisibleOne) {
    const HWND a = top(10, 10, 200, 150);
    const HWND ca = child(a, 1, 0, 0, 50, 20);
    SetFocus(ca);
    // Created between the two visible windows, this one must be passed over when the next active
    // window is chosen.
    const HWND hidden = top(20, 20, 50, 50, WS_POPUP);
    const HWND b = top(300, 10, 100, 100);
    ASSERT_EQ(GetActiveWindow(), b);
    DestroyWindow(b);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), ca);
    EXPECT_TRUE(IsWindow(hidden));
    DestroyWindow(a);
    // Only the hidden window is left, and it is not activated for want of a better one.
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(WmTest, ClosingAnOwnedWindowActivatesItsOwner) {
    const HWND owner = top(10, 10, 200, 150);
    // This window was active just before the box opened, so simply returning to the previously
    // active window would give the wrong answer below.
    const HWND other = top(300, 10, 100, 100);
    const HWND box = CreateWindow("rec", "", WS_VISIBLE | WS_POPUP | WS_DLGFRAME, 50, 50, 100, 60,
                                  owner, 0, 0, nullptr);
    ASSERT_EQ(GetActiveWindow(), box);
    DestroyWindow(box);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_TRUE(IsWindow(other));
    // Destroying the owner takes its owned windows along.
    const HWND box2 =
        CreateWindow("rec", "", WS_VISIBLE | WS_POPUP, 50, 50, 100, 60, owner, 0, 0, nullptr);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(box2));
    EXPECT_EQ(GetActiveWindow(), other);
}

// An owned window stays in front of its owner when the owner is activated or brought to the
// top, and the owner's part under it is not exposed.
TEST_F(WmTest, AnOwnedWindowStaysInFrontOfItsOwner) {
    const HWND owner = top(10, 10, 200, 150);
    const HWND other = top(30, 30, 100, 100);
    const HWND box = CreateWindow("saver", "", WS_VISIBLE | WS_POPUP | WS_DLGFRAME, 150, 100, 100,
                                  60, owner, 0, 0, nullptr);
    drain(0, 0, 0, true);
    for (const bool by_activation : {true, false}) {
        SCOPED_TRACE(by_activation ? "activated" : "brought to the top");
        // Each pass starts with the other window in front, so that the owner really has to come
        // forward past it.
        SetActiveWindow(other);
        if (by_activation)
            SetActiveWindow(owner);
        else
            BringWindowToTop(owner);
        // The tree lists the frontmost window first.
        const auto tree = host::window_tree();
        ASSERT_GE(tree.size(), 3u);
        EXPECT_EQ(tree[0].handle, box);
        EXPECT_EQ(tree[1].handle, owner);
        EXPECT_EQ(tree[2].handle, other);
        // The owner is exposed where `other` covered it, not under the box.
        RECT update;
        ASSERT_TRUE(GetUpdateRect(owner, &update, FALSE));
        // The other window ends at screen column 30 + 100 = 130, which is 119 in the owner's
        // client area starting at 11; two more columns are allowed, making 121. The box starts at
        // 150, or 139 in client terms, so an exposure beneath it would exceed the limit.
        EXPECT_LE(update.right, 30 + 100 + 2 - 11);
        drain(0, 0, 0, true);
    }
}

// Windows owned through another owned window come along too, a window shown again comes to
// the front behind its own windows, and what comes forward is exposed where a window that
// stays behind covered it.
TEST_F(WmTest, OwnedWindowsComeToTheFrontWithTheirOwner) {
    const auto order = [] {
        std::vector<HWND> o;
        for (const auto& w : host::window_tree()) o.push_back(w.handle);
        return o;
    };
    const HWND owner = top(10, 10, 300, 200);
    const HWND box1 =
        CreateWindow("rec", "", WS_VISIBLE | WS_POPUP, 100, 80, 100, 60, owner, 0, 0, nullptr);
    // Owned by the first box and not by the owner itself, so raising the owner must follow
    // ownership through two levels.
    const HWND box2 =
        CreateWindow("rec", "", WS_VISIBLE | WS_POPUP, 120, 90, 60, 40, box1, 0, 0, nullptr);
    const HWND other = top(90, 70, 50, 50);  // covers the top-left corner of box1
    drain(0, 0, 0, true);
    SetActiveWindow(owner);
    EXPECT_EQ(order(), (std::vector<HWND>{box2, box1, owner, other}));
    RECT update;
    EXPECT_TRUE(GetUpdateRect(box1, &update, FALSE))
        << "box1 is due a repaint where `other` covered it";
    drain(0, 0, 0, true);
    // With its owner hidden and the other window activated, showing the owner again must restore
    // the same order, not just raise the owner alone.
    ShowWindow(owner, SW_HIDE);
    SetActiveWindow(other);
    ShowWindow(owner, SW_SHOW);
    EXPECT_EQ(order(), (std::vector<HWND>{box2, box1, owner, other}));
}

TEST_F(WmTest, FocusOnADestroyedControlGoesToItsWindow) {
    const HWND a = top(10, 10, 200, 150);
    const HWND c = child(a, 1, 0, 0, 50, 20);
    SetFocus(c);
    DestroyWindow(c);
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(WmTest, CaptureTakesTheMouseUntilReleasedOrDestroyed) {
    const HWND a = top(10, 10, 100, 100);
    const HWND b = top(300, 10, 100, 100);
    drain();
    EXPECT_EQ(SetCapture(a), 0);
    // SetCapture returns the previous holder, as the 0 above does for none.
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(GetCapture(), b);
    // The pointer is over the first window, yet the message must go to the one holding the
    // capture.
    mouse(host::InputKind::MouseMove, 50, 50);
    std::vector<MSG> got = drain(0, WM_MOUSEFIRST, WM_MOUSELAST);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, b);
    // The client area starts at 301, so x is -251. LOWORD is unsigned and would give 65285 without
    // the cast to 16 signed bits.
    EXPECT_EQ(std::int16_t(LOWORD(DWORD(got[0].lParam))), 50 - 301);  // outside: negative
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
    SetCapture(a);
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(WmTest, AsyncStateChangesAtOnceAndKeyStateWhenTaken) {
    top(10, 10, 100, 100);
    drain();
    mouse(host::InputKind::ButtonDown, 40, 30);
    key(VK_CANCEL);
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
    EXPECT_LT(GetAsyncKeyState(VK_CANCEL), 0);  // bit 15 is the sign of the answer
    // The key message is still queued, so the state that follows taken messages does not know of
    // the press yet.
    EXPECT_EQ(GetKeyState(VK_CANCEL) & 0x8000, 0);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 30);
    // Taking the queued messages is what brings GetKeyState up to date.
    drain();
    EXPECT_LT(GetKeyState(VK_CANCEL), 0);
    key(VK_CANCEL, 0, false);
    EXPECT_EQ(GetAsyncKeyState(VK_CANCEL) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState('Z'), 0);
}

TEST_F(WmTest, CaretIsDrawnInvertedWhileShownAndBlinksWithTheClock) {
    const HWND a = top(10, 10, 100, 100);  // client at (11, 11), white
    drain(0, 0, 0, true);
    ASSERT_TRUE(CreateCaret(a, 0, 2, 16));
    SetCaretBlinkTime(300);
    SetCaretPos(5, 5);
    // With a virtual clock the blinks come only when the test advances time, never from how long
    // it takes to run.
    kernel::use_virtual_clock(0);
    EXPECT_EQ(screen_px(16, 16), 0xFFFFFFu);  // created hidden
    ShowCaret(a);
    EXPECT_EQ(screen_px(16, 16), 0x000000u);
    // Position 5 in a client area starting at 11 is 16 on the screen, so the caret, 2 wide and 16
    // high, covers columns 16 and 17 and rows 16 to 31. This is its last pixel, and column 18 is
    // the first outside.
    EXPECT_EQ(screen_px(17, 31), 0x000000u);
    EXPECT_EQ(screen_px(18, 16), 0xFFFFFFu);
    kernel::advance_clock(300);
    EXPECT_EQ(screen_px(16, 16), 0xFFFFFFu);
    kernel::advance_clock(300);
    EXPECT_EQ(screen_px(16, 16), 0x000000u);
    HideCaret(a);
    EXPECT_EQ(screen_px(16, 16), 0xFFFFFFu);
    // Shown again so that the window is destroyed with its caret visible.
    ShowCaret(a);
    DestroyWindow(a);
    EXPECT_FALSE(SetCaretPos(1, 1));  // the caret went with its window
}

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A device shows the caret's blinks on an idle screen by toggling the caret alone: the screen
// must come out as a whole composition at that moment would, and anything drawn, or a caret
// that moved, takes a whole composition again.
TEST_F(WmTest, ABlinkOnAnIdleScreenTogglesTheCaretInPlace) {
    const HWND a = top(10, 10, 100, 100);  // client at (11, 11)
    drain(0, 0, 0, true);
    ASSERT_TRUE(CreateCaret(a, 0, 2, 16));
    SetCaretBlinkTime(300);
    SetCaretPos(5, 5);
    kernel::use_virtual_clock(0);
    ShowCaret(a);
    const RECT whole{0, 0, 640, 480};
    // Right and bottom are one past the last pixel: 16 + 2 and 16 + 16.
    const RECT caret{16, 16, 18, 32};
    screen::ComposedScreen shown;
    RECT changed{};
    shown.compose(&changed);
    EXPECT_TRUE(changed == whole);
    for (int blink = 1; blink <= 3; ++blink) {
        SCOPED_TRACE(blink);
        // Nothing is due until the blink time has passed, so an idle device need not present
        // anything.
        EXPECT_FALSE(shown.needs_present());
        kernel::advance_clock(300);
        ASSERT_TRUE(shown.needs_present());
        // Kept as a separate copy for comparison with a fresh, whole composition of the same
        // moment.
        const gdi::Pixels toggled = shown.compose(&changed).pixels;
        EXPECT_TRUE(changed == caret);
        // Comparing to a bool keeps a failure from printing both screens, 307200 pixels each.
        EXPECT_EQ(toggled == screen().pixels, true) << "the screen differs from a composition";
        // Index 16 * 640 + 16 is the caret's first pixel. The caret starts out shown, so odd
        // blinks hide it, leaving white, and even ones show it in black.
        EXPECT_EQ(toggled[16 * 640 + 16], blink % 2 == 1 ? 0xFFFFFFu : 0x000000u);
    }
    // Reports a drawing without making one; the pixels are unchanged, but the whole screen must be
    // composed again.
    shown.mark_drawn();
    shown.compose(&changed);
    EXPECT_TRUE(changed == whole) << "drawing takes a whole composition";
    SetCaretPos(20, 20);
    kernel::advance_clock(300);
    const gdi::Pixels moved = shown.compose(&changed).pixels;
    EXPECT_TRUE(changed == whole) << "a caret elsewhere takes a whole composition";
    // Comparing all pixels also shows that no trace of the caret stays at its old place.
    EXPECT_EQ(moved == screen().pixels, true);
}

}  // namespace
}  // namespace zepra_test
