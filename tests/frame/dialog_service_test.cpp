// Numbered dialogs on the real platform stand-in: the controls they get, the lookups by id,
// the fill colour that belongs to the number, and the errors of the service.

#include "frame/dialogs/dialog_service.h"

#include "frame/events/event_loop.h"
#include "frame/windows/graphics_window.h"
#include "support/case_name.h"
#include "support/frame_fixture.h"

namespace zepra {
namespace {

using namespace platform;
using testing::FrameTest;

// Drives numbered dialogs through the program's own calls and checks the result from the
// platform's side, by window handle, window tree or pixel. The helpers look the dialog up in the
// task's table at each call, because closing a number sets its window to 0 and opening it again
// fills the entry anew. The tests share FrameTest's task and its record of error texts, which has
// to stay empty where a call is ignored without an error.
class DialogServiceTest : public FrameTest {
protected:
    HWND dialog_window(int n) { return task.dialog.dialogs[std::size_t(n)].window; }
    void open_dialog(int n, const std::string& caption = "D") {
        DIALOG(task, n, 100, 100, 300, 200, caption, WS_VISIBLE);
    }
    // Calls peek_event until it returns false, so that painting asked for by a fill or an
    // uncovered window is done before a pixel is read.
    void pump() {
        while (peek_event(task)) {}
    }
    // x and y count from the corner of the client area, since GetDC gives a context for that area
    // and not for the frame.
    COLORREF client_pixel(HWND hwnd, int x, int y) {
        const HDC dc = GetDC(hwnd);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        return c;
    }
};

TEST_F(DialogServiceTest, DlgitemFindsTheFirstControlWithTheId) {
    open_dialog(0);
    CONTROL(task, "first", 111, "static", 0, 10, 10, 50, 16);
    CONTROL(task, "edit", 100, "edit", WS_TABSTOP, 10, 30, 50, 20);
    // The same id as the first control, created later and with another control between them: the
    // lookup has to stop at "first".
    CONTROL(task, "second", 111, "static", 0, 10, 60, 50, 16);
    const HWND found = DLGITEM(task, 0, 111);
    // ASSERT and not EXPECT, because the text read next needs a real window.
    ASSERT_NE(found, 0);
    char text[32] = {};
    GetWindowText(found, text, sizeof text);
    EXPECT_STREQ(text, "first");
    EXPECT_EQ(DLGITEM(task, 0, 999), 0);
    EXPECT_EQ(DLGITEM(task, 5, 111), 0) << "no dialog open under 5: 0 and no error";
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(DialogServiceTest, ControlsAreVisibleChildrenInCreationOrderWithTheDialogFont) {
    open_dialog(0);
    CONTROL(task, "a", 1, "button", BS_PUSHBUTTON, 10, 10, 60, 20);
    CONTROL(task, "b", 2, "edit", WS_TABSTOP, 10, 40, 60, 20);
    const auto tree = testing::top_windows();
    const auto* d = testing::find_window(tree, dialog_window(0));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->children.size(), 2u);
    EXPECT_EQ(d->children[0].id, 1);
    EXPECT_EQ(d->children[1].id, 2);
    // CONTROL was given only BS_PUSHBUTTON here, so both bits were added by the service.
    EXPECT_EQ(d->children[0].style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(d->children[1].style & (WS_CHILD | WS_VISIBLE | WS_TABSTOP),
              WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    EXPECT_EQ(SendMessage(DLGITEM(task, 0, 2), WM_GETFONT, 0, 0), GetStockObject(SYSTEM_FONT));
}

TEST_F(DialogServiceTest, TextsReachThePlatformCutAt240Characters) {
    const std::string long_text(300, 'x');
    open_dialog(0, long_text);
    CONTROL(task, long_text, 7, "static", 0, 0, 0, 100, 16);
    const auto tree = testing::top_windows();
    const auto* d = testing::find_window(tree, dialog_window(0));
    ASSERT_NE(d, nullptr);
    // 300 characters went in. The caption and the control's text take different calls, so the cut
    // is checked for both.
    EXPECT_EQ(d->text, std::string(240, 'x'));
    ASSERT_EQ(d->children.size(), 1u);
    EXPECT_EQ(d->children[0].text, std::string(240, 'x'));
}

TEST_F(DialogServiceTest, ShowdialogFocusesTheFirstTabStop) {
    // Style 0 leaves out WS_VISIBLE, so the dialog stays hidden until SHOWDIALOG.
    DIALOG(task, 2, 10, 10, 300, 200, "D", 0);
    CONTROL(task, "label", 1, "static", 0, 10, 10, 60, 16);
    CONTROL(task, "group", 2, "button", BS_GROUPBOX, 10, 30, 100, 60);
    CONTROL(task, "", 3, "edit", WS_TABSTOP, 10, 100, 60, 20);
    CONTROL(task, "", 4, "edit", WS_TABSTOP, 10, 130, 60, 20);
    EXPECT_FALSE(IsWindowVisible(dialog_window(2)));
    SHOWDIALOG(task, 2);
    EXPECT_TRUE(IsWindowVisible(dialog_window(2)));
    // Controls 1 and 2 come earlier but have no WS_TABSTOP, and 4 has it but comes later, so the
    // focus belongs to 3.
    EXPECT_EQ(GetFocus(), DLGITEM(task, 2, 3));
    SHOWDIALOG(task, 9);  // nothing open under 9: nothing happens
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(DialogServiceTest, ClosedialogDestroysTheControlsAndClearsTheCurrentDialog) {
    // Window #1 is opened first so that an output window is there to take the control created once
    // the dialog is gone.
    OPENW(task, 1, 0, 0, 0, 0, 0);
    open_dialog(0);
    CONTROL(task, "a", 1, "button", 0, 10, 10, 60, 20);
    // The handle is taken before the close, since DLGITEM gives 0 when no dialog is open under the
    // number.
    const HWND button = DLGITEM(task, 0, 1);
    CLOSEDIALOG(task, 0);
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(dialog_window(0), 0);
    CLOSEDIALOG(task, 4);  // nothing open: only the current dialog is cleared
    EXPECT_EQ(task.dialog.current, 0);
    // With no current dialog the control goes into the current output window.
    CONTROL(task, "b", 2, "button", 0, 0, 0, 10, 10);
    EXPECT_EQ(GetParent(GetDlgItem(task.windows.windows[1].window, 2)),
              task.windows.windows[1].window);
}

TEST_F(DialogServiceTest, FillColourBelongsToTheNumberAndSurvivesReopening) {
    open_dialog(0);
    pump();
    EXPECT_EQ(client_pixel(dialog_window(0), 150, 80), GetSysColor(COLOR_WINDOW));
    // The three parts of the colour differ, so red and blue changed round would show in the pixel.
    DLGFILL(task, 0, RGB(0xFA, 0x01, 0xC8));
    pump();
    EXPECT_EQ(client_pixel(dialog_window(0), 150, 80), RGB(0xFA, 0x01, 0xC8));

    CLOSEDIALOG(task, 0);
    // open_dialog names no colour: what the pixel shows next can only come from what number 0 has
    // kept.
    open_dialog(0);
    pump();
    EXPECT_EQ(client_pixel(dialog_window(0), 150, 80), RGB(0xFA, 0x01, 0xC8))
        << "the reopened dialog shows the number's old colour";

    DLGFILL(task, 0, RGB(0, 128, 0));
    pump();
    EXPECT_EQ(client_pixel(dialog_window(0), 150, 80), RGB(0, 128, 0));
    // Colour 0 leaves the number without a brush. RGB(0, 0, 0) is 0 as well, so black cannot be
    // asked for as a fill.
    DLGFILL(task, 0, 0);
    EXPECT_EQ(task.dialog.dialogs[0].fill, 0);
    DLGFILL(task, 40, RGB(1, 2, 3));  // outside 0 to 31: ignored
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(DialogServiceTest, FillIsRepaintedAfterAnotherWindowCoveredIt) {
    open_dialog(0);
    DLGFILL(task, 0, RGB(0, 0, 255));
    pump();
    OPENW(task, 30, 120, 150, 200, 100, 0);  // covers part of the dialog
    pump();
    CLOSEW(task, 30);
    // Lets the uncovered part be painted again. The dialog's corner is at 100, 100, so client
    // point 100, 80 lies near 200, 180 on the screen, inside the closed window's 120 to 320 by 150
    // to 250.
    pump();
    EXPECT_EQ(client_pixel(dialog_window(0), 100, 80), RGB(0, 0, 255));
}

TEST_F(DialogServiceTest, FillBrushAnswersColourQueriesOfButtonsDialogsAndStatics) {
    open_dialog(0);
    DLGFILL(task, 0, RGB(10, 20, 30));
    const HWND d = dialog_window(0);
    const HDC dc = GetDC(d);
    for (const WORD type : {CTLCOLOR_BTN, CTLCOLOR_DLG, CTLCOLOR_STATIC}) {
        // Both settings are put wrong before each query, so the checks below cannot pass on what
        // the query before left in the context.
        SetBkMode(dc, OPAQUE);
        SetTextColor(dc, RGB(255, 255, 255));
        EXPECT_EQ(SendMessage(d, WM_CTLCOLOR, dc, MAKELPARAM(d, type)),
                  task.dialog.dialogs[0].fill);
        EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
        EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    }
    EXPECT_NE(SendMessage(d, WM_CTLCOLOR, dc, MAKELPARAM(d, CTLCOLOR_EDIT)),
              task.dialog.dialogs[0].fill)
        << "edit fields keep the platform's colours";
    ReleaseDC(d, dc);
}

// The text in what picks the call to make and also names the case. It must match one of the
// strings in the test exactly, or no call is made.
struct ErrorCase {
    const char* what;
    int expected_code;
};

class DialogServiceErrors : public DialogServiceTest,
                            public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(DialogServiceErrors, EndTheProgramWithTheirNumber) {
    const std::string what = GetParam().what;
    const int code = exit_code_of([&] {
        // 32 is the first number above the range 0 to 31, and -1 the first below it.
        if (what == "DIALOG 32") DIALOG(task, 32, 0, 0, 10, 10, "", 0);
        if (what == "DIALOG -1") DIALOG(task, -1, 0, 0, 10, 10, "", 0);
        if (what == "SHOWDIALOG 32") SHOWDIALOG(task, 32);
        if (what == "CLOSEDIALOG 33") CLOSEDIALOG(task, 33);
        if (what == "CONTROL without dialog or window")
            CONTROL(task, "x", 1, "button", 0, 0, 0, 1, 1);
        // SENDMSG takes a window handle or a window number. 0x7777 is the handle of no window, and
        // 30 is a number with nothing open under it; both give 49.
        if (what == "SENDMSG to no window") SENDMSG(task, 0x7777, WM_GETTEXTLENGTH, 0, 0);
        if (what == "SENDMSG to free window slot") SENDMSG(task, 30, WM_GETTEXTLENGTH, 0, 0);
        if (what == "DIALOG class refused") {
            // With a class name that is not registered the platform refuses to create the window,
            // although the dialog number itself is valid.
            task.events.graphics_class = "no such class";
            DIALOG(task, 0, 0, 0, 10, 10, "", 0);
        }
    });
    EXPECT_EQ(code, GetParam().expected_code) << what;
    // One error leaves one text, and the check after it shows that ending on an error leaves no
    // window behind.
    EXPECT_EQ(errors.texts.size(), 1u);
    EXPECT_TRUE(testing::top_windows().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DialogServiceErrors,
                         ::testing::Values(ErrorCase{"DIALOG 32", 48}, ErrorCase{"DIALOG -1", 48},
                                           ErrorCase{"SHOWDIALOG 32", 48},
                                           ErrorCase{"CLOSEDIALOG 33", 48},
                                           ErrorCase{"CONTROL without dialog or window", 49},
                                           ErrorCase{"SENDMSG to no window", 49},
                                           ErrorCase{"SENDMSG to free window slot", 49},
                                           ErrorCase{"DIALOG class refused", 244}),
                         [](const ::testing::TestParamInfo<ErrorCase>& p) {
                             // GoogleTest takes only letters, digits and underscores in a case's
                             // name, and texts such as "DIALOG -1" hold a space and a minus sign.
                             return zepra::testing::case_name(p.param.what);
                         });

TEST_F(DialogServiceTest, SendmsgReachesAControlAndANumberedWindow) {
    open_dialog(0);
    CONTROL(task, "", 112, "button", BS_AUTORADIOBUTTON, 10, 10, 60, 20);
    const HWND radio = DLGITEM(task, 0, 112);
    // Here the target is a handle; further down the same call takes the window number 3.
    SENDMSG(task, radio, BM_SETCHECK, 1, 0);
    EXPECT_EQ(SENDMSG(task, radio, BM_GETCHECK, 0, 0), 1);
    OPENW(task, 3, 0, 0, 50, 50, 0x10);
    EXPECT_EQ(SENDMSG(task, 3, WM_GETTEXTLENGTH, 0, 0), 5) << "#3 has the default title ZEPRA";
}

}  // namespace
}  // namespace zepra
