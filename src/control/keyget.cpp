// The key wait: it waits only while the keyboard focus is in a numbered window.

#include "control/keyget.h"

#include "control/event_loop.h"
#include "control/runtime_error.h"
#include "meter/graphics_window.h"
#include "platform/platform.h"

namespace zepra {

using namespace platform;

namespace {

constexpr DWORD IDLE_LIMIT_MS = 100000;

// The Break press that brought "Stop ?" up may already stand in the key buffer (taken from
// the queue before the check saw the key held down): after No the wait goes on, so that press
// is no key that ends it. Its key-down entry and the character it typed (3, on the same key)
// are dropped; every other key stays, in its order.
void drop_break_keys(control::ControlState& c) {
    int scan = -1;
    for (int i = 0; i < c.key_count; ++i) {
        if (c.keys[std::size_t(i)].code == -VK_CANCEL) scan = c.keys[std::size_t(i)].word >> 8;
    }
    if (scan < 0) return;
    int kept = 0;
    for (int i = 0; i < c.key_count; ++i) {
        const control::KeyEntry k = c.keys[std::size_t(i)];
        const bool from_break = k.code == -VK_CANCEL || (k.code == 3 && (k.word >> 8) == scan);
        if (!from_break) c.keys[std::size_t(kept++)] = k;
    }
    c.key_count = kept;
}

void break_check(Task& task) {
    if (!(GetAsyncKeyState(VK_CANCEL) & 0x8000)) return;
    const int answer = MessageBox(task.meter.current_window, "Stop ?", nullptr,
                                  MB_YESNO | MB_ICONHAND | MB_TASKMODAL);
    if (answer == IDYES) raise_error(task, -128);
    drop_break_keys(task.control);
}

}  // namespace

std::int32_t KEYGET(Task& task) {
    control::ControlState& c = task.control;
    for (;;) {
        break_check(task);

        if (c.key_count > 0) return c.keys[std::size_t(--c.key_count)].word;

        c.event.fill(0);
        MSG msg{};
        while (PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
            c.reference_time = msg.time;
        if (PeekMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            control::route_message(task, msg);
        } else if (GetCurrentTime() - c.reference_time >= IDLE_LIMIT_MS) {
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                control::route_message(task, msg);
                control::finish_routing(task, msg);
            }
            return 0;
        }

        const HWND focus = GetFocus();
        if (focus == 0) return 0;
        if (meter::window_number(task, focus) == meter::NO_WINDOW) return 0;
    }
}

}  // namespace zepra
