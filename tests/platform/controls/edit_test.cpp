// The "edit" control: typing and editing keys, the mouse, the fit rule, notifications, text
// access and its colours.

#include "fixture.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"

namespace ctltest {
namespace {

constexpr int EDIT_ID = 100;

// EM_GETSEL reports sel_begin and sel_end as character offsets; equal values stand for a caret
// with nothing selected. They are checked along with the text because a key can leave the text
// right and the caret wrong.
struct EditCase {
    const char* name;
    const char* initial;
    bool select_all;  // as tabbing into the field does
    const char* script;
    const char* text;
    WORD sel_begin;
    WORD sel_end;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditKeys : public ControlsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditKeys, EditsAtTheCaret) {
    const EditCase& c = GetParam();
    HWND edit = add("edit", c.initial, WS_BORDER | WS_TABSTOP, EDIT_ID, 10, 10, 330, 30);
    SetFocus(edit);
    // The range is packed into lParam, start in the low word and end in the high word. 32767 lies
    // past the end of these texts, so it selects everything; the other form puts the caret at
    // offset 0, which is why the cases that work at the end begin with {End}.
    SendMessage(edit, EM_SETSEL, 0, c.select_all ? MAKELPARAM(0, 32767) : MAKELPARAM(0, 0));
    keys(c.script);
    pump();
    EXPECT_EQ(text_of(edit), c.text);
    const DWORD sel = static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(sel), c.sel_begin);
    EXPECT_EQ(HIWORD(sel), c.sel_end);
}

// The word keys traced on "ab cd  ef", where the words start at 0, 3 and 7 and the text ends at 9:
// Ctrl+Left goes from 9 to 7, and again over the two spaces to 3; Ctrl+Right goes from 0 to 3 to
// 7. Each X then leaves the caret one further, at 8 or 4. With hello selected, Left and Right
// don't step from the caret but drop the selection at its start or its end, so X lands at 0 or 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditKeys,
    ::testing::Values(
        EditCase{"TypeIntoEmpty", "", false, "abc", "abc", 3, 3},
        EditCase{"TypeAtStart", "xyz", false, "ab", "abxyz", 2, 2},
        EditCase{"Backspace", "", false, "abc{Back}", "ab", 2, 2},
        EditCase{"BackspaceAtStartKeepsText", "ab", false, "{Back}", "ab", 0, 0},
        EditCase{"LeftThenInsert", "", false, "abc{Left}{Left}X", "aXbc", 2, 2},
        EditCase{"RightStopsAtEnd", "ab", false, "{Right}{Right}{Right}c", "abc", 3, 3},
        EditCase{"HomeAndEnd", "abc", false, "{End}Y{Home}X", "XabcY", 1, 1},
        EditCase{"DeleteAfterCaret", "abc", false, "{Del}", "bc", 0, 0},
        EditCase{"DeleteAtEndKeepsText", "abc", false, "{End}{Del}", "abc", 3, 3},
        EditCase{"TypingReplacesSelection", "hello", true, "x", "x", 1, 1},
        EditCase{"BackspaceDeletesSelection", "hello", true, "{Back}", "", 0, 0},
        EditCase{"DeleteDeletesSelection", "hello", true, "{Del}", "", 0, 0},
        EditCase{"ShiftLeftSelects", "abc", false, "{End}{+Left}{+Left}", "abc", 1, 3},
        EditCase{"ShiftSelectionReplaced", "abc", false, "{End}{+Left}{+Left}Z", "aZ", 2, 2},
        EditCase{"ShiftHomeSelectsToStart", "abc", false, "{End}{Left}{+Home}", "abc", 0, 2},
        EditCase{"LeftCollapsesSelection", "hello", true, "{Left}X", "Xhello", 1, 1},
        EditCase{"RightCollapsesSelection", "hello", true, "{Right}X", "helloX", 6, 6},
        EditCase{"ControlCharactersIgnored", "", false, "a{Esc}b", "ab", 2, 2},
        EditCase{"CtrlLeftGoesToTheWordStart", "ab cd  ef", false, "{End}{^Left}X", "ab cd  Xef", 8,
                 8},
        EditCase{"CtrlLeftSkipsSpacesFirst", "ab cd  ef", false, "{End}{^Left}{^Left}X",
                 "ab Xcd  ef", 4, 4},
        EditCase{"CtrlRightGoesToTheNextWord", "ab cd  ef", false, "{^Right}{^Right}X",
                 "ab cd  Xef", 8, 8},
        EditCase{"CtrlRightStopsAtTheEnd", "ab", false, "{^Right}{^Right}X", "abX", 3, 3}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// Cut, copy and paste with both sets of keys, from and into the clipboard.
struct ClipboardCase {
    const char* name;
    const char* initial;
    bool select_all;
    const char* clipboard;  // before the keys
    const char* script;     // {^C}: Ctrl+C, {+Ins}: Shift+Insert
    const char* text;
    const char* clipboard_after;
};
void PrintTo(const ClipboardCase& c, std::ostream* os) { *os << c.name; }

class EditClipboard : public ControlsTest, public ::testing::WithParamInterface<ClipboardCase> {};

TEST_P(EditClipboard, CutsCopiesAndPastes) {
    const ClipboardCase& c = GetParam();
    HWND edit = add("edit", c.initial, WS_BORDER | ES_AUTOHSCROLL, EDIT_ID, 10, 10, 330, 30);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, c.select_all ? MAKELPARAM(0, 32767) : MAKELPARAM(0, 0));
    host::set_clipboard_text(c.clipboard);
    keys(c.script);
    pump();
    EXPECT_EQ(text_of(edit), c.text);
    EXPECT_EQ(host::clipboard_text(), c.clipboard_after);
}

// In ShiftDelCutsTheSelection two Shift+Left from the end select offsets 1 to 3, so bc is cut and
// a remains. CopiedTextPastesBack needs the second {End} to drop the selection; otherwise the
// paste would replace abc with itself. On Windows Ctrl+Break produces the same character code as
// Ctrl+C, so a field that went by the character alone would copy. The literal with the control
// character is split because c is a hex digit, and \x01c would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditClipboard,
    ::testing::Values(
        ClipboardCase{"CtrlCCopiesTheSelection", "hello", true, "old", "{^C}", "hello", "hello"},
        ClipboardCase{"CtrlInsCopies", "hello", true, "", "{^Ins}", "hello", "hello"},
        ClipboardCase{"NoSelectionKeepsTheClipboard", "hello", false, "old", "{^C}{^X}", "hello",
                      "old"},
        ClipboardCase{"CtrlXCuts", "hello", true, "", "{^X}", "", "hello"},
        ClipboardCase{"CtrlBreakDoesNotCopy", "hello", true, "old", "{^Break}", "hello", "old"},
        ClipboardCase{"ShiftDelCutsTheSelection", "abc", false, "", "{End}{+Left}{+Left}{+Del}",
                      "a", "bc"},
        ClipboardCase{"CtrlVPastesAtTheCaret", "ac", false, "b", "{End}{Left}{^V}", "abc", "b"},
        ClipboardCase{"ShiftInsReplacesTheSelection", "hello", true, "/tmp/in.txt", "{+Ins}",
                      "/tmp/in.txt", "/tmp/in.txt"},
        ClipboardCase{"PasteTakesTheFirstLine", "", false, "one\r\ntwo", "{^V}", "one",
                      "one\r\ntwo"},
        ClipboardCase{"PasteDropsControlCharacters", "", false,
                      "a\tb\x01"
                      "c",
                      "{^V}", "abc",
                      "a\tb\x01"
                      "c"},
        ClipboardCase{"EmptyClipboardPastesNothing", "abc", true, "", "{^V}", "abc", ""},
        ClipboardCase{"CopiedTextPastesBack", "abc", false, "", "{End}{+Home}{^C}{End}{^V}",
                      "abcabc", "abc"}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// A paste takes as much as the field can hold, and reports that it was cut.
TEST_F(ControlsTest, EditPasteStopsWhereTheFieldIsFull) {
    HWND limited = add("edit", "", WS_BORDER | ES_AUTOHSCROLL, EDIT_ID, 10, 10, 330, 30);
    // This field is bounded by a character count and not by its width, while narrow has no
    // ES_AUTOHSCROLL and is bounded by the pixels its text needs.
    SendMessage(limited, EM_LIMITTEXT, 5, 0);
    HWND narrow = add("edit", "", WS_BORDER, EDIT_ID + 1, 10, 50, 60, 30);
    host::set_clipboard_text(std::string(40, 'W'));
    for (HWND edit : {limited, narrow}) {
        SetFocus(edit);
        SendMessage(edit, WM_PASTE, 0, 0);
        pump();
    }
    EXPECT_EQ(text_of(limited), "WWWWW");
    const std::string taken = text_of(narrow);
    ASSERT_FALSE(taken.empty());
    ASSERT_LT(taken.size(), 40u);
    // Exactly what typing would have taken.
    SetWindowText(narrow, "");
    SetFocus(narrow);
    type(std::string(40, 'W'));
    pump();
    EXPECT_EQ(text_of(narrow), taken);
    int maxtext = 0;
    for (const Command& c : s_commands)
        if (c.code == EN_MAXTEXT) ++maxtext;
    // Each of the two pastes reports once however much it drops, while typing reports once per
    // refused character. If 6 characters fit, that makes 2 + 34 = 36. The earlier check that taken
    // is shorter than 40 keeps the unsigned subtraction from wrapping.
    EXPECT_EQ(maxtext, 2 + int(40 - taken.size()));
}

TEST_F(ControlsTest, EditAsksForCharactersAndArrows) {
    HWND edit = add("edit", "", WS_BORDER, EDIT_ID, 10, 10, 100, 30);
    // The comparison is exact, so the field must not claim Tab or all keys. Tab, Enter and Escape
    // therefore stay with the dialog, while characters and arrows reach the field.
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0),
              LRESULT(DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL));
}

