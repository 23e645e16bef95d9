// The "static" control.

#include "platform/user/controls/controls.h"

#include "platform/user/user.h"

namespace platform::user {

LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace platform::user
