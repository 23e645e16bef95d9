// The routing step PEEKEVENT and the event step ONMENU.

#include "frame/events/event_loop.h"

#include "frame/dialogs/dialog_service.h"
#include "frame/events/flag_scope.h"
#include "frame/task/runtime_error.h"
#include "frame/windows/graphics_window.h"
#include "platform/platform.h"

namespace zepra {

using namespace platform;

namespace {

bool offer_to_dialogs(Task& task, MSG& msg) {
    // Dialog mode covers exactly the offering of one message to the dialogs, also when a
    // window procedure inside it ends the program.
    const FlagScope dialog_mode(task.events.dialog_mode);
    for (int d = 0; d <= ALERT_DIALOG; ++d) {
        const HWND hwnd = task.dialog.dialogs[std::size_t(d)].window;
        if (hwnd != 0 && IsDialogMessage(hwnd, &msg)) return true;
    }
    return false;
}

}  // namespace

void route_message(Task& task, MSG& msg) {
    EventState& events = task.events;
    events.reference_time = msg.time;
    // The platform posts WM_QUIT only when the session ends; the program has no window left
    // to be asked, so it ends the same way a shut-down does.
    if (msg.message == WM_QUIT) terminate(task, 0);
    auto& ev = events.event;
    ev[EV_MESSAGE] = msg.message;
    ev[EV_WPARAM] = msg.wParam;
    ev[EV_LPARAM] = msg.lParam;
    ev[EV_HWND] = msg.hwnd;
    ev[EV_TIME] = static_cast<std::int32_t>(msg.time);
    ev[EV_MOUSE_X] = msg.pt.x;
    ev[EV_MOUSE_Y] = msg.pt.y;
    ev[EV_KIND] = KIND_NONE;
    if (offer_to_dialogs(task, msg)) return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

void finish_routing(Task& task, const MSG& msg) {
    EventState& events = task.events;
    auto& ev = events.event;
    ev[EV_MOUSE_KEYS] = events.mouse_keys;
    const int n = window_number(task, msg.hwnd);
    if (n > 0) ev[EV_WINDOW_NUMBER] = n;
    if (ev[EV_KIND] == KIND_REDRAW && n != NO_WINDOW)
        task.windows.windows[std::size_t(n)].repaint_mark = false;
    for (const GraphicsSlot& slot : task.windows.windows) {
        if (slot.window != 0 && slot.repaint_mark) {
            InvalidateRect(slot.window, nullptr, TRUE);
            break;
        }
    }
}

bool peek_event(Task& task) {
    task.events.event.fill(0);
    MSG msg{};
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return false;
    route_message(task, msg);
    finish_routing(task, msg);
    return true;
}

Handler handler_for(const Task& task, int kind) {
    const EventState& events = task.events;
    Handler chosen = nullptr;
    switch (kind) {
    case KIND_NONE:
        return nullptr;
    case KIND_KEY:
        chosen = events.on_key;
        break;
    case KIND_MOUSE:
    case KIND_MOUSE_DRAG:
        chosen = events.on_button;
        break;
    case KIND_MENU:
        chosen = events.on_menu;
        break;
    default:
        chosen = events.on_message;
        break;
    }
    return chosen != nullptr ? chosen : events.on_message;
}

void PEEKEVENT(Task& task) { peek_event(task); }

void ONMENU(Task& task) {
    peek_event(task);
    if (const Handler h = handler_for(task, task.events.event[EV_KIND])) h(task);
}

}  // namespace zepra
