// Windows: frames and their rectangles, window data, the child list, destruction, the
// default procedure, and the window tree the dump reads.

#include "wm_fixture.h"

#include <cstring>

namespace zepra_test {
namespace {

// Each row pairs a style with the client area it must leave. The whole window spans x 100 to 300
// and y 50 to 170, so the gap between those edges and client is the thickness of the frame.
struct FrameCase {
    const char* name;
    DWORD style;
    RECT client;  // screen coordinates, of a window at (100, 50) sized 200 x 120
};

class Frames : public WmTest, public ::testing::WithParamInterface<FrameCase> {};

// ClientToScreen gives the position of the client area and GetClientRect only its size, because
// client coordinates start at 0,0. The test needs both to rebuild the screen rectangle that the
// row states.
TEST_P(Frames, ClientAreaLiesInsideTheFrame) {
    const FrameCase& p = GetParam();
    const HWND h = top(100, 50, 200, 120, p.style);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, 170);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    GetClientRect(h, &r);
    EXPECT_EQ(origin.x, p.client.left);
    EXPECT_EQ(origin.y, p.client.top);
    EXPECT_EQ(r.right, p.client.right - p.client.left);
    EXPECT_EQ(r.bottom, p.client.bottom - p.client.top);
}

// A border takes 1 pixel on each side, a dialog or sizing frame 4. The 20 of a caption includes
// the border line above it, so a captioned client starts at 50 + 20 = 70, and one with a sizing
// frame at 50 + 4 + 19 = 73. Scroll bars take 17 more at the right and bottom: 299 - 17 = 282 and
// 169 - 17 = 152.
INSTANTIATE_TEST_SUITE_P(
    Cases, Frames,
    ::testing::Values(
        FrameCase{"overlapped_gets_caption_and_border", WS_VISIBLE, {101, 70, 299, 169}},
        FrameCase{"caption", WS_VISIBLE | WS_POPUP | WS_CAPTION, {101, 70, 299, 169}},
        FrameCase{"popup_border", WS_VISIBLE | WS_POPUP | WS_BORDER, {101, 51, 299, 169}},
        FrameCase{"dialog_frame", WS_VISIBLE | WS_POPUP | WS_DLGFRAME, {104, 54, 296, 166}},
        FrameCase{"bare_popup", WS_VISIBLE | WS_POPUP, {100, 50, 300, 170}},
        FrameCase{"scroll_bars",
                  WS_VISIBLE | WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL,
                  {101, 51, 282, 152}},
        FrameCase{"sizing_border", WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, {104, 73, 296, 166}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(WmTest, HugeWindowKeepsItsRectanglesAndStaysDrawable) {
    const HWND h = top(-100, -100, 32000, 32000);
    RECT r;
    GetClientRect(h, &r);
    // The default style of top has a border, so 32000 loses one pixel on each side.
    EXPECT_EQ(r.right, 31998);
    const HDC dc = GetDC(h);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    PatBlt(dc, 0, 0, 32000, 32000, PATCOPY);
    // This point is inside the client area but far outside the 640 x 480 screen, so drawing there
    // must be harmless.
    SetPixel(dc, 30000, 30000, RGB(255, 0, 0));
    ReleaseDC(h, dc);
    drain(0, 0, 0, true);
    // The window starts at -100,-100 and covers the whole screen, so both opposite corners must
    // show the black fill.
    EXPECT_EQ(screen_px(0, 0), 0u);
    EXPECT_EQ(screen_px(639, 479), 0u);
}

// Programs compute window sizes from these metrics, so they must agree with the frame thicknesses
// that the Frames cases expect.
TEST_F(WmTest, MetricsMatchTheFrames) {
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    // The low word is the horizontal unit and the high word the vertical one.
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
    RECT r;
    GetClientRect(GetDesktopWindow(), &r);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
}

TEST_F(WmTest, WindowDataLivesInLongsWordsAndExtraBytes) {
    const HWND a = top(10, 10, 100, 100);
    const HWND c = child(a, 105, 0, 0, 10, 10);
    EXPECT_GE(a, 32);
    EXPECT_EQ(GetWindowWord(c, GWW_ID), 105);
    EXPECT_EQ(GetDlgCtrlID(c), 105);
    EXPECT_EQ(GetWindowWord(c, GWW_HWNDPARENT), a);
    EXPECT_EQ(DWORD(GetWindowLong(c, GWL_STYLE)), WS_VISIBLE | WS_CHILD);
    // The setters return the previous value, so 0 here also shows that the extra bytes start out
    // zeroed.
    EXPECT_EQ(SetWindowLong(a, 0, 0x12345678), 0);
    EXPECT_EQ(GetWindowLong(a, 0), 0x12345678);
    // Offsets count bytes. The long is stored as 78 56 34 12, so the word at offset 2 is made of
    // 34 12, which reads 0x1234.
    EXPECT_EQ(GetWindowWord(a, 2), 0x1234);  // little-endian, as the platform kept them
    EXPECT_EQ(SetWindowWord(a, 6, 0xBEEF), 0);
    EXPECT_EQ(GetWindowWord(a, 6), 0xBEEF);
    // Out of the 8 bytes the class gave: nothing read or written.
    EXPECT_EQ(SetWindowLong(a, 6, 1), 0);
    // A long at offset 6 needs bytes 6 to 9, but the class has only 0 to 7. The whole access is
    // refused, although bytes 6 and 7 hold 0xBEEF.
    EXPECT_EQ(GetWindowLong(a, 6), 0);
    EXPECT_EQ(GetWindowWord(a, 8), 0);
    SetWindowWord(c, GWW_ID, 7);
    // The lookup goes by the current id, so the child is found under 7 and not under the 105 it
    // was created with.
    EXPECT_EQ(GetDlgItem(a, 7), c);
}

TEST_F(WmTest, WindowTextGoesThroughTheDefaultProcedure) {
    const HWND a = top(10, 10, 100, 100, WS_VISIBLE, "rec", "ZEPRA 1.00S");
    char buf[6];
    // The size includes the terminator: a buffer of 6 holds five characters and a zero, and the
    // result counts only the characters.
    EXPECT_EQ(GetWindowText(a, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "ZEPRA");
    EXPECT_EQ(GetWindowTextLength(a), 11);
    recorder().seen.clear();
    SetWindowText(a, "New");
    EXPECT_EQ(recorder().count(a, WM_SETTEXT), 1);
    char full[32];
    GetWindowText(a, full, sizeof full);
    EXPECT_STREQ(full, "New");
    // No window has this handle. The buffer still holds "New" from the call before, so the empty
    // string below proves that a failed call clears it.
    EXPECT_EQ(GetWindowText(0x7777, full, sizeof full), 0);
    EXPECT_STREQ(full, "");
}

TEST_F(WmTest, ChildrenStayInCreationOrder) {
    const HWND a = top(10, 10, 200, 150);
    const HWND c1 = child(a, 5, 0, 0, 10, 10);
    const HWND c2 = child(a, 6, 0, 20, 10, 10);
    const HWND c3 = child(a, 5, 0, 40, 10, 10);
    EXPECT_EQ(GetWindow(a, GW_CHILD), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), c3);
    EXPECT_EQ(GetWindow(c3, GW_HWNDNEXT), 0);
    // Two children share id 5; the search follows creation order and returns the first.
    EXPECT_EQ(GetDlgItem(a, 5), c1);
    EXPECT_EQ(GetParent(c3), a);
    EXPECT_EQ(GetParent(a), 0);
}

TEST_F(WmTest, DestroyingAWindowDestroysItsChildrenInOrder) {
    const HWND a = top(10, 10, 200, 150);
    const HWND c = child(a, 1, 0, 0, 50, 50);
    const HWND g = child(c, 2, 0, 0, 10, 10);
    // Left in the queue on purpose, so that destruction has a pending message to remove.
    PostMessage(g, WM_USER, 0, 0);
    recorder().seen.clear();
    EXPECT_TRUE(DestroyWindow(a));
    for (HWND h : {a, c, g}) EXPECT_FALSE(IsWindow(h));
    std::vector<std::pair<HWND, UINT>> order;
    // Destruction may send other messages too, so only the two whose order matters are kept.
    for (const Seen& s : recorder().seen)
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY)
            order.emplace_back(s.hwnd, s.message);
    // WM_DESTROY goes down from parent to child while the children still exist; WM_NCDESTROY comes
    // back up, so a parent gets its last message after its descendants got theirs.
    const std::vector<std::pair<HWND, UINT>> expected = {{a, WM_DESTROY},   {c, WM_DESTROY},
                                                         {g, WM_DESTROY},   {g, WM_NCDESTROY},
                                                         {c, WM_NCDESTROY}, {a, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(drain().empty());  // the message posted to the child went with it
    // The handle is stale by now: destroying it again reports failure, and sending to it gives 0
    // without reaching a procedure.
    EXPECT_FALSE(DestroyWindow(a));
    EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
}

TEST_F(WmTest, WindowDestroyedWhileBeingCreatedLeavesNothingBehind) {
    recorder().hook = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_CREATE) return false;
        *r = -1;
        // Answering keeps the default procedure out, so the -1 goes back to CreateWindow, which
        // must then abandon the window.
        return true;
    };
    EXPECT_EQ(CreateWindow("rec", "", WS_VISIBLE | WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
    EXPECT_TRUE(host::window_tree().empty());
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(CreateWindow("nosuchclass", "", WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(CreateWindow("rec", "", WS_CHILD, 0, 0, 10, 10, 0x7777, 0, 0, nullptr), 0);
}

TEST_F(WmTest, CreationDataReachesTheProcedure) {
    const char* seen_name = nullptr;
    int seen_cx = 0;
    // The structure is read inside the hook because it is only valid during the message. Returning
    // false lets creation go on as usual.
    recorder().hook = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
        if (m == WM_CREATE) {
            auto* cs = static_cast<CREATESTRUCT*>(pointer_from_lparam(lp));
            seen_name = cs->lpszName;
            seen_cx = cs->cx;
        }
        return false;
    };
    top(0, 0, 123, 10, WS_POPUP, "rec", "named");
    ASSERT_NE(seen_name, nullptr);
    EXPECT_STREQ(seen_name, "named");
    // This is the full width asked for, before any frame is taken off.
    EXPECT_EQ(seen_cx, 123);
    EXPECT_EQ(pointer_from_lparam(0), nullptr);
    // A number that was not made from a pointer must give null, not an address to follow.
    EXPECT_EQ(pointer_from_lparam(12345), nullptr);
}

TEST_F(WmTest, AltF4ClosesThroughTheSystemCommand) {
    const HWND a = top(10, 10, 100, 100, WS_VISIBLE, "rec", "x");
    const HWND c = child(a, 1, 0, 0, 10, 10);
    // With the focus in the child, the keys arrive there, yet the counts below require the command
    // and the close to reach the top-level window.
    SetFocus(c);
    drain();
    recorder().seen.clear();
    key(VK_MENU);
    // Function key codes are consecutive, so this is F4.
    key(VK_F1 + 3);
    // Dispatching is essential: the default procedure, reached through record_proc, is what turns
    // the key into WM_SYSCOMMAND, then WM_CLOSE, then destruction.
    drain(0, 0, 0, true);
    EXPECT_EQ(recorder().count(a, WM_SYSCOMMAND), 1);
    EXPECT_EQ(recorder().count(a, WM_CLOSE), 1);
    EXPECT_FALSE(IsWindow(a));
}

TEST_F(WmTest, DefaultControlColoursAreTheWindowColours) {
    const HWND a = top(10, 10, 100, 100);
    const HWND c = child(a, 1, 0, 0, 10, 10);
    const HDC dc = GetDC(c);
    // The default procedure answers in two ways: it returns the background brush and sets the text
    // colour in the device context, which must therefore be read before ReleaseDC.
    const HBRUSH b = HBRUSH(DefWindowProc(a, WM_CTLCOLOR, dc, MAKELPARAM(c, CTLCOLOR_EDIT)));
    EXPECT_EQ(b, GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
    ReleaseDC(c, dc);
    EXPECT_EQ(DefWindowProc(a, WM_QUERYENDSESSION, 0, 0), 1);
}

TEST_F(WmTest, WindowTreeListsTopmostFirstWithChildrenInCreationOrder) {
    const HWND a = top(70, 5, 515, 240, WS_VISIBLE, "rec", "ZEPRA 1.00S");
    const HWND c1 = child(a, 100, 160, 20, 330, 30, WS_VISIBLE | WS_BORDER);
    const HWND c2 = child(a, 101, 160, 60, 330, 30, WS_BORDER);
    const HWND b = top(0, 0, 50, 50);
    const std::vector<host::WindowInfo> tree = host::window_tree();
    ASSERT_EQ(tree.size(), 2u);
    // b was created last, so it lies on top and comes first.
    EXPECT_EQ(tree[0].handle, b);
    const host::WindowInfo& w = tree[1];
    EXPECT_EQ(w.handle, a);
    EXPECT_EQ(w.text, "ZEPRA 1.00S");
    EXPECT_EQ(w.class_name, "rec");
    // The frame of a is one border and a caption: 70 + 1 = 71, 5 + 20 = 25, 515 - 2 = 513 and 240
    // - 20 - 1 = 219.
    EXPECT_EQ(w.client.left, 71);
    EXPECT_EQ(w.client.top, 25);
    EXPECT_EQ(w.client.right - w.client.left, 513);
    EXPECT_EQ(w.client.bottom - w.client.top, 219);
    ASSERT_EQ(w.children.size(), 2u);
    EXPECT_EQ(w.children[0].handle, c1);
    EXPECT_EQ(w.children[0].id, 100);
    // Children are placed from the parent's client origin but reported in screen coordinates: 71 +
    // 160 = 231, and the child's own border makes its client start at 232.
    EXPECT_EQ(w.children[0].rect.left, 231);
    EXPECT_EQ(w.children[0].client.left, 232);
    EXPECT_TRUE(w.children[0].visible);
    EXPECT_EQ(w.children[1].handle, c2);
    EXPECT_FALSE(w.children[1].visible);
    EXPECT_EQ(w.children[1].check, -1);
}

// A procedure may destroy its own window inside any message the platform sends while making
// and showing it; the platform must not touch the window afterwards.
class DestroyedWhileMade : public WmTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(DestroyedWhileMade, LeavesNoWindowActiveFocusedOrQueued) {
    const HWND other = top(300, 10, 100, 100);
    const UINT when = GetParam();
    recorder().hook = [when, other](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        // The other window is spared because activation changes can send it the same message. The
        // hook still returns false, so the default procedure then runs on a handle that is already
        // dead.
        if (m == when && h != other) DestroyWindow(h);
        return false;
    };
    const HWND h = CreateWindow("rec", "", WS_VISIBLE | WS_POPUP | WS_BORDER, 10, 10, 100, 100, 0,
                                0, 0, nullptr);
    recorder().hook = nullptr;
    EXPECT_EQ(h, 0);
    EXPECT_EQ(host::window_tree().size(), 1u);
    // Either result is accepted: activation may fall back to the remaining window or to none, but
    // must not stay with the dead one.
    EXPECT_TRUE(GetActiveWindow() == 0 || GetActiveWindow() == other);
    EXPECT_TRUE(GetFocus() == 0 || GetFocus() == other);
    for (const MSG& m : drain(0, 0, 0, true)) EXPECT_EQ(m.hwnd, other);
}

TEST_P(DestroyedWhileMade, ChildThatDestroysItsParentLeavesNothingBehind) {
    const HWND parent = top(10, 10, 200, 150);
    const HWND sibling = child(parent, 1, 0, 0, 20, 20);
    SetFocus(sibling);
    // Empties the queue of what the setup caused, so that the last check sees only leftovers of
    // the failed creation.
    drain(0, 0, 0, true);
    const UINT when = GetParam();
    recorder().hook = [when, parent, sibling](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        // Destroying the parent takes the new child with it while CreateWindow is still working on
        // that child.
        if (m == when && h != parent && h != sibling) DestroyWindow(parent);
        return false;
    };
    const HWND h = CreateWindow("rec", "", WS_VISIBLE | WS_CHILD | WS_BORDER, 30, 30, 50, 50,
                                parent, HMENU(2), 0, nullptr);
    recorder().hook = nullptr;
    if (when == WM_NCACTIVATE || when == WM_ACTIVATE || when == WM_SETFOCUS) {
        EXPECT_NE(h, 0);  // children are not activated: nothing was destroyed
        EXPECT_TRUE(IsWindow(parent));
        return;
    }
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(sibling));
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_TRUE(host::window_tree().empty());
    EXPECT_TRUE(drain(0, 0, 0, true).empty());
}

// Both tests run once for each message, and the message number makes the test name unique, as in
// message_1 for WM_CREATE.
INSTANTIATE_TEST_SUITE_P(Messages, DestroyedWhileMade,
                         ::testing::Values(UINT(WM_CREATE), UINT(WM_SIZE), UINT(WM_MOVE),
                                           UINT(WM_SHOWWINDOW), UINT(WM_NCACTIVATE),
                                           UINT(WM_ACTIVATE), UINT(WM_SETFOCUS), UINT(WM_NCPAINT),
                                           UINT(WM_ERASEBKGND)),
                         [](const auto& row) {
                             return std::string("message_") + std::to_string(row.param);
                         });

}  // namespace
}  // namespace zepra_test
