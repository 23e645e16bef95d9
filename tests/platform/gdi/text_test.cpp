// Text in the system font.

#include "gdi_fixture.h"

#include <cstring>

using namespace platform;
using namespace platform::gdi;
using zepra_test::GdiTest;

namespace {
constexpr std::uint32_t GREEN = 0x00FF00;
constexpr std::uint32_t RED = 0xFF0000;
}  // namespace

TEST_F(GdiTest, SystemFontIsFoundAndHasASixteenPixelLine) {
    std::string reason;
    ASSERT_TRUE(load_system_font(&reason)) << reason;
    EXPECT_EQ(reason, "");
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight + tm.tmExternalLeading, 16);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    EXPECT_GE(tm.tmMaxCharWidth, 8);
    DWORD ext = GetTextExtent(dc, "Hello", 5);
    EXPECT_EQ(HIWORD(ext), 16);
    EXPECT_GT(LOWORD(ext), 20);
    EXPECT_LT(LOWORD(ext), 60);
    // Extents add up glyph by glyph, and an empty text has none.
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "HelloHello", 10)), 2 * LOWORD(ext));
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "", 0)), 0);
    EXPECT_GT(LOWORD(GetTextExtent(dc, "W", 1)), LOWORD(GetTextExtent(dc, "i", 1)));
}

TEST_F(GdiTest, OpaqueTextStandsOnABoxOfTheBackgroundColour) {
    make(60, 20);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 255, 0));
    ASSERT_TRUE(TextOut(dc, 2, 1, "Hi", 2));
    int width = LOWORD(GetTextExtent(dc, "Hi", 2));
    int ink = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool in_box = x >= 2 && x < 2 + width && y >= 1 && y < 17;
            if (!in_box) {
                EXPECT_EQ(px(x, y), 0xFFFFFFu) << x << "," << y;
            } else {
                EXPECT_TRUE(px(x, y) == GREEN || px(x, y) == RED) << x << "," << y;
            }
            ink += px(x, y) == RED;
        }
    EXPECT_GT(ink, 20);
    // The letters stand in the upper part of the line: nothing of "Hi" reaches below the
    // baseline.
    for (int x = 0; x < w; ++x) EXPECT_NE(px(x, 15), RED) << x;
}

TEST_F(GdiTest, TransparentTextLeavesTheBackgroundAndDrawsTheSameGlyphs) {
    make(60, 20);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 255, 0));
    TextOut(dc, 2, 1, "Hi", 2);
    std::string opaque = picture(RED);
    make(60, 20);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 2, 1, "Hi", 2);
    EXPECT_EQ(picture(RED), opaque);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_NE(px(x, y), GREEN);
}

// A surface tells which texts it shows: a text stays while its pixels do.
TEST_F(GdiTest, SurfaceKeepsTheTextsThatAreStillShown) {
    make(200, 60);
    const auto shown = [&] {
        std::string out;
        for (const DrawnText& t : shown_texts(surface)) out += t.text + "|";
        return out;
    };
    TextOut(dc, 0, 0, "Alpha", 5);
    TextOut(dc, 100, 0, "Beta", 4);
    TextOut(dc, 0, 30, "Gamma", 5);
    EXPECT_EQ(shown(), "Alpha|Beta|Gamma|");
    // Text over text takes its place, also the same text drawn again; a fill over part of a
    // text, or a pixel, hides it.
    TextOut(dc, 2, 2, "Delta", 5);
    EXPECT_EQ(shown(), "Beta|Gamma|Delta|");
    TextOut(dc, 0, 30, "Gamma", 5);
    EXPECT_EQ(shown(), "Beta|Delta|Gamma|");
    PatBlt(dc, 110, 5, 4, 4, BLACKNESS);
    EXPECT_EQ(shown(), "Delta|Gamma|");
    SetPixel(dc, 2, 32, RGB(0, 255, 0));
    EXPECT_EQ(shown(), "Delta|");
    // Spaces at either end are no part of what must stay: a text drawn over them leaves both.
    TextOut(dc, 0, 44, "Zeta  ", 6);
    TextOut(dc, int(LOWORD(GetTextExtent(dc, "Zeta ", 5))), 44, "Eta", 3);
    EXPECT_EQ(shown(), "Delta|Zeta  |Eta|");
    // Drawn wholly outside the clip, nothing shows; a resized surface shows nothing drawn.
    TextOut(dc, 300, 0, "Outside", 7);
    EXPECT_EQ(shown(), "Delta|Zeta  |Eta|");
    surface.resize(10, 10);
    EXPECT_EQ(shown(), "");
}

