// Objects, DCs, palettes and colour references.

#include "gdi_fixture.h"

#include <vector>

using namespace platform;
using namespace platform::gdi;
using zepra_test::GdiTest;

namespace {

struct Standard {
    int number;
    BYTE r, g, b;
};

// The sixteen standard colours by colour number.
const Standard STANDARD[16] = {
    {0, 0, 0, 0},       {1, 128, 0, 0},    {2, 0, 128, 0},    {3, 128, 128, 0},
    {4, 0, 0, 128},     {5, 128, 0, 128},  {6, 0, 128, 128},  {7, 192, 192, 192},
    {8, 128, 128, 128}, {9, 255, 0, 0},    {10, 0, 255, 0},   {11, 255, 255, 0},
    {12, 0, 0, 255},    {13, 255, 0, 255}, {14, 0, 255, 255}, {15, 255, 255, 255}};

// Builds a window's 256-entry palette the way a graphics window is opened: the colour count
// from the device caps decides, then entries 0-7 and 12-19 of the DC's default palette.
HPALETTE build_window_palette(HDC dc) {
    int bits = GetDeviceCaps(dc, PLANES) + GetDeviceCaps(dc, BITSPIXEL) - 1;
    EXPECT_EQ(bits, 24);  // neither 2 nor 256 colours
    LOGPALETTE pal;
    pal.palVersion = 0x300;
    pal.palNumEntries = 256;
    for (int i = 0; i < 16; ++i) {
        COLORREF c = GetNearestColor(dc, PALETTEINDEX(WORD(i < 8 ? i : i + 4)));
        pal.palPalEntry[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    HPALETTE h = CreatePalette(&pal);
    EXPECT_NE(h, 0);
    EXPECT_EQ(SelectPalette(dc, h, TRUE), GetStockObject(DEFAULT_PALETTE));
    RealizePalette(dc);
    return h;
}

}  // namespace

TEST_F(GdiTest, PaletteIndexColoursResolveThroughTheWindowPalette) {
    HPALETTE pal = build_window_palette(dc);
    for (const Standard& s : STANDARD) {
        COLORREF want = RGB(s.r, s.g, s.b);
        EXPECT_EQ(SetPixel(dc, s.number, 0, PALETTEINDEX(WORD(s.number))), want) << s.number;
        EXPECT_EQ(GetPixel(dc, s.number, 0), want) << s.number;
    }
    // Pens, brushes and text colours resolve at drawing time, through the same palette.
    DeleteObject(SelectObject(dc, CreatePen(PS_SOLID, 1, PALETTEINDEX(9))));
    MoveTo(dc, 0, 2);
    LineTo(dc, 2, 2);
    EXPECT_EQ(GetPixel(dc, 0, 2), RGB(255, 0, 0));
    // Indices above the sixteen filled ones hold black; the palette is still in use.
    EXPECT_EQ(SetPixel(dc, 0, 3, PALETTEINDEX(200)), RGB(0, 0, 0));
    EXPECT_FALSE(DeleteObject(pal));
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    EXPECT_TRUE(UnrealizeObject(pal));
    EXPECT_TRUE(DeleteObject(pal));
}

TEST_F(GdiTest, DefaultPaletteHoldsTheStandardColoursAtZeroToSevenAndTwelveToNineteen) {
    for (const Standard& s : STANDARD) {
        WORD entry = WORD(s.number < 8 ? s.number : s.number + 4);
        EXPECT_EQ(GetNearestColor(dc, PALETTEINDEX(entry)), RGB(s.r, s.g, s.b)) << s.number;
    }
    // The system palette carries the same static colours at its two ends.
    std::vector<PALETTEENTRY> sys(256);
    ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, sys.data()), 256);
    EXPECT_EQ(sys[7].peRed, 192);
    EXPECT_EQ(sys[255].peRed, 255);
    EXPECT_EQ(sys[255].peBlue, 255);
    EXPECT_EQ(sys[248].peRed, 128);  // default entry 12: dark grey
    EXPECT_EQ(GetNearestColor(dc, RGB(17, 34, 51)), RGB(17, 34, 51));
}

