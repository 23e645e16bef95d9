// Graphics windows on the real platform stand-in: what OPENW and CLOSEW leave on the screen,
// which window drawing lands in, and the pixels the drawing operations set.

#include "frame/windows/graphics_window.h"

#include "frame/events/event_loop.h"
#include "platform/gdi/surface.h"
#include "support/frame_fixture.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zepra {
namespace {

using namespace platform;
using testing::FrameTest;

// Drives window, colour and drawing calls through the fixture's task and checks what they leave
// behind: the pixels of a window's DC, the tree of top-level windows, the composed screen or the
// event record. A window number is an index into `task.windows`, which also holds the current
// window and its DC; drawing calls take no window number, so they depend on the last OPENW or
// CLOSEW. A window must therefore be open before its DC is read. Failure cases run inside
// `exit_code_of`, because a runtime error ends the program rather than returning.
class GraphicsWindowTest : public FrameTest {
protected:
    HDC dc_of(int n) { return task.windows.windows[std::size_t(n)].dc; }
    HWND hwnd_of(int n) { return task.windows.windows[std::size_t(n)].window; }
    // A pop-up window with a thin border whose client area is w x h at the screen's corner.
    void open_client(int n, int w, int h) { OPENW(task, n, 0, 0, w + 2, h + 2, 0); }
};

struct FlagCase {
    int flags;
    DWORD style;
};

class OpenwStyle : public GraphicsWindowTest, public ::testing::WithParamInterface<FlagCase> {};

// The style is compared as a whole, so a bit too many fails just like a missing one. The null
// check must stay an ASSERT, since the lines after it dereference `w`.
TEST_P(OpenwStyle, ReachesThePlatform) {
    OPENW(task, 3, 10, 20, 200, 100, GetParam().flags);
    const auto tree = testing::top_windows();
    const auto* w = testing::find_window(tree, hwnd_of(3));
    ASSERT_NE(w, nullptr) << testing::describe(tree);
    EXPECT_EQ(w->style, GetParam().style);
    EXPECT_TRUE(w->visible);
}

// Read the expected values as Win32 style bits. The base 0x92800000 is WS_POPUP, WS_VISIBLE,
// WS_CLIPCHILDREN and WS_BORDER. Flags 1 or 2 add WS_VSCROLL, 4 or 8 add WS_HSCROLL, and 0x10
// replaces the pop-up bit with WS_CAPTION, giving 0x12C00000. 0x0200 adds WS_THICKFRAME, while
// 0x0100 and 0xFC00 change nothing. 0x021F combines them: 0x12C00000 + 0x00300000 + 0x00040000 =
// 0x12F40000.
INSTANTIATE_TEST_SUITE_P(
    Flags, OpenwStyle,
    ::testing::Values(FlagCase{0x0000, 0x92800000u}, FlagCase{0xFC00, 0x92800000u},
                      FlagCase{0x0100, 0x92800000u}, FlagCase{0x0001, 0x92A00000u},
                      FlagCase{0x0002, 0x92A00000u}, FlagCase{0x0004, 0x92900000u},
                      FlagCase{0x0008, 0x92900000u}, FlagCase{0x0010, 0x12C00000u},
                      FlagCase{0x0030, 0x12C80000u}, FlagCase{0x00F0, 0x12CB0000u},
                      FlagCase{0x0200, 0x92840000u}, FlagCase{0x021F, 0x12F40000u}),
    [](const ::testing::TestParamInfo<FlagCase>& p) {
        char name[16];
        // Test names must be unique and made of letters, digits and underscores. Even eight hex
        // digits fit the buffer: 6 + 8 + 1 = 15 bytes.
        std::snprintf(name, sizeof name, "flags_%04X", unsigned(p.param.flags));
        return std::string(name);
    });

TEST_F(GraphicsWindowTest, ZeroSizeWindowIsOpenVisibleAndCurrent) {
    OPENW(task, 1, 0, 0, 0, 0, 0);
    const auto tree = testing::top_windows();
    const auto* w = testing::find_window(tree, hwnd_of(1));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->visible);
    EXPECT_EQ(w->rect.left, 0);
    EXPECT_EQ(w->rect.top, 0);
    // Equal edges mean an empty rectangle: the window counts as visible and takes the drawing
    // although it covers no pixel.
    EXPECT_EQ(w->rect.right, w->rect.left);
    EXPECT_EQ(w->rect.bottom, w->rect.top);
    EXPECT_EQ(task.windows.current, 1);
    EXPECT_EQ(task.windows.current_dc, dc_of(1));
}

