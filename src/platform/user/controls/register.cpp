// Registration of the standard control classes.

#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/user.h"

namespace platform::user {

void register_control_classes() {
    reset_edit_states();
    reset_button_states();
    reset_static_states();
    struct Entry {
        const char* name;
        WNDPROC proc;
        UINT style;
    };
    // Buttons take double clicks (a radio button reports them), and fields (a word is
    // selected); statics never ask.
    static constexpr Entry ENTRIES[] = {
        {"edit", edit_proc, CS_DBLCLKS},
        {"button", button_proc, CS_DBLCLKS},
        {"static", static_proc, 0},
    };
    for (const Entry& e : ENTRIES) {
        WNDCLASS wc{};
        wc.style = e.style;
        wc.lpfnWndProc = e.proc;
        wc.lpszClassName = e.name;
        RegisterClass(&wc);
    }
    register_message_box_class();
}

}  // namespace platform::user
