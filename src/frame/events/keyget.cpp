// The key wait: it waits only while the keyboard focus is in a numbered window.

#include "frame/events/keyget.h"

#include "frame/events/event_loop.h"
#include "frame/events/flag_scope.h"
#include "frame/task/runtime_error.h"
#include "frame/windows/graphics_window.h"
#include "platform/platform.h"

namespace zepra {

using namespace platform;

namespace {

constexpr DWORD IDLE_LIMIT_MS = 100000;

// The Break press that brought "Stop ?" up may already stand in the key buffer: this wait
// can take its key-down from the queue before the check sees the key held. After No the wait
// goes on, so that press is no key that ends it: the Break entries this wait stored (from
// `stored_before` on) are dropped. Keys stored before the wait began stay, Break presses among
// them, and so does the order of the rest. (The character 3 that the press types is still in
// the queue then, and the box's own loop takes it.)
void drop_break_keys(EventState& c, int stored_before) {
    int kept = stored_before;
    for (int i = stored_before; i < c.key_count; ++i) {
        const KeyEntry k = c.keys[std::size_t(i)];
        if (k.code != -VK_CANCEL) c.keys[std::size_t(kept++)] = k;
    }
    c.key_count = kept;
}

void break_check(Task& task, int stored_before) {
    if (!(GetAsyncKeyState(VK_CANCEL) & 0x8000)) return;
    const int answer = MessageBox(task.windows.current_window, "Stop ?", nullptr,
                                  MB_YESNO | MB_ICONHAND | MB_TASKMODAL);
    if (answer == IDYES) raise_error(task, -128);
    drop_break_keys(task.events, stored_before);
}

}  // namespace

std::int32_t KEYGET(Task& task) {
    EventState& events = task.events;
    const int stored_before = events.key_count;   // the wait takes keys only when it ends
    const FlagScope waiting(events.key_waiting);  // marks the wait for the window procedure
    for (;;) {
        break_check(task, stored_before);
        // The platform's shut-down answers the wait as a key would (with no key word).
        if (events.shutdown_answered) return 0;

        if (events.key_count > 0) return events.keys[std::size_t(--events.key_count)].word;

        events.event.fill(0);
        MSG msg{};
        while (PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
            events.reference_time = msg.time;
        if (events.shutdown_answered) return 0;
        if (PeekMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            route_message(task, msg);
        } else if (GetCurrentTime() - events.reference_time >= IDLE_LIMIT_MS) {
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                route_message(task, msg);
                finish_routing(task, msg);
            }
            return 0;
        }

        const HWND focus = GetFocus();
        if (focus == 0) return 0;
        if (window_number(task, focus) == NO_WINDOW) return 0;
    }
}

}  // namespace zepra
