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

TEST_F(GdiTest, MissingFontFileIsReportedWithItsName) {
    std::string reason;
    EXPECT_FALSE(load_system_font_file("/nonexistent/zepra-font.ttf", &reason));
    EXPECT_NE(reason.find("/nonexistent/zepra-font.ttf"), std::string::npos) << reason;
    // Text calls still answer, without glyphs.
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_TRUE(TextOut(dc, 0, 0, "abc", 3));
    reset_all();
    EXPECT_TRUE(load_system_font(&reason)) << reason;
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
