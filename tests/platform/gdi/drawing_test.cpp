// Pixel checks for the drawing calls on a tiny surface.

#include "gdi_fixture.h"

#include <ostream>
#include <vector>

using namespace platform;
using namespace platform::gdi;
using zepra_test::GdiTest;

namespace {

// Each test draws through GDI calls and reads the result back, pixel by pixel with px or as a text
// picture in which '#' marks one chosen colour. Tests that need a certain size or background call
// make first and select pens and brushes after it; the others draw on the fixture's 16 x 12
// surface. Many expectations rest on one rule: right and bottom bounds and the end of a line are
// left out. Tests that reach or pass the edges also ask frame_untouched whether anything was drawn
// outside.
constexpr std::uint32_t WHITE = 0xFFFFFF;
// Pixels read back as 0xRRGGBB, while a COLORREF keeps red in its low byte, so RGB(255, 0, 0) is
// 0x0000FF as a COLORREF but RED here.
constexpr std::uint32_t RED = 0xFF0000;
constexpr std::uint32_t BLUE = 0x0000FF;

// Sets the DC up as a graphics window does: a solid pen and a pattern brush of an all-0 8 x 8
// monochrome bitmap, both in `colour`, which is also the text colour.
void graphics_window_state(HDC dc, COLORREF colour) {
    // SelectObject returns the object it replaces, so the old pen is deleted only once it is out
    // of the DC.
    DeleteObject(SelectObject(dc, CreatePen(PS_SOLID, 1, colour)));
    SetTextColor(dc, colour);
    const unsigned char zeros[16] = {};
    // Eight rows of 8 bits, each padded to 2 bytes, make the 16 bytes. Zero bits paint in the text
    // colour, so the pattern comes out solid.
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, zeros);
    HBRUSH brush = CreatePatternBrush(bm);
    ASSERT_NE(brush, 0);
    DeleteObject(SelectObject(dc, brush));
    // The bitmap must be deletable while the brush made from it is still selected.
    EXPECT_TRUE(DeleteObject(bm));
}

}  // namespace

TEST_F(GdiTest, PolygonOverTheCornersCoversTheWholeClientArea) {
    make(348, 173);
    graphics_window_state(dc, RGB(255, 0, 0));
    // The last column and row are 348 - 1 = 347 and 173 - 1 = 172. The outline passes through
    // these points, so the pen has to cover the right and bottom edges.
    const POINT corners[] = {{0, 0}, {347, 0}, {347, 172}, {0, 172}};
    ASSERT_TRUE(Polygon(dc, corners, 4));
    int missed = 0;
    // Counting gives one failure with a total instead of up to 60204 separate ones.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) missed += px(x, y) != RED;
    EXPECT_EQ(missed, 0);
    EXPECT_TRUE(frame_untouched());
}

TEST_F(GdiTest, PolygonFillsInsideWithTheBrushAndOutlinesWithThePen) {
    make(10, 8);
    DeleteObject(SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 255))));
    DeleteObject(SelectObject(dc, CreateSolidBrush(RGB(255, 0, 0))));
    const POINT tri[] = {{1, 1}, {8, 1}, {1, 6}};
    ASSERT_TRUE(Polygon(dc, tri, 3));
    // Only blue shows as '#', so the red inside looks like the white outside; the two pixel checks
    // below tell them apart. The slanted side goes 7 across for 5 down, which gives one pixel per
    // column and two in some rows.
    EXPECT_EQ(picture(BLUE), "..........\n"
                             ".########.\n"
                             ".#....##..\n"
                             ".#...#....\n"
                             ".#..#.....\n"
                             ".###......\n"
                             ".#........\n"
                             "..........\n");
    EXPECT_EQ(px(2, 2), RED);
    EXPECT_EQ(px(9, 7), WHITE);
}

TEST_F(GdiTest, PolygonWithHollowBrushOnlyOutlines) {
    make(6, 6);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    const POINT sq[] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    ASSERT_TRUE(Polygon(dc, sq, 4));
    EXPECT_EQ(picture(0), "######\n"
                          "#....#\n"
                          "#....#\n"
                          "#....#\n"
                          "#....#\n"
                          "######\n");
    // A single point makes no polygon, and the call has to report that.
    EXPECT_FALSE(Polygon(dc, sq, 1));
}

