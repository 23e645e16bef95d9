// Painting: erase on show, exposure (and CS_SAVEBITS), update regions and their children,
// paint order, and the DCs windows draw with.

#include "platform/gdi/surface.h"
#include "wm_fixture.h"

namespace zepra_test {
namespace {

constexpr COLORREF RED = RGB(255, 0, 0);
// Pixels read back from the screen are 0xRRGGBB, while a COLORREF keeps red in its low byte, so
// RGB(255, 0, 0) is 0x0000FF. Drawing calls need RED and screen checks need RED_PX; the two cannot
// be exchanged.
constexpr std::uint32_t RED_PX = 0xFF0000;
constexpr std::uint32_t WHITE_PX = 0xFFFFFF;

// Draws one pixel in client coordinates outside BeginPaint, so the update region stays as it was.
// The pixel serves as a probe: it vanishes if anything erases or repaints that spot later.
void plot(HWND hwnd, int x, int y, COLORREF colour) {
    const HDC dc = GetDC(hwnd);
    SetPixel(dc, x, y, colour);
    ReleaseDC(hwnd, dc);
}

TEST_F(WmTest, DrawingRightAfterCreationSurvivesTheFirstPaint) {
    const HWND a = top(10, 10, 100, 100);  // client at (11, 11)
    EXPECT_EQ(recorder().count(a, WM_ERASEBKGND), 1);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(a, &update, FALSE));
    // 100 pixels less a one-pixel border on each side leaves 98, so the whole client area is
    // waiting for its first WM_PAINT although its background is already there.
    EXPECT_EQ(update.right, 98);
    EXPECT_EQ(update.bottom, 98);
    // Client (5, 5) is screen (16, 16). A second erase at BeginPaint would turn it white again.
    plot(a, 5, 5, RED);
    recorder().seen.clear();
    const std::vector<MSG> got = drain(0, 0, 0, true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_PAINT);
    EXPECT_EQ(recorder().count(a, WM_ERASEBKGND), 0);  // the erase was done at the show
    EXPECT_EQ(screen_px(16, 16), RED_PX);
    EXPECT_FALSE(GetUpdateRect(a, &update, FALSE));
}

TEST_F(WmTest, WindowWithoutAClientAreaIsNeverPainted) {
    const HWND empty = top(0, 0, 0, 0, WS_VISIBLE | WS_POPUP | WS_BORDER);
    EXPECT_TRUE(IsWindowVisible(empty));
    RECT update;
    // WM_PAINT comes from a non-empty update region, and a window of size 0 by 0 has no client
    // area to put in one. Being visible is not enough.
    EXPECT_FALSE(GetUpdateRect(empty, &update, FALSE));
    EXPECT_TRUE(drain().empty());
}

enum class Uncover { destroy, move_away, bring_to_top, activate };

struct ExposeCase {
    const char* name;
    const char* cover_class;
    Uncover how;
    // True if uncovering must leave an update region in the window below; false if its old pixels
    // come back without a paint.
    bool erased;
};

class Exposure : public WmTest, public ::testing::WithParamInterface<ExposeCase> {};

TEST_P(Exposure, UncoveredAreaIsErasedAtBeginPaint) {
    const ExposeCase& p = GetParam();
    const HWND a = top(10, 10, 200, 150);
    // Finishes the window's own first paint, so an update region found later can only come from
    // the uncovering.
    drain(0, 0, 0, true);
    plot(a, 60, 60, RED);   // under the cover: screen (71, 71)
    plot(a, 150, 20, RED);  // not under it
    const HWND cover = top(50, 50, 60, 60, WS_VISIBLE | WS_POPUP | WS_BORDER, p.cover_class);
    drain(0, 0, 0, true);
    recorder().seen.clear();
    switch (p.how) {
    case Uncover::destroy:
        DestroyWindow(cover);
        break;
    case Uncover::move_away:
        // The window ends at (210, 160), so a cover at (400, 300) no longer overlaps it.
        MoveWindow(cover, 400, 300, 60, 60, TRUE);
        break;
    // The window comes in front of the cover, which stays: saved bits do not help it.
    case Uncover::bring_to_top:
        BringWindowToTop(a);
        break;
    case Uncover::activate:
        SetActiveWindow(a);
        break;
    }
    RECT update;
    const BOOL has = GetUpdateRect(a, &update, FALSE);
    EXPECT_EQ(has != FALSE, p.erased);
    if (p.erased) {
        // The client area of a starts at (11, 11). The cover spans 50 to 110 on the screen, which
        // gives 50 - 11 = 39 and 110 - 11 = 99 on both axes.
        EXPECT_EQ(update.left, 39);  // the cover's outer rectangle in a's client coordinates
        EXPECT_EQ(update.top, 39);
        EXPECT_EQ(update.right, 99);
        EXPECT_EQ(update.bottom, 99);
    }
    EXPECT_EQ(recorder().count(a, WM_ERASEBKGND), 0);  // not yet: at BeginPaint
    drain(0, 0, 0, true);
    EXPECT_EQ(recorder().count(a, WM_ERASEBKGND), p.erased ? 1 : 0);
    EXPECT_EQ(screen_px(71, 71), p.erased ? WHITE_PX : RED_PX);
    // Client (150, 20) lies right of the cover, whose area ends at 99. It must stay red in every
    // case, which shows that the erase is confined to the update region.
    EXPECT_EQ(screen_px(161, 31), RED_PX);
}

// Destroying and moving are each run with both classes, so the class alone decides whether the
// pixels are restored or erased. Raising the window is different: the cover is still on the
// screen, so the area must be erased even with the saver class.
INSTANTIATE_TEST_SUITE_P(
    Cases, Exposure,
    ::testing::Values(ExposeCase{"destroyed", "rec", Uncover::destroy, true},
                      ExposeCase{"moved_away", "rec", Uncover::move_away, true},
                      ExposeCase{"destroyed_savebits", "saver", Uncover::destroy, false},
                      ExposeCase{"moved_savebits", "saver", Uncover::move_away, false},
                      ExposeCase{"brought_to_top", "saver", Uncover::bring_to_top, true},
                      ExposeCase{"activated", "rec", Uncover::activate, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(WmTest, HidingAChildExposesItsParent) {
    const HWND a = top(10, 10, 200, 150);
    const HWND c = child(a, 1, 20, 20, 30, 30, WS_VISIBLE | WS_BORDER);
    drain(0, 0, 0, true);
    ShowWindow(c, SW_HIDE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(a, &update, FALSE));
    // The child's outer rectangle, border included, passes to the parent: it starts at 20 and ends
    // at 20 + 30 = 50.
    EXPECT_EQ(update.left, 20);
    EXPECT_EQ(update.bottom, 50);
    drain(0, 0, 0, true);
    EXPECT_EQ(screen_px(11 + 20, 11 + 20), WHITE_PX);  // its border is gone
}

TEST_F(WmTest, InvalidatingAParentInvalidatesTheChildrenUnderTheRectangle) {
    const HWND a = top(10, 10, 200, 150);
    const HWND under = child(a, 1, 10, 10, 40, 40, WS_VISIBLE | WS_BORDER);
    const HWND away = child(a, 2, 120, 10, 40, 40);
    // Leaves no update region behind, so what is found below comes from the InvalidateRect call
    // alone.
    drain();
    RECT r{0, 0, 30, 30};
    InvalidateRect(a, &r, TRUE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(under, &update, FALSE));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.top, 0);
    EXPECT_EQ(update.right, 19);  // 30 - 10 - the one-pixel border
    EXPECT_EQ(update.bottom, 19);
    // This child starts at x = 120, beyond the 30-pixel rectangle, so it stays valid and gets no
    // WM_PAINT; that is why only two messages follow.
    EXPECT_FALSE(GetUpdateRect(away, &update, FALSE));
    // Parents paint before their children.
    const std::vector<MSG> got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, a);
    EXPECT_EQ(got[1].hwnd, under);
}

TEST_F(WmTest, BeginPaintErasesOnlyWhenAskedAndClipsToTheUpdate) {
    const HWND a = top(10, 10, 100, 100);
    drain(0, 0, 0, true);
    const HDC dc = GetDC(a);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // Blackens the whole 98 by 98 client area directly, so that each later white pixel shows where
    // painting really reached.
    PatBlt(dc, 0, 0, 98, 98, PATCOPY);
    ReleaseDC(a, dc);
    RECT r{10, 10, 20, 20};
    // FALSE asks for no erase, so BeginPaint must not send WM_ERASEBKGND and the black has to stay
    // until the program draws.
    InvalidateRect(a, &r, FALSE);
    recorder().seen.clear();
    PAINTSTRUCT ps;
    const HDC pdc = BeginPaint(a, &ps);
    EXPECT_EQ(recorder().count(a, WM_ERASEBKGND), 0);
    EXPECT_EQ(ps.rcPaint.left, 10);
    EXPECT_EQ(ps.rcPaint.bottom, 20);
    SelectObject(pdc, GetStockObject(WHITE_BRUSH));
    PatBlt(pdc, 0, 0, 98, 98, PATCOPY);  // only the update rectangle is touched
    EndPaint(a, &ps);
    EXPECT_EQ(screen_px(11 + 15, 11 + 15), WHITE_PX);
    // Client (25, 15) is inside the filled 98 by 98 area but right of the update rectangle, which
    // ends at 20, so clipping keeps it black.
    EXPECT_EQ(screen_px(11 + 25, 11 + 15), 0u);
    // EndPaint has left nothing to update, so the same rectangle can be used again, this time with
    // an erase requested.
    InvalidateRect(a, &r, TRUE);
    BeginPaint(a, &ps);
    EXPECT_EQ(recorder().count(a, WM_ERASEBKGND), 1);
    EXPECT_FALSE(ps.fErase);  // the class brush erased it
    EndPaint(a, &ps);
}

TEST_F(WmTest, OwnDcKeepsItsSelectionsAndCommonDcsStartAfresh) {
    const HWND own = top(10, 10, 100, 100, WS_VISIBLE | WS_POPUP | WS_BORDER, "owndc");
    const HWND common = top(200, 10, 100, 100);
    const HDC d1 = GetDC(own);
    SetTextColor(d1, RED);
    ReleaseDC(own, d1);
    const HDC d2 = GetDC(own);
    // An own DC is the same handle on each GetDC, and ReleaseDC does not reset it, so the red text
    // colour is still selected.
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(GetTextColor(d2), RED);
    ReleaseDC(own, d2);
    const HDC c1 = GetDC(common);
    SetTextColor(c1, RED);
    ReleaseDC(common, c1);
    const HDC c2 = GetDC(common);
    // A common DC must come back with default attributes, or the colour chosen for one use would
    // leak into the next.
    EXPECT_NE(GetTextColor(c2), RED);
    ReleaseDC(common, c2);
    // The own DC follows its window when it moves.
    MoveWindow(own, 300, 300, 100, 100, TRUE);
    drain(0, 0, 0, true);
    // The handle from the first GetDC still works after ReleaseDC because an own DC stays with its
    // window. Its origin must have been moved too: client (0, 0) is now screen (301, 301), just
    // inside the border.
    SetPixel(d1, 0, 0, RED);
    EXPECT_EQ(screen_px(300, 300), 0u);  // the border
    EXPECT_EQ(screen_px(301, 301), RED_PX);
}

TEST_F(WmTest, ChildDrawingIsClippedToItsOwnRectangle) {
    const HWND a = top(10, 10, 200, 150);
    const HWND c = child(a, 1, 10, 10, 20, 20);
    drain(0, 0, 0, true);
    const HDC dc = GetDC(c);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // The fill reaches far beyond the child on all sides. The child starts at screen 11 + 10 = 21
    // and is 20 wide, so pixel 40 is the last black one, and 20 and 41 still show the parent.
    PatBlt(dc, -50, -50, 200, 200, PATCOPY);
    ReleaseDC(c, dc);
    EXPECT_EQ(screen_px(21, 21), 0u);
    EXPECT_EQ(screen_px(40, 40), 0u);
    EXPECT_EQ(screen_px(41, 41), WHITE_PX);
    EXPECT_EQ(screen_px(20, 20), WHITE_PX);
}

TEST_F(WmTest, ScreenShowsTheDesktopAndWindowsInZOrderWithTheirCaptions) {
    EXPECT_EQ(screen_px(0, 0), gdi::to_pixel(GetSysColor(COLOR_BACKGROUND)));
    const HWND a = top(70, 5, 515, 240, WS_VISIBLE, "rec", "Title");
    drain(0, 0, 0, true);
    const std::uint32_t active = gdi::to_pixel(GetSysColor(COLOR_ACTIVECAPTION));
    const std::uint32_t inactive = gdi::to_pixel(GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_NE(active, inactive);
    EXPECT_EQ(screen_px(72, 7), active);
    EXPECT_EQ(screen_px(70, 5), 0u);          // border
    // From the top edge at y = 5, the border takes row 5, the caption runs down to row 23, the
    // dividing line is row 24 and the client area starts at row 25.
    EXPECT_EQ(screen_px(100, 24), 0u);        // line under the caption
    EXPECT_EQ(screen_px(100, 25), WHITE_PX);  // client
    const HWND b = top(0, 0, 100, 100);
    drain(0, 0, 0, true);
    EXPECT_EQ(screen_px(72, 7), WHITE_PX);  // b is on top there
    // x = 560 is outside b, which is 100 wide, so the caption of a is still seen there. It has
    // changed colour because creating b took the activation away.
    EXPECT_EQ(screen_px(560, 7), inactive);
    SetActiveWindow(a);
    // There is no drain after SetActiveWindow, so the raise and the new caption colour must both
    // take effect without the program handling a message.
    EXPECT_EQ(screen_px(72, 7), active);  // and a comes to the top again
    EXPECT_TRUE(IsWindow(b));
}

// The period's default scheme: a grey desktop; the active window's caption navy with white
// text, every other caption white with black text.
TEST_F(WmTest, CaptionsAndDesktopFollowThePeriodsDefaultScheme) {
    const HWND back = top(10, 10, 300, 100, WS_VISIBLE, "rec", "Behind");
    const HWND front = top(10, 200, 300, 100, WS_VISIBLE, "rec", "In front");
    drain(0, 0, 0, true);
    ASSERT_EQ(GetActiveWindow(), front);
    const gdi::Surface shown = screen();
    EXPECT_EQ(shown.at(639, 479), 0xC0C0C0u) << "desktop";
    struct Bar {
        HWND hwnd;
        std::uint32_t bar;
        std::uint32_t text;
    };
    for (const Bar& b : {Bar{front, 0x000080u, 0xFFFFFFu}, Bar{back, 0xFFFFFFu, 0x000000u}}) {
        RECT r;
        GetWindowRect(b.hwnd, &r);
        EXPECT_EQ(shown.at(r.left + 3, r.top + 3), b.bar) << "bar of " << b.hwnd;
        int text = 0;
        for (int y = r.top + 1; y < r.top + 19; ++y)
            for (int x = r.left + 100; x < r.left + 200; ++x) text += shown.at(x, y) == b.text;
        EXPECT_GT(text, 20) << "caption text of " << b.hwnd;
    }
}

TEST_F(WmTest, RectangleCallsFillFrameAndDotTheRectangle) {
    const HWND a = top(0, 0, 40, 40, WS_VISIBLE | WS_POPUP);
    drain(0, 0, 0, true);
    const HDC dc = GetDC(a);
    RECT fill{2, 2, 6, 6};
    FillRect(dc, &fill, HBRUSH(COLOR_ACTIVECAPTION + 1));  // a system colour index + 1
    RECT frame{10, 10, 14, 14};
    FrameRect(dc, &frame, HBRUSH(GetStockObject(BLACK_BRUSH)));
    RECT focus{20, 20, 26, 24};
    DrawFocusRect(dc, &focus);
    ReleaseDC(a, dc);
    const std::uint32_t caption = gdi::to_pixel(GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(screen_px(2, 2), caption);
    EXPECT_EQ(screen_px(5, 5), caption);
    EXPECT_EQ(screen_px(6, 6), WHITE_PX);
    EXPECT_EQ(screen_px(10, 13), 0u);
    EXPECT_EQ(screen_px(13, 10), 0u);
    EXPECT_EQ(screen_px(11, 11), WHITE_PX);
    // The focus outline: every other pixel inverted, the inside left alone.
    std::string top_row, left_col;
    const gdi::Surface outlined = screen();
    for (int x = 20; x < 26; ++x) top_row += outlined.at(x, 20) == 0 ? '#' : '.';
    for (int y = 20; y < 24; ++y) left_col += outlined.at(20, y) == 0 ? '#' : '.';
    EXPECT_EQ(top_row, "#.#.#.");
    EXPECT_EQ(left_col, "#.#.");
    EXPECT_EQ(outlined.at(22, 22), WHITE_PX);
    // Drawn again, it is gone.
    const HDC dc2 = GetDC(a);
    DrawFocusRect(dc2, &focus);
    ReleaseDC(a, dc2);
    const gdi::Surface cleared = screen();
    for (int x = 20; x < 26; ++x) EXPECT_EQ(cleared.at(x, 20), WHITE_PX) << x;
    for (int y = 20; y < 24; ++y) EXPECT_EQ(cleared.at(25, y), WHITE_PX) << y;
}

TEST_F(WmTest, ParentPaintRepaintsChildrenMadeAfterItWasInvalidated) {
    const HWND a = top(10, 10, 200, 150);
    drain(0, 0, 0, true);
    InvalidateRect(a, nullptr, TRUE);
    const HWND late = child(a, 1, 10, 10, 40, 40);
    // The child now has no update region of its own. Only the parent's BeginPaint can give it one
    // again, and without that the parent's erase would leave a white hole where the child was.
    ValidateRect(late, nullptr);  // as if it had painted itself already
    const std::vector<MSG> got = drain(0, 0, 0, true);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, a);
    EXPECT_EQ(got[1].hwnd, late);  // the parent's erase went over it: it paints again
}

}  // namespace
}  // namespace zepra_test
