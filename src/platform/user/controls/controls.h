#pragma once
// The standard controls: "edit", "button" and "static", and the message box's own window class.

#include "platform/types.h"

namespace platform::user {

// Registers the control classes (and forgets every control's state from an earlier platform).
// The window manager calls it whenever it builds a fresh platform.
void register_control_classes();

// The window procedures, for code that subclasses a control.
LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::user