TEST_F(GdiTest, PlotAndDrawtoAroundFourCornersCloseTheOutline) {
    make(340, 110);
    graphics_window_state(dc, RGB(0, 0, 255));
    MoveTo(dc, 19, 19);
    SetPixel(dc, 19, 19, RGB(0, 0, 255));
    // Each line leaves out its end point, and the next one draws it as its start. The last line
    // ends at (19, 19), which was set at the beginning, so no corner is left open.
    const POINT path[] = {{329, 19}, {329, 100}, {19, 100}, {19, 19}};
    for (const POINT& p : path) ASSERT_TRUE(LineTo(dc, p.x, p.y));
    for (const POINT& c : path) EXPECT_EQ(px(c.x, c.y), BLUE) << c.x << "," << c.y;
    int on = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool edge = (x >= 19 && x <= 329 && (y == 19 || y == 100)) ||
                        (y >= 19 && y <= 100 && (x == 19 || x == 329));
            if (edge) {
                EXPECT_EQ(px(x, y), BLUE) << x << "," << y;
            } else {
                // Pixels off the outline are only counted, so a stray fill gives one failure, not
                // thousands.
                on += px(x, y) != WHITE;
            }
        }
    EXPECT_EQ(on, 0);
    // MoveTo returns the previous position with x in the low word and y in the high word, here the
    // point where the outline closed.
    EXPECT_EQ(MoveTo(dc, 0, 0), static_cast<DWORD>(MAKELONG(19, 19)));
}

struct LineCase {
    POINT from, to;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
}

// GdiTest is already a googletest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LineToTest : public GdiTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineToTest, IncludesTheStartAndLeavesOutTheEnd) {
    make(12, 12);
    const LineCase& c = GetParam();
    MoveTo(dc, c.from.x, c.from.y);
    ASSERT_TRUE(LineTo(dc, c.to.x, c.to.y));
    EXPECT_EQ(px(c.from.x, c.from.y), 0u);
    EXPECT_EQ(px(c.to.x, c.to.y), WHITE);
    int set = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set += px(x, y) == 0;
    // A line has one pixel per step along its longer axis. From (2, 1) to (5, 10) that is max(3,
    // 9) = 9, counting the start but not the end.
    int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
    EXPECT_EQ(set, steps);
    // The pen position moves to the end point.
    EXPECT_EQ(MoveTo(dc, 0, 0), static_cast<DWORD>(MAKELONG(WORD(c.to.x), WORD(c.to.y))));
}

// Both directions along each axis, two diagonals, one steep line (3 across, 9 down) and one
// shallow (10 across, 3 down).
INSTANTIATE_TEST_SUITE_P(Directions, LineToTest,
                         ::testing::Values(LineCase{{1, 5}, {10, 5}}, LineCase{{10, 5}, {1, 5}},
                                           LineCase{{4, 1}, {4, 10}}, LineCase{{4, 10}, {4, 1}},
                                           LineCase{{1, 1}, {10, 10}}, LineCase{{10, 2}, {2, 10}},
                                           LineCase{{2, 1}, {5, 10}}, LineCase{{1, 3}, {11, 6}}),
                         [](const ::testing::TestParamInfo<LineCase>& p) {
                             const LineCase& c = p.param;
                             // Test names may hold only letters, digits and underscores, so a row
                             // with a negative coordinate would need another spelling for its
                             // minus sign.
                             return "from_" + std::to_string(c.from.x) + "_" +
                                    std::to_string(c.from.y) + "_to_" + std::to_string(c.to.x) +
                                    "_" + std::to_string(c.to.y);
                         });

TEST_F(GdiTest, LineOfZeroLengthDrawsNothingAndNullPenNothingAtAll) {
    MoveTo(dc, 3, 3);
    LineTo(dc, 3, 3);
    EXPECT_EQ(px(3, 3), WHITE);
    SelectObject(dc, GetStockObject(NULL_PEN));
    LineTo(dc, 10, 3);
    // Searching the whole picture covers the zero-length line as well as the one drawn with the
    // null pen.
    EXPECT_EQ(picture(0).find('#'), std::string::npos);
}

TEST_F(GdiTest, LinesAndPixelsStopAtTheClip) {
    MoveTo(dc, -5, 4);
    LineTo(dc, 40, 4);
    // Column 16 is the first one past the 16-pixel width. A pixel outside the clip is reported as
    // 0xFFFFFFFF, which no RGB value can equal.
    EXPECT_EQ(SetPixel(dc, 16, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SetPixel(dc, -1, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SetPixel(dc, 15, 11, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 15, 11), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 16, 11), 0xFFFFFFFFu);
    for (int x = 0; x < w; ++x) EXPECT_EQ(px(x, 4), 0u);
    EXPECT_TRUE(frame_untouched());
    IntersectClipRect(dc, 2, 2, 6, 6);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 6);
    int saved = SaveDC(dc);
    // Intersecting can only shrink the clip: 2..6 with 0..3 leaves 2..3, so (4, 4) is refused.
    // RestoreDC brings back 2..6, where (4, 4) can be drawn again and (7, 7) still cannot.
    IntersectClipRect(dc, 0, 0, 3, 3);
    EXPECT_EQ(SetPixel(dc, 4, 4, 0), 0xFFFFFFFFu);
    ASSERT_TRUE(RestoreDC(dc, saved));
    EXPECT_EQ(SetPixel(dc, 4, 4, 0), 0u);
    EXPECT_EQ(SetPixel(dc, 7, 7, 0), 0xFFFFFFFFu);
}

