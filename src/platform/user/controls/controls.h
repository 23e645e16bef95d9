#pragma once
// The standard controls: "edit", "button" and "static", and the message box's own window class.

#include "platform/types.h"

#include <string>
#include <vector>

namespace platform {

// The platform's own message to a button: click it as a mnemonic or the keyboard would
// (a radio button is checked; BN_CLICKED goes to the parent).
constexpr UINT BM_CLICK = WM_USER + 99;
// A static whose "&" are shown as they are.
constexpr DWORD SS_NOPREFIX = 0x80;

}  // namespace platform

namespace platform::user {

// Registers the control classes (and forgets every control's state from an earlier platform).
// The window manager calls it whenever it builds a fresh platform.
void register_control_classes();
// The message box's own window class (registered with the controls).
void register_message_box_class();

// The window procedures, for code that subclasses a control.
LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The group of a dialog control: the run of its siblings from the closest WS_GROUP mark at or
// before it up to the next mark; with no mark the group starts at the first sibling. In
// creation order.
std::vector<HWND> group_members(HWND control);
// Whether a window is of the class "button" (its name in any case); of one of the push styles;
// an auto radio button.
bool is_button_class(HWND hwnd);
bool is_push_button(HWND hwnd);
bool is_auto_radio(HWND hwnd);
// Whether the "edit" control `edit` could hold `text` (Latin-1) in place of what it holds: its
// length limit and, where it does not scroll, its width. False for a window that is no field.
bool edit_would_hold(HWND edit, const std::string& text);

}  // namespace platform::user