// Without ES_AUTOHSCROLL the field takes only what fits; each refused character is reported.
TEST_F(ControlsTest, EditWithoutAutoScrollTakesOnlyWhatFits) {
    HWND narrow = add("edit", "", WS_BORDER, EDIT_ID, 10, 10, 60, 30);
    HWND wide = add("edit", "", WS_BORDER | ES_AUTOHSCROLL, EDIT_ID + 1, 10, 50, 60, 30);
    SetFocus(narrow);
    type(std::string(40, 'W'));
    pump();
    const std::string taken = text_of(narrow);
    ASSERT_FALSE(taken.empty());
    ASSERT_LT(taken.size(), 40u);

    RECT rc;
    GetClientRect(narrow, &rc);
    HDC dc = GetDC(narrow);
    user::select_control_font(dc, 0);
    // The two bounds meet at client width minus 4: with a client 58 wide, the taken text is at
    // most 54 wide and one more W brings it to at least 54. A text of exactly that width may
    // therefore be taken or refused without failing here.
    EXPECT_LE(user::text_width(dc, taken), rc.right - 4);
    EXPECT_GT(user::text_width(dc, taken + "W"), rc.right - 5);
    ReleaseDC(narrow, dc);

    int maxtext = 0;
    for (const Command& c : s_commands)
        if (c.id == EDIT_ID && c.control == narrow && c.code == EN_MAXTEXT) ++maxtext;
    EXPECT_EQ(maxtext, int(40 - taken.size()));

    SetFocus(wide);
    type(std::string(40, 'W'));
    pump();
    EXPECT_EQ(text_of(wide), std::string(40, 'W'));

    // Asked beforehand, a field says the same as typing shows: the page renames a file by it.
    EXPECT_TRUE(user::edit_would_hold(narrow, taken));
    // The field already holds taken at this point and still accepts it, so the question is about
    // the whole new text and not about adding to what is there.
    EXPECT_FALSE(user::edit_would_hold(narrow, taken + "W"));
    EXPECT_TRUE(user::edit_would_hold(wide, std::string(200, 'W')));
    HWND label = add("static", "Label", 0, EDIT_ID + 2, 10, 90, 60, 20);
    EXPECT_FALSE(user::edit_would_hold(label, "x"));
}