TEST_F(GdiTest, TextWiderThanTheClientAreaIsCutAtItsEdge) {
    make(20, 16);
    SetBkColor(dc, RGB(0, 255, 0));
    const char* text = "WWWWWWWWWW";
    ASSERT_GT(LOWORD(GetTextExtent(dc, text, 10)), 20);
    TextOut(dc, 0, 0, text, int(std::strlen(text)));
    EXPECT_TRUE(frame_untouched());
    EXPECT_EQ(px(19, 0), GREEN);
    EXPECT_TRUE(TextOut(dc, 0, 0, "", 0));
}

// Capitals stand 10 pixels tall, as in the period's system font, and no ASCII glyph leaves
// its 16-pixel line.
TEST_F(GdiTest, CapitalsAreTenPixelsTallAndEveryGlyphKeepsToItsLine) {
    make(24, 48);
    auto ink_rows = [&](char c, int* first, int* last) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) surface.at(x + 1, y + 1) = 0xFFFFFF;
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, 2, 16, &c, 1);
        *first = h;
        *last = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px(x, y) == 0x000000u) {
                    *first = std::min(*first, y);
                    *last = std::max(*last, y);
                }
    };
    int first = 0, last = 0;
    for (char c : {'H', 'E', 'T'}) {
        ink_rows(c, &first, &last);
        EXPECT_EQ(last - first + 1, 10) << c;
    }
    for (int c = 33; c < 127; ++c) {
        ink_rows(static_cast<char>(c), &first, &last);
        EXPECT_GE(first, 16) << static_cast<char>(c);
        EXPECT_LT(last, 32) << static_cast<char>(c);
    }
}

// Every text of the program fits the room its control gives it, as the windows are laid out.
struct Room {
    const char* text;
    int pixels;
    const char* where;
};
void PrintTo(const Room& r, std::ostream* os) { *os << r.where; }

class ProgramTexts : public GdiTest, public ::testing::WithParamInterface<Room> {};

TEST_P(ProgramTexts, FitTheirControls) {
    const Room& r = GetParam();
    const int width = LOWORD(GetTextExtent(dc, r.text, static_cast<int>(std::strlen(r.text))));
    EXPECT_LE(width, r.pixels) << '"' << r.text << "\" in " << r.where;
}

INSTANTIATE_TEST_SUITE_P(
    Layout, ProgramTexts,
    ::testing::Values(Room{"Input Path/Filename :", 140, "InputLabel"},
                      Room{"Ouput Path/Filename:", 140, "OutputLabel"},
                      Room{"Margin:", 50, "MarginLabel"},
                      // Indented 8 in the 100-pixel group box, with a gap of 2 after it.
                      Room{"End with:", 90, "GroupBox"},
                      // A 64-pixel button less its outlines and the focus mark's room.
                      Room{"START", 56, "StartButton"}, Room{"Abort!", 56, "AbortButton"},
                      // The heading's last glyph ends before the file name at x 103; its
                      // trailing space is blank and the file name is drawn over it.
                      Room{"Stripping >", 103 - 30, "MeterHeading"},
                      Room{"Press Any Key To Continue", 329 - 90, "MeterPrompt"},
                      Room{"File NOT Found - Fatal Error!", 248, "AlertLine"}),
    [](const auto& row) { return std::string(row.param.where); });