TEST_F(GdiTest, DeviceCapsDescribeATrueColourScreen) {
    HDC screen = GetScreenDC();
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 480);
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
    EXPECT_EQ(GetScreenDC(), screen);
}

TEST_F(GdiTest, StockAndSelectedObjectsAreNotDeleted) {
    for (int stock : {WHITE_BRUSH, LTGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN,
                      NULL_PEN, SYSTEM_FONT, DEFAULT_PALETTE}) {
        HGDIOBJ object = GetStockObject(stock);
        ASSERT_NE(object, 0) << stock;
        EXPECT_FALSE(DeleteObject(object)) << stock;
    }
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(dc, pen), 0);  // a deleted handle selects nothing
    EXPECT_EQ(CreatePalette(nullptr), 0);
}

TEST_F(GdiTest, WindowDcKeepsItsSelectionsWhenItsWindowMoves) {
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, brush);
    SetTextColor(dc, RGB(1, 1, 1));
    SetBkMode(dc, TRANSPARENT);
    // The window moved one pixel right within its surface.
    set_target(dc, Target{&surface, {2, 1}, {2, 1, w + 1, h + 1}});
    PatBlt(dc, 0, 0, 1, 1, PATCOPY);
    EXPECT_EQ(surface.at(2, 1), 0xFF0000u);
    EXPECT_EQ(surface.at(1, 1), 0xFFFFFFu);
    EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(get_target(dc).origin.x, 2);
    reset_dc(dc);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteDC(dc));  // a window's DC goes with its window
    destroy_dc(dc);
    EXPECT_FALSE(is_dc(dc));
}

TEST_F(GdiTest, MemoryDcDrawsIntoTheSelectedBitmap) {
    HDC mem = CreateCompatibleDC(0);
    ASSERT_NE(mem, 0);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 24);
    // Drawing before a bitmap is selected lands on the DC's own 1 x 1 bitmap.
    EXPECT_EQ(SetPixel(mem, 3, 3, 0), 0xFFFFFFFFu);
    HBITMAP bm = CreateBitmap(4, 3, 1, 32, nullptr);
    HGDIOBJ original = SelectObject(mem, bm);
    ASSERT_NE(original, 0);
    EXPECT_EQ(SetPixel(mem, 3, 2, RGB(9, 8, 7)), RGB(9, 8, 7));
    EXPECT_EQ(GetPixel(mem, 3, 2), RGB(9, 8, 7));
    EXPECT_EQ(SelectObject(dc, bm), 0);  // a window DC takes no bitmap
    HDC other = CreateCompatibleDC(mem);
    EXPECT_EQ(SelectObject(other, bm), 0);  // one DC at a time
    EXPECT_FALSE(DeleteObject(bm));
    EXPECT_EQ(SelectObject(mem, original), bm);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_FALSE(DeleteDC(mem));
    EXPECT_EQ(CreateCompatibleDC(0x7777), 0);
}

TEST_F(GdiTest, BitmapBitsAreReadWithRowsPaddedToSixteenBits) {
    // 3 x 2 at 24 bits: rows of 9 bytes padded to 10; pixels are blue, green, red bytes.
    const unsigned char bits[20] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0xEE,
                                    1, 2, 3,   4, 5,   6, 7,   8, 9, 0xEE};
    HBITMAP bm = CreateBitmap(3, 2, 1, 24, bits);
    HDC mem = CreateCompatibleDC(0);
    SelectObject(mem, bm);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(mem, 2, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(mem, 2, 1), RGB(9, 8, 7));
    EXPECT_EQ(CreateBitmap(2, 2, 2, 1, nullptr), 0);
    EXPECT_EQ(CreateBitmap(-1, 2, 1, 1, nullptr), 0);
    DeleteDC(mem);
}