TEST_F(ControlsTest, EditReportsFocusAndChangesToItsParent) {
    HWND a = add("edit", "", WS_BORDER, 100, 10, 10, 100, 30);
    HWND b = add("edit", "", WS_BORDER, 101, 10, 50, 100, 30);
    SetFocus(a);
    type("x");
    pump();
    SetFocus(b);
    // No pump follows SetFocus(b), so the focus notifications have to reach the parent before
    // SetFocus returns, with a's loss ahead of b's gain.
    const std::vector<Command> expected = {
        {100, a, EN_SETFOCUS},  {100, a, EN_UPDATE},   {100, a, EN_CHANGE},
        {100, a, EN_KILLFOCUS}, {101, b, EN_SETFOCUS},
    };
    EXPECT_EQ(s_commands, expected);
}

TEST_F(ControlsTest, EditClickPlacesTheCaret) {
    HWND edit = add("edit", "abcdef", WS_BORDER, EDIT_ID, 10, 10, 200, 30);
    HDC dc = GetDC(edit);
    user::select_control_font(dc, 0);
    // The text starts 2 pixels inside the client area, so the point is that margin plus the width
    // of the text before it. X then goes in at offset 3, between c and d.
    const int x = 2 + user::text_width(dc, "abc") + 1;  // just right of the boundary after "c"
    ReleaseDC(edit, dc);
    click(edit, x, 15);
    pump();
    EXPECT_EQ(GetFocus(), edit);
    type("X");
    pump();
    EXPECT_EQ(text_of(edit), "abcXdef");
}