TEST_F(GraphicsWindowTest, SecondOpenOnlyBringsToFrontAndKeepsThePicture) {
    open_client(30, 50, 40);
    COLOR(task, 9);
    PLOT(task, 5, 5);
    const HWND first = hwnd_of(30);
    // Same corner and size as #30, so #30 is fully covered and its return to the front is a real
    // change.
    open_client(2, 50, 40);  // now on top and current
    ASSERT_EQ(task.windows.current, 2);

    // Position, size and flags all differ from the first call; for a number already open they are
    // ignored.
    OPENW(task, 30, 300, 300, 10, 10, 0x10);
    EXPECT_EQ(hwnd_of(30), first);
    EXPECT_EQ(task.windows.current, 30);
    const auto tree = testing::top_windows();
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree.front().handle, first) << testing::describe(tree);
    EXPECT_EQ(tree.front().rect.left, 0) << "the open window is not moved";
    EXPECT_EQ(GetPixel(dc_of(30), 5, 5), RGB(255, 0, 0)) << "the picture and colours stay";
    // No COLOR call precedes this, so red here means that #30 still has the foreground set before
    // #2 was opened.
    PLOT(task, 6, 6);
    EXPECT_EQ(GetPixel(dc_of(30), 6, 6), RGB(255, 0, 0));
}

TEST_F(GraphicsWindowTest, ClosingMakesTheHighestOpenWindowCurrent) {
    open_client(1, 20, 20);
    open_client(30, 20, 20);
    open_client(7, 20, 20);
    ASSERT_EQ(task.windows.current, 7);

    CLOSEW(task, 7);
    // #1 and #30 are left, and the larger number wins.
    EXPECT_EQ(task.windows.current, 30);
    CLOSEW(task, 30);
    EXPECT_EQ(task.windows.current, 1);
    COLOR(task, 12);
    PLOT(task, 3, 4);
    EXPECT_EQ(GetPixel(dc_of(1), 3, 4), RGB(0, 0, 255)) << "drawing goes to window #1";

    CLOSEW(task, 1);
    EXPECT_EQ(task.windows.current, NO_WINDOW);
    // With no window left, the current DC falls back to the memory DC, so drawing calls still have
    // a DC to work on.
    EXPECT_EQ(task.windows.current_dc, task.windows.memory_dc);
    PLOT(task, 3, 4);  // lands on the memory DC, harmlessly
    EXPECT_TRUE(testing::top_windows().empty());
    CLOSEW(task, 1);  // a free slot: nothing happens
    // CLOSEW ignores a number outside the table, whereas OPENW ends the program with error 48 for
    // one.
    CLOSEW(task, 99);
}

TEST_F(GraphicsWindowTest, ClosedWindowLeavesNoDrawingObjectBehind) {
    // Counted before the first window opens, so the baseline holds nothing that belongs to #5.
    const std::size_t blocks = kernel::live_global_blocks();
    for (int i = 0; i < 3; ++i) {
        open_client(5, 30, 30);
        COLOR(task, 9);
        // A second colour in the same window makes COLOR replace what the first call set up, which
        // must not leave a block behind either.
        COLOR(task, 11);
        const std::array<std::int16_t, 3> xs{0, 10, 0}, ys{0, 0, 10};
        POLYFILL(task, 3, xs, ys, 0, 0);
        CLOSEW(task, 5);
    }
    EXPECT_EQ(kernel::live_global_blocks(), blocks) << "palette and point buffers are freed";
}

struct Colour {
    int number;
    COLORREF rgb;
};