TEST_F(GdiTest, WidePenDrawsASquareAtEveryStep) {
    DeleteObject(SelectObject(dc, CreatePen(PS_SOLID, 3, RGB(0, 0, 0))));
    MoveTo(dc, 2, 5);
    LineTo(dc, 6, 5);
    // The end at x = 6 is left out, so 3 x 3 squares are centred on x = 2 to 5. Together they
    // cover columns 1 to 6 and rows 4 to 6.
    for (int x = 1; x <= 6; ++x)
        for (int y = 4; y <= 6; ++y) EXPECT_EQ(px(x, y), 0u) << x << "," << y;
    EXPECT_EQ(px(7, 5), WHITE);
}

TEST_F(GdiTest, RectangleOutlinesInsideItsBoundsAndFillsTheInside) {
    make(8, 6);
    DeleteObject(SelectObject(dc, CreateSolidBrush(RGB(255, 0, 0))));
    ASSERT_TRUE(Rectangle(dc, 1, 1, 7, 5));
    // Right 7 and bottom 5 are exclusive, so the outline runs over columns 1 to 6 and rows 1 to 4.
    EXPECT_EQ(picture(0), "........\n"
                          ".######.\n"
                          ".#....#.\n"
                          ".#....#.\n"
                          ".######.\n"
                          "........\n");
    EXPECT_EQ(picture(RED), "........\n"
                            "........\n"
                            "..####..\n"
                            "..####..\n"
                            "........\n"
                            "........\n");
    // Without a pen the fill stops short of the right and bottom edges.
    make(8, 6);
    // Without a pen the fill covers only columns 1 to 5 and rows 1 to 3, one less on the right and
    // bottom than the outlined shape.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 1, 1, 7, 5);
    EXPECT_EQ(picture(0), "........\n"
                          ".#####..\n"
                          ".#####..\n"
                          ".#####..\n"
                          "........\n"
                          "........\n");
}

TEST_F(GdiTest, EllipseIsSymmetricAndStaysInItsBounds) {
    make(12, 10);
    DeleteObject(SelectObject(dc, CreateSolidBrush(RGB(255, 0, 0))));
    ASSERT_TRUE(Ellipse(dc, 1, 1, 11, 9));
    std::string pic = picture(WHITE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool in_box = x >= 1 && x < 11 && y >= 1 && y < 9;
            if (!in_box) {
                EXPECT_EQ(px(x, y), WHITE) << x << "," << y;
            }
            // The ellipse covers columns 1 to 10 and rows 1 to 8, so mirrored columns add up to 11
            // and mirrored rows to 9. It sits in the middle of the 12 x 10 surface, which keeps
            // each mirrored point on it.
            EXPECT_EQ(px(x, y), px(11 - x, y)) << "mirror x at " << x << "," << y;
            EXPECT_EQ(px(x, y), px(x, 9 - y)) << "mirror y at " << x << "," << y;
        }
    EXPECT_EQ(px(6, 5), RED);    // centre: the brush
    EXPECT_EQ(px(1, 5), 0u);     // left end: the pen
    EXPECT_EQ(px(6, 1), 0u);     // top: the pen
    EXPECT_EQ(px(1, 1), WHITE);  // the bounding box's corner is outside
}

struct RopCase {
    DWORD rop;
    std::uint32_t expect;  // starting from 0x00FF00 with a blue brush
};

void PrintTo(const RopCase& c, std::ostream* os) { *os << "rop " << std::hex << c.rop; }

class PatBltTest : public GdiTest, public ::testing::WithParamInterface<RopCase> {};

TEST_P(PatBltTest, ChangesExactlyTheRectangle) {
    make(6, 5, 0x00FF00);
    DeleteObject(SelectObject(dc, CreateSolidBrush(RGB(0, 0, 255))));
    ASSERT_TRUE(PatBlt(dc, 1, 1, 3, 2, GetParam().rop));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Origin 1 with size 3 x 2 means columns 1 to 3 and rows 1 to 2; everything else must
            // keep the green background.
            bool in = x >= 1 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(px(x, y), in ? GetParam().expect : 0x00FF00u) << x << "," << y;
        }
}

