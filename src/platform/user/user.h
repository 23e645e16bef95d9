#pragma once
// USER services of the platform stand-in: window classes and windows, the message queue,
// focus, activation and capture, painting, carets, metrics, dialog keyboard handling, the
// standard controls, message boxes, beeps and icons.

#include "platform/types.h"

#include <string>

namespace platform {

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon = 0;
    HCURSOR hCursor = 0;
    HBRUSH hbrBackground = 0;  // a brush, or a system colour index + 1
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{};  // cursor position in screen coordinates when the message was made
};

// What WM_NCCREATE and WM_CREATE point to (through their lParam, see pointer_from_lparam).
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = 0;
    HMENU hMenu = 0;
    HWND hwndParent = 0;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
};

struct PAINTSTRUCT {
    HDC hdc = 0;
    BOOL fErase = FALSE;  // TRUE when the application must erase the background itself
    RECT rcPaint{};       // client coordinates
};

// ---- classes and windows ----------------------------------------------------------------------
ATOM RegisterClass(const WNDCLASS* wc);
// For a child window `menu` is its control id.
HWND CreateWindow(const char* class_name, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// The same with extended styles (WS_EX_DLGMODALFRAME: the modal dialog frame, with a caption
// inside it when the style has one).
HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);  // returns whether it was visible before
BOOL BringWindowToTop(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetDesktopWindow();
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
int GetClassName(HWND hwnd, char* buffer, int max_count);
int GetWindowText(HWND hwnd, char* buffer, int max_count);  // via WM_GETTEXT
int GetWindowTextLength(HWND hwnd);
void SetWindowText(HWND hwnd, const char* text);  // via WM_SETTEXT
HWND GetDlgItem(HWND dialog, int id);             // the first child in creation order with the id
int GetDlgCtrlID(HWND hwnd);
void GetClientRect(HWND hwnd, RECT* rect);  // client coordinates: (0, 0, width, height)
void GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates of the outer rectangle
void ClientToScreen(HWND hwnd, POINT* point);
void ScreenToClient(HWND hwnd, POINT* point);
HWND WindowFromPoint(POINT screen_point);
HWND ChildWindowFromPoint(HWND parent, POINT client_point);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);

// ---- painting ---------------------------------------------------------------------------------
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);  // rect null: the whole client
void ValidateRect(HWND hwnd, const RECT* rect);
void UpdateWindow(HWND hwnd);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);  // 0: the screen
int ReleaseDC(HWND hwnd, HDC dc);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
void DrawFocusRect(HDC dc, const RECT* rect);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// ---- messages -----------------------------------------------------------------------------------
// A 32-bit lParam cannot hold one of our pointers, so messages that carry one (WM_SETTEXT,
// WM_GETTEXT, WM_NCCREATE, WM_CREATE) carry a token instead: the sender makes it with
// lparam_from_pointer and the window procedure turns it back with pointer_from_lparam.
// A token stays good for the next 4096 tokens made, far longer than any message lasts.
LPARAM lparam_from_pointer(const void* pointer);  // nullptr gives 0
void* pointer_from_lparam(LPARAM lparam);         // 0 or a stale token gives nullptr

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exit_code);
BOOL InSendMessage();  // TRUE while handling a message sent by another task
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);  // hwnd filter takes descendants
BOOL TranslateMessage(const MSG* msg);
LONG DispatchMessage(const MSG* msg);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
DWORD GetMessageTime();
// Not a call of the period's platform, for a program busy for a long time without taking a
// message (a conversion from an input that never ends): a shut-down that a signal or the
// device asked for is delivered now, as the next PeekMessage would deliver it. No message is
// taken, and the call does not count as one that found none.
void deliver_pending_shutdown();
// Also not the period's: whether a shut-down that a signal or the device asked for waits to be
// delivered, without delivering it. One that a key wait took as its key waits no more.
bool shutdown_pending();
// Also not the period's, for a program that says why its work was cut short: what asked for
// the shut-down that is pending or under way. `signal` is the signal's number (0 for none).
struct ShutdownCause {
    int signal = 0;
    std::string words;  // "SIGTERM", "the window was closed", ...; empty when there is none
};
ShutdownCause shutdown_cause();

// ---- dialog keyboard handling -------------------------------------------------------------------
BOOL IsDialogMessage(HWND dialog, MSG* msg);
LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---- focus, activation, capture, input state ----------------------------------------------------
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
int GetAsyncKeyState(int virtual_key);  // bit 15 set while the key is down
int GetKeyState(int virtual_key);
void GetCursorPos(POINT* point);
HCURSOR LoadCursor(HINSTANCE instance, WORD id);
HCURSOR SetCursor(HCURSOR cursor);

// ---- carets -------------------------------------------------------------------------------------
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* pt);  // client coordinates of the caret's owner
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
void SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();

// ---- metrics -----------------------------------------------------------------------------------
int GetSystemMetrics(int index);
LONG GetDialogBaseUnits();  // low word: average character width (8), high word: height (16)

// ---- message boxes, beeps, icons ---------------------------------------------------------------
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
void MessageBeep(UINT type);
HICON LoadIcon(HINSTANCE instance, WORD id);  // instance 0: the platform's own icons
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

}  // namespace platform