TEST_F(GraphicsWindowTest, ColourNumbersAreTheSixteenStandardColours) {
    // Bit 0 is red, bit 1 green and bit 2 blue, at 128 for the low numbers and 255 with 8 added: 5
    // = 4 + 1 is (128, 0, 128) and 13 is (255, 0, 255). The two greys break the pattern: 7 is 192
    // and 8 is 128.
    const std::array<Colour, 16> table{{{0, RGB(0, 0, 0)},
                                        {1, RGB(128, 0, 0)},
                                        {2, RGB(0, 128, 0)},
                                        {3, RGB(128, 128, 0)},
                                        {4, RGB(0, 0, 128)},
                                        {5, RGB(128, 0, 128)},
                                        {6, RGB(0, 128, 128)},
                                        {7, RGB(192, 192, 192)},
                                        {8, RGB(128, 128, 128)},
                                        {9, RGB(255, 0, 0)},
                                        {10, RGB(0, 255, 0)},
                                        {11, RGB(255, 255, 0)},
                                        {12, RGB(0, 0, 255)},
                                        {13, RGB(255, 0, 255)},
                                        {14, RGB(0, 255, 255)},
                                        {15, RGB(255, 255, 255)}}};
    open_client(4, 40, 40);
    for (const Colour& c : table) {
        COLOR(task, c.number);
        // The colour number doubles as the x position, so each colour gets a pixel of its own.
        PLOT(task, c.number, 1);
        EXPECT_EQ(GetPixel(dc_of(4), c.number, 1), c.rgb) << "colour number " << c.number;
    }
}

TEST_F(GraphicsWindowTest, PaletteFollowsTheDisplaysColourCount) {
    open_client(4, 40, 40);
    const HDC dc = dc_of(4);
    std::array<PALETTEENTRY, 256> two{}, many{}, sixteen{}, system{};
    // A DC that still has the default palette, as a new window's DC has when OPENW asks.
    const HDC fresh = task.windows.memory_dc;
    palette_entries(fresh, 2, two.data());
    palette_entries(fresh, 256, many.data());
    palette_entries(fresh, 16, sixteen.data());
    GetSystemPaletteEntries(fresh, 0, 256, system.data());
    const auto rgb = [](const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); };
    EXPECT_EQ(rgb(two[0]), RGB(255, 255, 255)) << "colour 0 is white on a 2-colour display";
    EXPECT_EQ(rgb(two[1]), RGB(0, 0, 0));
    // The two colours alternate through the whole table, even entries white and odd ones black,
    // not just in the first pair.
    EXPECT_EQ(rgb(two[200]), RGB(255, 255, 255));
    EXPECT_EQ(rgb(two[201]), RGB(0, 0, 0));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(rgb(many[i]), rgb(system[i])) << i;
    EXPECT_EQ(rgb(sixteen[0]), RGB(0, 0, 0)) << "and black on a 16-colour one";
    EXPECT_EQ(rgb(sixteen[8]), RGB(128, 128, 128));
    EXPECT_EQ(rgb(sixteen[15]), RGB(255, 255, 255));
    EXPECT_EQ(rgb(sixteen[16]), RGB(0, 0, 0));

    // Drawn with the 2-colour palette, colour number 0 comes out white.
    LOGPALETTE lp{};
    lp.palNumEntries = 256;
    std::copy(two.begin(), two.end(), lp.palPalEntry);
    const HPALETTE mono = CreatePalette(&lp);
    const HPALETTE old = SelectPalette(dc, mono, TRUE);
    // Red goes down first because a new window is already white; without it the final check would
    // pass even if colour 0 drew nothing.
    COLOR(task, 9);
    PLOT(task, 1, 1);
    COLOR(task, 0);
    PLOT(task, 1, 1);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    // The old palette goes back before the delete, as a GDI object should not be deleted while a
    // DC has it selected.
    SelectPalette(dc, old, TRUE);
    DeleteObject(mono);
}

