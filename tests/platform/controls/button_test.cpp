// The "button" control: clicks by mouse and Space, radio groups, double clicks, the state
// messages, group boxes and the look.

#include "fixture.h"

namespace ctltest {
namespace {

constexpr DWORD RADIO = BS_AUTORADIOBUTTON;

// The Off steps use the point 200, 200, which lies outside the 80 x 30 control the test makes,
// while Move goes to 12, 12, back on it.
enum class Act { Press, Release, ReleaseOff, Move, MoveOff, SpaceDown, SpaceUp, DoubleClick };

// One scripted row of the table below. The codes must match exactly, so an empty list means that
// the parent may hear nothing at all.
struct MouseCase {
    const char* name;
    DWORD style;
    std::vector<Act> acts;
    std::vector<WORD> codes;  // notifications the parent hears, in order
    WORD check_after;
    // False by default because a finished click or a drag off leaves the button up; only the row
    // that ends with Space still down sets it.
    bool pushed_after = false;
};
// googletest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class ButtonInput : public ControlsTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(ButtonInput, NotifiesOnlyCompletedClicks) {
    const MouseCase& c = GetParam();
    HWND b = add("button", "Go", c.style | WS_TABSTOP, 105, 20, 20, 80, 30);
    SetFocus(b);
    // Each step is pumped on its own, so the control has reacted to one before the next is made;
    // the state is looked at only after the last step.
    for (Act a : c.acts) {
        switch (a) {
        case Act::Press:
            press(b, 10, 10);
            break;
        case Act::Release:
            release(b, 10, 10);
            break;
        case Act::ReleaseOff:
            release(b, 200, 200);
            break;
        case Act::Move:
            move(b, 12, 12);
            break;
        case Act::MoveOff:
            move(b, 200, 200);
            break;
        case Act::SpaceDown:
            key_down(VK_SPACE, ' ');
            break;
        case Act::SpaceUp:
            key_up(VK_SPACE);
            break;
        case Act::DoubleClick:
            double_click(b, 10, 10);
            break;
        }
        pump();
    }
    std::vector<WORD> codes;
    // The id and the handle are checked for each command, while the codes are gathered first so
    // that one comparison covers their number and their order.
    for (const Command& cmd : s_commands) {
        EXPECT_EQ(cmd.id, 105);
        EXPECT_EQ(cmd.control, b);
        codes.push_back(cmd.code);
    }
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.check_after);
    // BM_GETSTATE returns the check, pushed and focus bits together. The button has the focus here
    // and may be checked, so the value must be masked before it is compared.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, c.pushed_after ? BST_PUSHED : 0);
    // No row may leave the mouse captured. That includes the row that ends with Space held down:
    // the button is pushed then, but the keyboard press holds no capture.
    EXPECT_EQ(GetCapture(), 0);
}