// DSTINVERT ignores the brush and flips 0x00FF00 to 0xFF00FF. PATINVERT combines brush and surface
// by XOR: 0x0000FF ^ 0x00FF00 = 0x00FFFF.
INSTANTIATE_TEST_SUITE_P(Rops, PatBltTest,
                         ::testing::Values(RopCase{PATCOPY, 0x0000FF}, RopCase{WHITENESS, 0xFFFFFF},
                                           RopCase{BLACKNESS, 0x000000},
                                           RopCase{DSTINVERT, 0xFF00FF},
                                           RopCase{PATINVERT, 0x00FFFF}),
                         [](const ::testing::TestParamInfo<RopCase>& p) -> std::string {
                             switch (p.param.rop) {
                             case PATCOPY:
                                 return "PATCOPY";
                             case WHITENESS:
                                 return "WHITENESS";
                             case BLACKNESS:
                                 return "BLACKNESS";
                             case DSTINVERT:
                                 return "DSTINVERT";
                             case PATINVERT:
                                 return "PATINVERT";
                             }
                             // Lets a new row without a case above still have a valid name of its
                             // own.
                             return "rop_" + std::to_string(p.param.rop);
                         });

TEST_F(GdiTest, PatBltTakesNegativeSizesAndRefusesUnknownRops) {
    // A negative size extends left and up from the origin: 4 with -2 covers 2 and 3, and pixel 4
    // itself stays out.
    ASSERT_TRUE(PatBlt(dc, 4, 4, -2, -2, BLACKNESS));
    EXPECT_EQ(px(2, 2), 0u);
    EXPECT_EQ(px(3, 3), 0u);
    EXPECT_EQ(px(4, 4), WHITE);
    EXPECT_FALSE(PatBlt(dc, 0, 0, 4, 4, 0x00CC0020));
    // A refused call must also leave the surface as it was.
    EXPECT_EQ(px(0, 0), WHITE);
}

TEST_F(GdiTest, MonochromePatternBrushUsesTextColourForZeroBitsAndBackgroundForOnes) {
    make(8, 2);
    // Row 0: 10101010, row 1: all 0. Rows are padded to 16 bits.
    const unsigned char bits[16] = {0xAA, 0, 0x00, 0};
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(bm);
    DeleteObject(bm);
    SelectObject(dc, brush);
    // Both colours are set after the brush is made and selected, so this passes only if they are
    // looked up when painting.
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    PatBlt(dc, 0, 0, 8, 2, PATCOPY);
    for (int x = 0; x < 8; ++x) {
        // The highest bit is the leftmost pixel, so 0xAA sets the even columns, which take the
        // background colour; the zero bits between them take the text colour.
        EXPECT_EQ(px(x, 0), x % 2 == 0 ? BLUE : RED) << x;
        EXPECT_EQ(px(x, 1), RED) << x;
    }
}

TEST_F(GdiTest, DrawArgbBlendsAndSkipsTransparentPixels) {
    make(3, 1, 0x000000);
    // The top byte is alpha: 0 leaves the pixel alone, 0xFF replaces it, and 0x80 puts white over
    // black at 255 * 128 / 255 = 128, or 0x80 in each channel.
    const std::uint32_t img[3] = {0x00FF0000, 0xFFFF0000, 0x80FFFFFF};
    draw_argb(dc, 0, 0, 3, 1, img);
    EXPECT_EQ(px(0, 0), 0u);
    EXPECT_EQ(px(1, 0), RED);
    EXPECT_EQ(px(2, 0), 0x808080u);
    // Right edge 2 is exclusive, so only the first two pixels flip: black to white and red to
    // 0x00FFFF.
    invert_rect(dc, RECT{0, 0, 2, 1});
    EXPECT_EQ(px(0, 0), WHITE);
    EXPECT_EQ(px(1, 0), 0x00FFFFu);
    EXPECT_EQ(px(2, 0), 0x808080u);
}

TEST_F(GdiTest, ShapesFarLargerThanTheClientAreaCoverItAndNothingElse) {
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Ellipse(dc, -30000, -30000, 30000, 30000));
    EXPECT_EQ(picture(0).find('.'), std::string::npos);
    // A new surface, so that what the ellipse painted cannot pass for the next call's work.
    make(16, 12);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // The far edges lie at -2000000000 + 2100000000 = 100000000, which still fits an int and is
    // far beyond the surface.
    ASSERT_TRUE(PatBlt(dc, -2000000000, -2000000000, 2100000000, 2100000000, PATCOPY));
    EXPECT_EQ(picture(0).find('.'), std::string::npos);
    make(16, 12);
    MoveTo(dc, -2000000000, 5);
    // The line spans 4000000000 steps, more than a 32-bit int can hold, so the distance between
    // its ends must not be computed in one.
    ASSERT_TRUE(LineTo(dc, 2000000000, 5));
    // Each picture row is 16 characters and a line end, so row 5 starts at 5 * 17.
    EXPECT_EQ(picture(0).substr(5 * 17, 17), std::string(16, '#') + "\n");
    ASSERT_TRUE(Rectangle(dc, -2000000000, -2000000000, 2000000000, 2000000000));
    EXPECT_TRUE(frame_untouched());
}
