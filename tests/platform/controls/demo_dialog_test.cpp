// The demo dialog: built from the calls the program makes for its main dialog (edit fields,
// START- and STOP-like push buttons, a group box with two auto radio buttons, labels, and a
// parent that answers WM_CTLCOLOR with a coloured brush), checked at a few pixels and written
// as demo-dialog.png for the eye.

#include "fixture.h"

namespace ctltest {
namespace {

constexpr COLORREF FILL = RGB(250, 1, 200);

TEST_F(ControlsTest, DemoDialog) {
    // The dialog as the program builds it: 515 x 240 at (70, 5), WS_VISIBLE alone.
    DestroyWindow(m_dialog);
    m_dialog = CreateWindow("ControlsTestDialog", "ZEPRA 1.00S", WS_VISIBLE, 70, 5, 515, 240, 0, 0,
                            0, nullptr);
    ASSERT_NE(m_dialog, 0);
    HWND in = add("edit", "", 0x10810000, 100, 160, 20, 330, 30);
    add("edit", "", 0x10810000, 101, 160, 60, 330, 30);
    HWND margin = add("edit", "60", 0x10810000, 111, 160, 100, 35, 25);
    HWND start = add("button", "START", 0x10000000, 105, 25, 175, 64, 30);
    add("button", "STOP", 0x10000000, 106, 425, 175, 64, 30);
    add("static", "Input Path/Filename :", 0x1000000C, 107, 10, 26, 140, 30);
    add("static", "Ouput Path/Filename:", 0x1000000C, 108, 10, 68, 140, 30);
    add("static", "Margin:", 0x1000000C, 110, 100, 105, 50, 30);
    HWND group = add("button", "End with:", 0x02000007, 111, 250, 90, 100, 80);
    HWND cr = add("button", "CR", 0x10010029, 112, 260, 110, 80, 20);
    add("button", "LF", 0x10000029, 113, 260, 140, 80, 20);

    s_brush = CreateSolidBrush(FILL);
    s_colour_types = (1u << CTLCOLOR_DLG) | (1u << CTLCOLOR_BTN) | (1u << CTLCOLOR_STATIC);
    InvalidateRect(m_dialog, nullptr, TRUE);
    SetFocus(in);
    pump();
    click(cr, 70, 10);
    pump();
    SetFocus(in);
    type("C:\\TEXT\\IN.TXT");
    pump();

    gdi::Surface s = screen();
    auto at = [&](HWND h, int x, int y) {
        POINT p{x, y};
        ClientToScreen(h, &p);
        return s.at(p.x, p.y) & 0xFFFFFF;
    };
    EXPECT_EQ(at(m_dialog, 5, 5), pixel_of(FILL)) << "dialog background";
    EXPECT_EQ(at(group, 50, 50), pixel_of(FILL)) << "inside the group box";
    EXPECT_EQ(at(margin, 30, 20), 0xFFFFFFu) << "edit field white";
    EXPECT_EQ(at(start, 5, 15), 0xC0C0C0u) << "button face";
    EXPECT_EQ(at(start, 0, 0), pixel_of(FILL)) << "button corner";
    EXPECT_EQ(at(cr, 80 - 6, 10), 0x000000u) << "radio dot";
    EXPECT_EQ(SendMessage(cr, BM_GETCHECK, 0, 0), 1);
    EXPECT_TRUE(write_png(s, "demo-dialog.png"));
}

}  // namespace
}  // namespace ctltest