// GetWindowText copies at most count - 1 characters and a NUL, and never writes past them.
// A double click selects the word under it (or the spaces), so that typing replaces it.
TEST_F(ControlsTest, EditDoubleClickSelectsAWord) {
    HWND edit = add("edit", "/tmp/in.txt old.txt", WS_BORDER, EDIT_ID, 10, 10, 300, 30);
    HDC dc = GetDC(edit);
    user::select_control_font(dc, 0);
    // Points into old.txt, which starts at offset 12, after the 11 characters of /tmp/in.txt and a
    // space, and ends at 19. The dot does not split the word.
    const int in_second = 2 + user::text_width(dc, "/tmp/in.txt ol");
    const int at_end = 2 + user::text_width(dc, "/tmp/in.txt old.txt") + 20;
    ReleaseDC(edit, dc);
    double_click(edit, in_second, 15);
    pump();
    DWORD sel = static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(sel), 12);
    EXPECT_EQ(HIWORD(sel), 19);
    type("new.txt");
    pump();
    EXPECT_EQ(text_of(edit), "/tmp/in.txt new.txt");
    // Past the end of the text: the last word.
    double_click(edit, at_end, 15);
    pump();
    sel = static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(sel), 12);
    EXPECT_EQ(HIWORD(sel), 19);
}

// The second press of a double click can land in a field that lost the focus after the first:
// the field takes the focus back, and the typing goes where the selection shows.
TEST_F(ControlsTest, EditDoubleClickTakesTheFocus) {
    HWND a = add("edit", "abc def", WS_BORDER, EDIT_ID, 10, 10, 300, 30);
    HWND b = add("edit", "", WS_BORDER, EDIT_ID + 1, 10, 50, 300, 30);
    HDC dc = GetDC(a);
    user::select_control_font(dc, 0);
    const int x = 2 + user::text_width(dc, "abc d");
    ReleaseDC(a, dc);
    click(a, x, 15);
    pump();
    SetFocus(b);
    // Same point and only a few events after the first click, so this press counts as the second
    // of a double click although the focus has moved in between. The word def, offsets 4 to 7,
    // gets selected and X replaces it; an ordinary click would only place the caret after the d
    // and give abc dXef.
    press(a, x, 15);
    release(a, x, 15);
    pump();
    EXPECT_EQ(GetFocus(), a);
    type("X");
    pump();
    EXPECT_EQ(text_of(a), "abc X");
    EXPECT_EQ(text_of(b), "");
}