// A double click tells the styles apart. A push button reports two clicks; an auto check box does
// too and goes from 0 to 1 and back to 0; a radio button reports one click and one
// BN_DOUBLECLICKED and stays at 1. The last argument turns the row's name into the test's name, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonInput,
    ::testing::Values(
        MouseCase{"PushClick", BS_PUSHBUTTON, {Act::Press, Act::Release}, {BN_CLICKED}, 0},
        MouseCase{"PushDragOff", BS_PUSHBUTTON, {Act::Press, Act::MoveOff, Act::ReleaseOff}, {}, 0},
        MouseCase{"PushDragOffAndBack",
                  BS_PUSHBUTTON,
                  {Act::Press, Act::MoveOff, Act::Move, Act::Release},
                  {BN_CLICKED},
                  0},
        MouseCase{"PushSpace", BS_PUSHBUTTON, {Act::SpaceDown, Act::SpaceUp}, {BN_CLICKED}, 0},
        MouseCase{"PushSpaceDownOnly", BS_PUSHBUTTON, {Act::SpaceDown}, {}, 0, true},
        MouseCase{"PushDoubleClickIsTwoClicks",
                  BS_PUSHBUTTON,
                  {Act::DoubleClick},
                  {BN_CLICKED, BN_CLICKED},
                  0},
        MouseCase{
            "DefaultPushClick", BS_DEFPUSHBUTTON, {Act::Press, Act::Release}, {BN_CLICKED}, 0},
        MouseCase{"RadioClick", RADIO, {Act::Press, Act::Release}, {BN_CLICKED}, 1},
        MouseCase{"RadioDragOff", RADIO, {Act::Press, Act::MoveOff, Act::ReleaseOff}, {}, 0},
        MouseCase{"RadioSpace", RADIO, {Act::SpaceDown, Act::SpaceUp}, {BN_CLICKED}, 1},
        MouseCase{"RadioDoubleClick",
                  RADIO | BS_LEFTTEXT,
                  {Act::DoubleClick},
                  {BN_CLICKED, BN_DOUBLECLICKED},
                  1},
        MouseCase{"CheckBoxClick", BS_AUTOCHECKBOX, {Act::Press, Act::Release}, {BN_CLICKED}, 1},
        MouseCase{"CheckBoxDoubleClickTurnsTwice",
                  BS_AUTOCHECKBOX,
                  {Act::DoubleClick},
                  {BN_CLICKED, BN_CLICKED},
                  0},
        MouseCase{
            "CheckBoxSpace", BS_AUTOCHECKBOX, {Act::SpaceDown, Act::SpaceUp}, {BN_CLICKED}, 1}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(ControlsTest, ButtonShowsPushedWhileTheMouseIsHeldOnIt) {
    HWND b = add("button", "Go", BS_PUSHBUTTON, 105, 20, 20, 80, 30);
    press(b, 10, 10);
    pump();
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    // The capture is what keeps mouse moves coming to the button once the pointer has left it,
    // which the next steps depend on.
    EXPECT_EQ(GetCapture(), b);
    // The button has no WS_TABSTOP, yet the press gives it the focus: that style matters for the
    // Tab key, not for the mouse.
    EXPECT_EQ(GetFocus(), b);
    // At x = 300 the pointer is beyond the 80-pixel width with the mouse button still down. The
    // button must come up now and go down again on the way back, without a new press.
    move(b, 300, 10);
    pump();
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    move(b, 10, 10);
    pump();
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
}

// No WS_GROUP mark anywhere: every auto radio button of the dialog is one group. A mark
// starts a new group.
TEST_F(ControlsTest, RadioButtonsOfOneGroupClearEachOther) {
    HWND cr = add("button", "CR", RADIO | BS_LEFTTEXT | WS_TABSTOP, 112, 20, 20, 80, 20);
    // This push button stands between the two radio buttons in creation order. It must neither end
    // their group nor stop one from clearing the other.
    add("button", "START", BS_PUSHBUTTON, 105, 20, 50, 64, 30);
    HWND lf = add("button", "LF", RADIO | BS_LEFTTEXT, 113, 20, 90, 80, 20);
    // In a control 80 wide with BS_LEFTTEXT the circle covers x = 68 to 79, so a click at 70 lands
    // on it.
    click(cr, 70, 10);
    pump();
    EXPECT_EQ(SendMessage(cr, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(lf, BM_GETCHECK, 0, 0), 0);
    click(lf, 70, 10);
    pump();
    EXPECT_EQ(SendMessage(cr, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(lf, BM_GETCHECK, 0, 0), 1);

    // WS_GROUP on A ends the group that CR and LF belong to and starts one that holds A and B. LF
    // was checked last and must stay checked through both clicks that follow.
    HWND a = add("button", "A", RADIO | WS_GROUP, 120, 200, 20, 80, 20);
    HWND b = add("button", "B", RADIO, 121, 200, 50, 80, 20);
    click(a, 5, 10);
    pump();
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(lf, BM_GETCHECK, 0, 0), 1) << "another group";
    click(b, 5, 10);
    pump();
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(lf, BM_GETCHECK, 0, 0), 1);
}

TEST_F(ControlsTest, ButtonStateMessages) {
    HWND r = add("button", "CR", RADIO, 112, 20, 20, 80, 20);
    HWND p = add("button", "Go", BS_PUSHBUTTON, 105, 20, 50, 80, 30);
    // Pins the number itself: 1024 is WM_USER, where the 16-bit button messages start, and not the
    // 0x00F0 that Win32 uses.
    EXPECT_EQ(BM_GETCHECK, 1024);
    EXPECT_EQ(SendMessage(r, BM_GETCHECK, 0, 0), 0);
    SendMessage(r, BM_SETCHECK, 1, 0);
    EXPECT_EQ(SendMessage(r, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(r, BM_GETSTATE, 0, 0) & BST_CHECKED, 1);
    // BM_SETSTATE changes the pushed look alone. It is no click, so the parent must not hear of it
    // in either direction.
    SendMessage(p, BM_SETSTATE, 1, 0);
    EXPECT_EQ(SendMessage(p, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    SendMessage(p, BM_SETSTATE, 0, 0);
    EXPECT_EQ(SendMessage(p, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    SetFocus(p);
    EXPECT_EQ(SendMessage(p, BM_GETSTATE, 0, 0) & BST_FOCUS, BST_FOCUS);
    EXPECT_TRUE(s_commands.empty()) << "state messages notify nobody";

    // The dialog keyboard code asks this to learn what kind of control it faces. A push button
    // must say whether it is the default one, since Enter depends on that. The cast gives both
    // sides of the comparison the same type.
    EXPECT_EQ(SendMessage(p, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON));
    HWND d = add("button", "Def", BS_DEFPUSHBUTTON, 106, 120, 50, 80, 30);
    EXPECT_EQ(SendMessage(d, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_BUTTON | DLGC_DEFPUSHBUTTON));
    EXPECT_EQ(SendMessage(r, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_BUTTON | DLGC_RADIOBUTTON));
}

// The group box lets clicks through to the radio buttons it frames, and paints nothing inside.
TEST_F(ControlsTest, GroupBoxIsTransparent) {
    s_brush = CreateSolidBrush(RGB(250, 1, 200));
    // One bit for each CTLCOLOR_ type, at the position given by the constant. The dialog, button
    // and static bits are all set, so the brush colour is expected whichever of these types is
    // asked for.
    s_colour_types = (1u << CTLCOLOR_DLG) | (1u << CTLCOLOR_BTN) | (1u << CTLCOLOR_STATIC);
    // The frame covers 250 to 350 by 90 to 170 in the dialog, so the radio button made next, at
    // 260 to 340 by 110 to 130, lies wholly within it.
    HWND group = add("button", "End with:", BS_GROUPBOX | WS_CLIPCHILDREN, 111, 250, 90, 100, 80);
    HWND cr = add("button", "CR", RADIO | BS_LEFTTEXT, 112, 260, 110, 80, 20);
    InvalidateRect(m_dialog, nullptr, TRUE);
    pump();
    // In the dialog this is 255, 130: inside the frame but left of the radio button, which starts
    // at 260. What shows there must be the dialog's background.
    POINT inside{5, 40};
    ClientToScreen(group, &inside);
    POINT cr_screen{70, 10};
    ClientToScreen(cr, &cr_screen);
    // The point is 330, 120 in the dialog and belongs to both rectangles. The hit test has to pass
    // over the group box, or the click below would never reach the radio button.
    EXPECT_EQ(WindowFromPoint(cr_screen), cr);
    click(cr, 70, 10);
    pump();
    EXPECT_EQ(SendMessage(cr, BM_GETCHECK, 0, 0), 1);
    gdi::Surface s = screen();
    EXPECT_EQ(s.at(inside.x, inside.y) & 0xFFFFFF, pixel_of(RGB(250, 1, 200)));
    // Reported as static, so that the dialog's keyboard handling does not treat the frame as a
    // button although its class is one.
    EXPECT_EQ(SendMessage(group, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_STATIC));
}

TEST_F(ControlsTest, RadioDotAndColours) {
    s_brush = CreateSolidBrush(RGB(250, 1, 200));
    s_colour_types = (1u << CTLCOLOR_BTN);
    HWND right = add("button", "CR", RADIO | BS_LEFTTEXT, 112, 20, 20, 80, 20);
    // WS_GROUP here and on the check box keeps the three controls in groups of their own, so
    // checking one has no bearing on the others.
    HWND left = add("button", "LF", RADIO | WS_GROUP, 113, 20, 60, 80, 20);
    HWND box = add("button", "Box", BS_AUTOCHECKBOX | WS_GROUP, 114, 20, 100, 80, 20);
    SendMessage(right, BM_SETCHECK, 1, 0);
    SendMessage(box, BM_SETCHECK, 1, 0);
    pump();
    gdi::Surface s = screen();
    // Turns a client point of a control into a screen point and drops the top byte, which is no
    // part of the colour.
    auto at = [&](HWND h, int x, int y) {
        POINT p{x, y};
        ClientToScreen(h, &p);
        return s.at(p.x, p.y) & 0xFFFFFF;
    };
    // The circle stands at the right edge for BS_LEFTTEXT, at the left edge otherwise; 12 x 12,
    // vertically centred in the 20-pixel control.
    EXPECT_EQ(at(right, 80 - 6, 10), 0x000000u) << "dot of the checked button";
    // 80 - 12 = 68 is the leftmost column of the circle. Its rows are 4 to 15, since (20 - 12) / 2
    // = 4, so row 10 crosses it near the middle.
    EXPECT_EQ(at(right, 80 - 12, 10), 0x000000u) << "outline";
    EXPECT_EQ(at(left, 6, 10), 0xFFFFFFu) << "no dot when unchecked";
    EXPECT_EQ(at(left, 0, 10), 0x000000u) << "outline";
    // Row 1 is above the circle, which starts at row 4, and above the label's letters, so only the
    // background can show.
    EXPECT_EQ(at(right, 40, 1), pixel_of(RGB(250, 1, 200))) << "background from WM_CTLCOLOR";
    // A check box is a square with a cross when checked.
    EXPECT_EQ(at(box, 0, 4), 0x000000u) << "square's corner";
    // The square starts at row 4, so this is two pixels in and two down from its corner, on the
    // falling diagonal.
    EXPECT_EQ(at(box, 2, 4 + 2), 0x000000u) << "cross";
    // On the same row, but between the two diagonals, where the white face has to show.
    EXPECT_EQ(at(box, 5, 4 + 2), 0xFFFFFFu) << "inside";
}

TEST_F(ControlsTest, PushButtonLook) {
    s_brush = CreateSolidBrush(RGB(250, 1, 200));
    s_colour_types = (1u << CTLCOLOR_BTN);
    HWND plain = add("button", "START", BS_PUSHBUTTON, 105, 20, 20, 64, 30);
    HWND def = add("button", "STOP", BS_DEFPUSHBUTTON, 106, 120, 20, 64, 30);
    pump();
    gdi::Surface s = screen();
    auto at = [&](HWND h, int x, int y) {
        POINT p{x, y};
        ClientToScreen(h, &p);
        return s.at(p.x, p.y) & 0xFFFFFF;
    };
    // The corner pixel is left out of the outline and must show the parent's brush, not the
    // button's face.
    EXPECT_EQ(at(plain, 0, 0), pixel_of(RGB(250, 1, 200))) << "rounded corner";
    EXPECT_EQ(at(plain, 10, 0), 0x000000u) << "outline";
    EXPECT_EQ(at(plain, 10, 1), 0xFFFFFFu) << "raised face, lit edge";
    EXPECT_EQ(at(plain, 5, 10), 0xC0C0C0u) << "face";
    // The button is 30 high, with rows 0 to 29, so row 28 is the one just inside the bottom edge.
    EXPECT_EQ(at(plain, 10, 28), 0x808080u) << "shadow";
    // The same point is white on the plain button above. Black here means that the outline is at
    // least two pixels thick.
    EXPECT_EQ(at(def, 10, 1), 0x000000u) << "thick outline of the default button";
}

TEST_F(ControlsTest, MnemonicIsUnderlined) {
    // The two buttons have the same size, style and letters, so whatever differs between their
    // pictures comes from the mark.
    HWND marked = add("button", "&Go", BS_PUSHBUTTON, 105, 20, 20, 64, 30);
    HWND plain = add("button", "Go", BS_PUSHBUTTON, 106, 120, 20, 64, 30);
    pump();
    // The mark stays in the window's text; only the drawing turns it into an underline.
    EXPECT_EQ(text_of(marked), "&Go");
    gdi::Surface s = screen();
    int differing = 0;
    RECT a, b;
    GetWindowRect(marked, &a);
    GetWindowRect(plain, &b);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 64; ++x)
            if (s.at(a.left + x, a.top + y) != s.at(b.left + x, b.top + y)) ++differing;
    // Only the underline under the G differs: a short run of pixels.
    EXPECT_GT(differing, 3);
    // The upper limit catches an ampersand drawn as a character or a label that has shifted, as
    // either would change many more pixels than a line under one letter.
    EXPECT_LT(differing, 20);
}

// The pixels of a control's outer rectangle on the screen.
std::vector<std::uint32_t> pixels_of(const gdi::Surface& s, HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    std::vector<std::uint32_t> out;
    // Right and bottom are exclusive. The fixed order, row by row, lets two pictures of an unmoved
    // control be compared as plain vectors.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(s.at(x, y) & 0xFFFFFF);
    return out;
}

// The focus mark of a label at the left edge (BS_LEFTTEXT) is kept inside the client area:
// every side of the dotted frame shows dots, the left one too.
TEST_F(ControlsTest, FocusMarkOfALeftTextRadioShowsAllFourSides) {
    s_brush = CreateSolidBrush(RGB(250, 1, 200));
    s_colour_types = 1u << CTLCOLOR_BTN;
    HWND cr = add("button", "CR", RADIO | BS_LEFTTEXT | WS_TABSTOP, 112, 20, 20, 80, 20);
    pump();
    const gdi::Surface before = screen();
    SetFocus(cr);
    pump();
    const gdi::Surface after = screen();
    RECT r;
    GetWindowRect(cr, &r);
    // The mark is what the focus changed; its bounding box gives the four sides.
    RECT mark{r.right, r.bottom, r.left - 1, r.top - 1};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (before.at(x, y) != after.at(x, y)) {
                // The box starts inverted, with its left at r.right and its right at r.left - 1,
                // so the first changed pixel sets all four sides. Right and bottom are inclusive
                // here, unlike in an ordinary RECT.
                mark = RECT{std::min(mark.left, x), std::min(mark.top, y), std::max(mark.right, x),
                            std::max(mark.bottom, y)};
            }
    // With no changed pixel the box is still inverted, and the side checks below would have
    // nothing to measure.
    ASSERT_LE(mark.left, mark.right) << "no focus mark";
    // Counts the black pixels among n + 1 points from x0, y0 on, moving by dx, dy each time. The
    // loop includes n because w and h are distances between inclusive edges: edges at 10 and 29
    // give w = 19 and 20 points.
    auto dots = [&](int x0, int y0, int dx, int dy, int n) {
        int count = 0;
        for (int i = 0; i <= n; ++i)
            if ((after.at(x0 + i * dx, y0 + i * dy) & 0xFFFFFF) == 0x000000u) ++count;
        return count;
    };
    const int w = mark.right - mark.left;
    const int h = mark.bottom - mark.top;
    // A dotted line has gaps, so no exact count is asked for; three dots are enough to tell a side
    // from a stray corner pixel.
    EXPECT_GE(dots(mark.left, mark.top, 1, 0, w), 3) << "top side";
    EXPECT_GE(dots(mark.left, mark.bottom, 1, 0, w), 3) << "bottom side";
    EXPECT_GE(dots(mark.left, mark.top, 0, 1, h), 3) << "left side";
    EXPECT_GE(dots(mark.right, mark.top, 0, 1, h), 3) << "right side";
}

// A control that loses the focus to a window whose loop takes only its own messages (the
// alert box takes it for "Abort!") shows itself without the focus at once, with no paint
// message taken.
struct FocusLossCase {
    const char* name;
    const char* cls;
    const char* text;
    DWORD style;
    int w;
    int h;
};
void PrintTo(const FocusLossCase& c, std::ostream* os) { *os << c.name; }

class FocusLoss : public ControlsTest, public ::testing::WithParamInterface<FocusLossCase> {};

TEST_P(FocusLoss, RemovesTheFocusMarkAtOnce) {
    const FocusLossCase& c = GetParam();
    s_brush = CreateSolidBrush(RGB(250, 1, 200));
    s_colour_types = (1u << CTLCOLOR_DLG) | (1u << CTLCOLOR_BTN);
    HWND control = add(c.cls, c.text, c.style | WS_TABSTOP, 100, 20, 20, c.w, c.h);
    pump();
    const std::vector<std::uint32_t> unfocused = pixels_of(screen(), control);
    SetFocus(control);
    // The edit field has its selection as the visible sign of focus, so all of its text is
    // selected. The start is in the low word of lParam and the end in the high word; 32767 is far
    // past the end of the text.
    if (std::string(c.cls) == "edit") SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 32767));
    pump();
    // Without this a control that never shows its focus would pass the final comparison.
    ASSERT_NE(pixels_of(screen(), control), unfocused) << "no focus mark to remove";

    // The box must not lie over the control: the pixels are read from the screen, and a covered
    // control would look changed for the wrong reason.
    HWND box = CreateWindow("ControlsTestDialog", "", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, 170, 194,
                            300, 92, 0, 0, 0, nullptr);
    HWND abort = CreateWindow("button", "Abort!", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 114, 40,
                              64, 24, box, static_cast<HMENU>(1), 0, nullptr);
    SetFocus(abort);
    // There is deliberately no pump() after SetFocus. With one, a later paint message could remove
    // the mark and hide a control that fails to do so during the focus change itself.
    EXPECT_EQ(pixels_of(screen(), control), unfocused);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FocusLoss,
    ::testing::Values(FocusLossCase{"LeftTextRadio", "button", "CR", RADIO | BS_LEFTTEXT, 80, 20},
                      FocusLossCase{"PushButton", "button", "START", BS_PUSHBUTTON, 64, 30},
                      FocusLossCase{"EditSelection", "edit", "notes.txt", WS_BORDER, 330, 30}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace ctltest