TEST_F(GraphicsWindowTest, NewWindowIsWhiteAndDrawsBlackOnWhite) {
    open_client(6, 30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(GetPixel(dc_of(6), x, y), RGB(255, 255, 255));
    // No COLOR call comes first, so this shows the foreground a new window starts with.
    PLOT(task, 2, 2);
    EXPECT_EQ(GetPixel(dc_of(6), 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc_of(6)), RGB(255, 255, 255));
}

TEST_F(GraphicsWindowTest, PolygonOverTheCornersFillsTheWholeClientArea) {
    open_client(30, 348, 173);
    COLOR(task, 12);
    // The corners lie on the last column, 347, and the last row, 172. A fill that left out its
    // right and bottom edges would miss 173 + 347 = 520 pixels.
    const std::array<std::int16_t, 4> xs{0, 347, 347, 0};
    const std::array<std::int16_t, 4> ys{0, 0, 172, 172};
    POLYFILL(task, 4, xs, ys, 0, 0);
    // Counting gives one failure with a total instead of up to 60204 separate messages.
    int wrong = 0;
    for (int y = 0; y < 173; ++y)
        for (int x = 0; x < 348; ++x)
            if (GetPixel(dc_of(30), x, y) != RGB(0, 0, 255)) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(GraphicsWindowTest, PolygonUsesOffsetsAndOnlyTheCornersGiven) {
    open_client(30, 40, 40);
    COLOR(task, 9);
    const std::array<std::int16_t, 4> xs{0, 9, 9, 0};
    const std::array<std::int16_t, 4> ys{0, 0, 9, 9};
    POLYFILL(task, 0, xs, ys, 0, 0);
    EXPECT_EQ(GetPixel(dc_of(30), 0, 0), RGB(255, 255, 255)) << "no corners: nothing drawn";
    // The offset moves the square from 0..9 to 20..29, so (25, 25) is inside it and (5, 5) is
    // still untouched.
    POLYFILL(task, 4, xs, ys, 20, 20);
    EXPECT_EQ(GetPixel(dc_of(30), 25, 25), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc_of(30), 5, 5), RGB(255, 255, 255));
    POLYFILL(task, 40, xs, ys, 0, 0);  // more corners than the arrays hold: only those held
    EXPECT_EQ(GetPixel(dc_of(30), 5, 5), RGB(255, 0, 0));
}

TEST_F(GraphicsWindowTest, PlotAndDrawtoCloseARectangleOutline) {
    open_client(30, 348, 173);
    COLOR(task, 0);
    // PLOT also sets the point where the first DRAWTO starts, and each DRAWTO starts where the one
    // before ended. The order of the calls therefore shapes the outline.
    PLOT(task, 19, 19);
    DRAWTO(task, 329, 19);
    DRAWTO(task, 329, 100);
    DRAWTO(task, 19, 100);
    DRAWTO(task, 19, 19);
    const HDC dc = dc_of(30);
    for (const POINT p : {POINT{19, 19}, POINT{329, 19}, POINT{329, 100}, POINT{19, 100}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
    EXPECT_EQ(GetPixel(dc, 200, 19), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 329, 60), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 100, 60), RGB(255, 255, 255)) << "the inside stays";
    EXPECT_EQ(GetPixel(dc, 330, 19), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 18, 19), RGB(255, 255, 255));
}