TEST_F(ControlsTest, EditTextCopiesStopAtTheBuffer) {
    HWND edit = add("edit", "abcdef", WS_BORDER, EDIT_ID, 10, 10, 200, 30);
    char buffer[8];
    // The filler shows which bytes a call touched. With a count of 4, three characters and the NUL
    // fill indices 0 to 3 and index 4 must still be #. With a count of 0 there is no room even for
    // the NUL, so index 0 must keep its filler.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(GetWindowText(edit, buffer, 4), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#');
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(GetWindowText(edit, buffer, 0), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(GetWindowTextLength(edit), 6);
    SetWindowText(edit, "");
    EXPECT_EQ(GetWindowText(edit, buffer, 8), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ControlsTest, EditIsWhiteWithABlackBorderAndTakesItsColoursFromTheParent) {
    HWND plain = add("edit", "", WS_BORDER, 100, 10, 10, 100, 30);
    HWND coloured = add("edit", "", WS_BORDER, 101, 10, 60, 100, 30);
    pump();
    RECT outer;
    GetWindowRect(plain, &outer);
    gdi::Surface s = screen();
    EXPECT_EQ(s.at(outer.left, outer.top + 10) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(s.at(outer.right - 1, outer.top + 10) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(s.at(outer.left + 50, outer.bottom - 1) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(s.at(outer.left + 50, outer.top + 15) & 0xFFFFFF, 0xFFFFFFu);

    s_brush = CreateSolidBrush(RGB(255, 255, 0));
    // The dialog answers WM_CTLCOLOR with s_brush for the types whose bit is set, here edit fields
    // alone. The field was already painted white, so it has to be invalidated to ask again.
    // RGB(255, 255, 0) is 0x00FFFF as a COLORREF, red in the low byte, while the surface keeps red
    // above green and blue, hence 0xFFFF00.
    s_colour_types = 1u << CTLCOLOR_EDIT;
    InvalidateRect(coloured, nullptr, TRUE);
    UpdateWindow(coloured);
    EXPECT_EQ(screen_pixel(coloured, 50, 15), 0xFFFF00u);
}

// The selection shows in the highlight colour only while the field has the focus; an
// auto-scrolling field keeps the caret's end of the text in view.
TEST_F(ControlsTest, EditShowsItsSelectionAndScrollsToTheCaret) {
    HWND edit = add("edit", "selected", WS_BORDER | WS_TABSTOP, 100, 10, 10, 200, 30);
    HWND other = add("edit", "", WS_BORDER | ES_AUTOHSCROLL, 101, 10, 60, 60, 30);
    const std::uint32_t highlight = pixel_of(GetSysColor(COLOR_HIGHLIGHT));
    auto highlighted = [&](HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        gdi::Surface s = screen();
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if ((s.at(x, y) & 0xFFFFFF) == highlight) ++n;
        return n;
    };
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 32767));
    pump();
    EXPECT_GT(highlighted(edit), 100);
    SetFocus(other);
    pump();
    EXPECT_EQ(highlighted(edit), 0);

    // Typed past its width, the field shows the end; Home brings the start back into view.
    type("abcdefghijklmnopqrstuvwxyz");
    pump();
    EXPECT_EQ(text_of(other), "abcdefghijklmnopqrstuvwxyz");
    // Takes a strip 18 pixels wide near the left edge, inside the top and bottom border. It starts
    // 6 pixels in because the caret stands at the left after Home and would make the strips differ
    // even without scrolling.
    auto left_band = [&] {
        RECT r;
        GetWindowRect(other, &r);
        gdi::Surface s = screen();
        std::vector<std::uint32_t> band;
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 6; x < r.left + 24; ++x)
                band.push_back(s.at(x, y));  // not the caret
        return band;
    };
    const auto at_end = left_band();
    keys("{Home}");
    pump();
    const auto at_start = left_band();
    EXPECT_NE(at_end, at_start) << "the field did not scroll";
    keys("{End}");
    pump();
    EXPECT_EQ(left_band(), at_end);
}

// A single-line field draws its line from the top, just under the border, whatever its
// height; the caret stands on that line.
class EditLine : public ControlsTest, public ::testing::WithParamInterface<int> {};

TEST_P(EditLine, StandsAtTheTopOfTheField) {
    const int height = GetParam();
    HWND edit = add("edit", "HH", WS_BORDER | WS_TABSTOP, 100, 10, 10, 120, height);
    SetFocus(edit);
    pump();
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.y, 2);
    gdi::Surface s = screen();
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    int ink_top = -1;
    // Scans the rows of the client area downwards, the height less the two border lines, and stops
    // at the first with black ink. If none is found, ink_top stays -1 and fails the first check
    // below.
    for (int y = 0; y < height - 2 && ink_top < 0; ++y)
        for (int x = 0; x < 10; ++x)  // the first H, left of the caret
            if ((s.at(origin.x + x, origin.y + y) & 0xFFFFFF) == 0x000000u) ink_top = y;
    EXPECT_GE(ink_top, caret.y) << "the text starts below its line's top";
    EXPECT_LT(ink_top, caret.y + 6) << "capitals stand near the line's top, not centred";
}

INSTANTIATE_TEST_SUITE_P(Heights, EditLine, ::testing::Values(25, 30, 40),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace ctltest
