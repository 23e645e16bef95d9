// Numbered dialogs: top-level windows of the graphics window class holding standard controls.

#include "frame/dialogs/dialog_service.h"

#include "frame/task/runtime_error.h"
#include "platform/platform.h"

namespace zepra {

using namespace platform;

namespace {

// The upper bound is exclusive, so the alert box's entry, ALERT_DIALOG, is out of reach of the
// numbered calls.
bool in_dialog_range(int number) { return number >= 0 && number < DIALOG_COUNT; }

// Does no range check of its own: callers test the number first or loop within the table.
DialogEntry& entry(Task& task, int number) { return task.dialog.dialogs[std::size_t(number)]; }

// The font selected into a window's own DC: selecting the system font hands back the previous
// one, which goes straight back in.
HFONT font_of(HWND window) {
    const HDC dc = GetDC(window);
    // Without a DC there is nothing to ask, so the system font stands in.
    if (dc == 0) return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    const HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return static_cast<HFONT>(previous);
}

// The entry is emptied before the window goes, so that a termination sequence started again
// from inside the destruction finds nothing left to close.
void destroy_dialog(Task& task, int number) {
    DialogEntry& e = entry(task, number);
    const HWND hwnd = e.window;
    const HFONT font = e.font;
    e.window = 0;
    e.font = 0;
    // The platform may already have destroyed the window, so a stale handle is dropped here.
    if (hwnd == 0 || !IsWindow(hwnd)) return;
    const HDC dc = GetDC(hwnd);
    if (dc != 0) {
        // GDI does not delete a font while it is selected into a DC, so the system font takes its
        // place before DeleteObject.
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        ReleaseDC(hwnd, dc);
    }
    if (font != 0) DeleteObject(font);
    DestroyWindow(hwnd);
}

}  // namespace

// A shorter or empty text comes back whole, since substr stops at the end.
std::string platform_text(const std::string& text) { return text.substr(0, TEXT_LIMIT); }

int dialog_number(const Task& task, HWND hwnd) {
    // Entries without a window hold 0, so a null handle would otherwise match the first of them.
    if (hwnd == 0) return -1;
    for (int n = 0; n <= ALERT_DIALOG; ++n)
        if (task.dialog.dialogs[std::size_t(n)].window == hwnd) return n;
    return -1;
}

void close_all_dialogs(Task& task) {
    for (int n = 0; n < DIALOG_COUNT; ++n) {
        destroy_dialog(task, n);
        DialogEntry& e = entry(task, n);
        // Fill brushes outlive their dialogs: destroy_dialog leaves them, so they are deleted
        // here, also for numbers without a window.
        const HBRUSH fill = e.fill;
        e.fill = 0;
        if (fill != 0) DeleteObject(fill);
    }
    // An alert box open when the program ends (a platform shut-down inside its loop) goes too.
    DialogEntry& alert = entry(task, ALERT_DIALOG);
    const HWND box = alert.window;
    alert.window = 0;
    if (box != 0 && IsWindow(box)) DestroyWindow(box);
    task.dialog.current = 0;
}

void DIALOG(Task& task, int number, int x, int y, int w, int h, const std::string& caption,
            DWORD style) {
    // Checks the number (error 48) before entry() indexes with it, and removes an earlier dialog
    // of the same number.
    CLOSEDIALOG(task, number);
    const std::string title = platform_text(caption);
    const HWND hwnd = CreateWindow(task.events.graphics_class.c_str(), title.c_str(), style, x, y,
                                   w, h, 0, 0, task.events.instance, &task);
    entry(task, number).window = hwnd;
    task.dialog.current = hwnd;
    // Raised after the handle is stored, so a failed creation leaves both the entry and the
    // current dialog at 0.
    if (hwnd == 0) raise_error(task, -12);
}

void CONTROL(Task& task, const std::string& text, int id, const std::string& class_name,
             DWORD style, int x, int y, int w, int h) {
    const std::string cls = platform_text(class_name);
    const std::string label = platform_text(text);
    if (task.dialog.current == 0) {
        if (task.windows.current_window == 0) raise_error(task, 49);
        // The output window stays the current parent for later controls too, until DIALOG or
        // CLOSEDIALOG changes it.
        task.dialog.current = task.windows.current_window;
    }
    const HWND parent = task.dialog.current;
    // For a child window the menu argument carries the control's id, by which DLGITEM finds it.
    const HWND control =
        CreateWindow(cls.c_str(), label.c_str(), style | WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                     static_cast<HMENU>(id), task.events.instance, nullptr);
    if (control == 0) return;  // the dialog simply lacks it
    // A new control does not take over its parent's font, so it is told; TRUE has it redraw at
    // once.
    SendMessage(control, WM_SETFONT, font_of(parent), MAKELPARAM(TRUE, 0));
}

void SHOWDIALOG(Task& task, int number) {
    if (!in_dialog_range(number)) raise_error(task, 48);
    const HWND hwnd = entry(task, number).window;
    if (hwnd == 0) return;
    ShowWindow(hwnd, SW_SHOW);
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != 0;
         child = GetWindow(child, GW_HWNDNEXT)) {
        // The focus goes to the first child that is a tab stop; with none, it is not set here.
        if (static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)) & WS_TABSTOP) {
            SetFocus(child);
            return;
        }
    }
}

void CLOSEDIALOG(Task& task, int number) {
    if (!in_dialog_range(number)) raise_error(task, 48);
    destroy_dialog(task, number);
    // Reset whichever dialog was current, so the next CONTROL without a new DIALOG goes to the
    // output window.
    task.dialog.current = 0;
}

HWND DLGITEM(Task& task, int number, int id) {
    HWND hwnd = 0;
    if (in_dialog_range(number)) {
        hwnd = entry(task, number).window;
        if (hwnd == 0 || !IsWindow(hwnd)) return 0;
    } else {
        // A number outside the table is taken as a window handle itself: 5 means dialog 5, a large
        // value the window with that handle.
        hwnd = static_cast<HWND>(number);
    }
    return GetDlgItem(hwnd, id);
}

// The brush is kept by number, so it can be set before the dialog exists and stays when the dialog
// is closed or rebuilt.
void DLGFILL(Task& task, int number, DWORD colour) {
    if (!in_dialog_range(number)) return;
    DialogEntry& e = entry(task, number);
    if (e.fill != 0) DeleteObject(e.fill);
    e.fill = 0;
    // Black as a colour value is also 0, so it cannot be chosen as a fill.
    if (colour == 0) return;
    e.fill = CreateSolidBrush(colour);
    if (e.window != 0 && IsWindow(e.window)) InvalidateRect(e.window, nullptr, FALSE);
}

LRESULT SENDMSG(Task& task, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    HWND target = window;
    // Values below WINDOW_COUNT are numbers of output windows and are looked up; larger ones are
    // used as handles.
    if (window < WINDOW_COUNT) target = task.windows.windows[window].window;
    if (target == 0 || !IsWindow(target)) raise_error(task, 49);
    return SendMessage(target, message, wparam, lparam);
}

}  // namespace zepra