TEST_F(GraphicsWindowTest, TextStandsOnABoxOfTheBackgroundColour) {
    open_client(30, 200, 40);
    COLOR(task, 0);
    BCOLOR(task, 11);
    TEXT(task, 10, 10, "");
    EXPECT_EQ(GetPixel(dc_of(30), 11, 11), RGB(255, 255, 255)) << "empty text draws nothing";
    // Spaces have no ink, so the pixel inside shows the box alone; x = 9 is one column left of
    // where the box starts.
    TEXT(task, 10, 10, "  ");
    EXPECT_EQ(GetPixel(dc_of(30), 11, 11), RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(dc_of(30), 9, 11), RGB(255, 255, 255));
    TEXT(task, 10, 20, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    // Counts pure foreground pixels over the whole strip, so the check does not depend on the
    // shape of the font.
    int dark = 0;
    for (int x = 10; x < 200; ++x)
        for (int y = 20; y < 36; ++y)
            if (GetPixel(dc_of(30), x, y) == RGB(0, 0, 0)) ++dark;
    EXPECT_GT(dark, 0) << "the glyphs are drawn in the foreground colour";
}

TEST_F(GraphicsWindowTest, TextWiderThanTheWindowIsCutAtTheClientEdge) {
    OPENW(task, 30, 100, 100, 102, 32, 0);  // client 100 x 30 inside a one-pixel border
    OPENW(task, 2, 202, 100, 100, 32, 0);   // right beside it
    OPENW(task, 30, 0, 0, 0, 0, 0);         // #30 to the front again, current
    // The screen is compared rather than the DC, because only there would text spilling onto the
    // border or the neighbour show up.
    gdi::Surface before(gdi::SCREEN_WIDTH, gdi::SCREEN_HEIGHT);
    host::compose(before);
    COLOR(task, 0);
    BCOLOR(task, 9);
    TEXT(task, 2, 5, "A text much wider than the window it is drawn into");
    gdi::Surface after(gdi::SCREEN_WIDTH, gdi::SCREEN_HEIGHT);
    host::compose(after);
    // Window corner 100, plus 1 for the border, plus client column 99 gives screen x = 200; row
    // 106 is the text's top row.
    EXPECT_EQ(gdi::from_pixel(after.at(100 + 1 + 99, 100 + 1 + 5)), RGB(255, 0, 0))
        << "the text box reaches the client's last column";
    int changed_outside = 0;
    // Column 201 is the right border of #30 and #2 begins at 202. The rows reach above and below
    // both windows, which span 100 to 131.
    for (int y = 95; y < 140; ++y)
        for (int x = 201; x < 320; ++x)
            if (before.at(x, y) != after.at(x, y)) ++changed_outside;
    EXPECT_EQ(changed_outside, 0) << "nothing drawn on the border or beyond";
}

TEST_F(GraphicsWindowTest, RepaintErasesInTheWindowColourAndMarksTheWindow) {
    open_client(30, 60, 40);
    COLOR(task, 9);
    const std::array<std::int16_t, 4> xs{0, 59, 59, 0}, ys{0, 0, 39, 39};
    POLYFILL(task, 4, xs, ys, 0, 0);
    // The client area is red at this point, so the window colour found later can only come from
    // the erase.
    InvalidateRect(hwnd_of(30), nullptr, TRUE);
    PEEKEVENT(task);
    EXPECT_EQ(task.events.event[EV_KIND], KIND_REDRAW);
    EXPECT_EQ(task.events.event[EV_WINDOW_NUMBER], 30);
    EXPECT_EQ(task.events.event[EV_P9], 60);   // right of the paint rectangle
    EXPECT_EQ(task.events.event[EV_P10], 40);  // bottom
    EXPECT_EQ(GetPixel(dc_of(30), 30, 20), GetSysColor(COLOR_WINDOW)) << "no copy of the picture";
    EXPECT_FALSE(task.windows.windows[30].repaint_mark) << "the routing step took the redraw";
}

TEST_F(GraphicsWindowTest, WindowNumberOutsideTheTableIsError48) {
    for (const int n : {-1, 32, 255}) {
        // Emptied in each round so that the count of one below refers to this number alone.
        errors.texts.clear();
        EXPECT_EQ(exit_code_of([&] { OPENW(task, n, 0, 0, 10, 10, 0); }), 48);
        ASSERT_EQ(errors.texts.size(), 1u);
        EXPECT_EQ(errors.texts[0], "ZEPRA Runtime Error  048");
    }
}

TEST_F(GraphicsWindowTest, NoMemoryForThePaletteIsErrorMinus12AndNoWindowRemains) {
    open_client(1, 10, 10);
    // Armed after #1 is open, so the allocation that fails belongs to the opening of #30.
    kernel::fail_next_global_allocs(1);
    // The exit code is the low byte of the error number: 256 - 12 = 244. Ending the program also
    // takes down #1, which had opened normally.
    EXPECT_EQ(exit_code_of([&] { open_client(30, 20, 20); }), 244);
    EXPECT_EQ(errors.texts.at(0), "ZEPRA Runtime Error -012");
    EXPECT_TRUE(testing::top_windows().empty()) << testing::describe(testing::top_windows());
}

TEST_F(GraphicsWindowTest, NoMemoryForPolygonPointsIsErrorMinus12) {
    open_client(30, 20, 20);
    const std::array<std::int16_t, 3> xs{0, 10, 0}, ys{0, 0, 10};
    // Armed after the window is open, so its palette already exists and the point buffer is the
    // allocation that fails.
    kernel::fail_next_global_allocs(1);
    EXPECT_EQ(exit_code_of([&] { POLYFILL(task, 3, xs, ys, 0, 0); }), 244);
    EXPECT_TRUE(testing::top_windows().empty());
}

}  // namespace
}  // namespace zepra
