// The system's start-up, the frame's part of the termination sequence, and a task run with the
// main program it is handed.

#include "frame/events/startup.h"

#include "frame/channels/channels.h"
#include "frame/dialogs/dialog_service.h"
#include "frame/events/event_loop.h"
#include "frame/events/window_proc.h"
#include "frame/task/fpu.h"
#include "frame/task/runtime_error.h"
#include "frame/windows/graphics_window.h"
#include "platform/platform.h"

#include <cstdio>
#include <new>

namespace zepra {

using namespace platform;

namespace {

class MessageBoxErrorBox final : public ErrorBox {
public:
    void show(const std::string& text) override {
        MessageBox(0, text.c_str(), nullptr, MB_ICONHAND | MB_OK);
    }
};

// Nothing open, nothing pending: the state start-up begins with and termination leaves.
void reset_frame_state(Task& task) {
    reset_windows(task);
    task.dialog.current = 0;
    EventState& events = task.events;
    events.dialog_mode = false;
    events.break_flag = false;
    events.key_count = 0;
    events.event.fill(0);
}

}  // namespace

ErrorBox& message_box_error_box() {
    static MessageBoxErrorBox box;
    return box;
}

// The first steps of the termination sequence: the numbered windows, the dialogs with their
// fill brushes, and the memory DC. Each slot is emptied before what it held is destroyed, so
// a sequence started again from inside goes on with what is still open.
void close_frame(Task& task) {
    for (int n = 0; n < WINDOW_COUNT; ++n) CLOSEW(task, n);
    close_all_dialogs(task);
    const HDC memory = task.windows.memory_dc;
    task.windows.memory_dc = 0;
    reset_frame_state(task);
    if (memory != 0) DeleteDC(memory);
    if (GetCapture() != 0) ReleaseCapture();
}

bool start_up(Task& task) {
    EventState& events = task.events;
    events.instance = InitTask();
    WaitEvent(0);
    InitApp(events.instance);
    if (events.register_resources != nullptr) events.register_resources(events.instance);
    register_classes(task);

    const HDC screen = GetDC(0);
    task.windows.memory_dc = CreateCompatibleDC(screen);
    ReleaseDC(0, screen);

    SetHandleCount(24);

    RECT desktop{};
    GetClientRect(GetDesktopWindow(), &desktop);
    events.screen_width = desktop.right - desktop.left;
    events.screen_height = desktop.bottom - desktop.top;

    reset_frame_state(task);

    events.cpu386 = (GetWinFlags() & WF_CPU286) == 0;

    // The processor's divide trap is divide() (runtime_error.h), through which an integer
    // division reports a zero divisor or an overflowing quotient as run-time error 1. Then the
    // floating point; the program variables of a fresh task are all 0 and empty.
    fpu_init(task);

    task.close_windows = &close_frame;
    if (task.error_box == nullptr) task.error_box = &message_box_error_box();
    return events.cpu386;
}

namespace {

// Memory that could not be had, anywhere in the program or the platform below it, is the
// program's "out of memory" error: its box, then the termination sequence, which writes out
// what the channels hold. Where even the box or the sequence finds no memory, the error's
// text goes to standard error and the channels are still closed, so that nothing converted is
// lost; the exit code is the error's.
[[noreturn]] void out_of_memory(Task& task) {
    try {
        raise_error(task, -12);
    } catch (const std::bad_alloc&) {
        task.last_error = -12;
        std::fputs("ZEPRA Runtime Error -012\n", stderr);
        try {
            terminate(task, -12);
        } catch (const std::bad_alloc&) {
            try {
                CLOSEALL(task);
            } catch (const std::bad_alloc&) {}
            throw ProcessExit{-12 & 0xFF};
        }
    }
}

}  // namespace

int run_task(Task& task, Handler main_program) {
    // A task's file names are its windows' text: Latin-1, which the file services spell in
    // UTF-8 on the disk, for as long as the task runs.
    platform::dos::use_latin1_names(true);
    struct BytesAfter {
        ~BytesAfter() { platform::dos::use_latin1_names(false); }
    } bytes_after;
    try {
        try {
            if (!start_up(task)) {
                MessageBox(0, "Need 386 or better", nullptr, MB_ICONHAND);
                terminate(task, 255);
            }
            main_program(task);
            terminate(task, 0);  // a main program returns only if it was written to
        } catch (const std::bad_alloc&) {
            out_of_memory(task);
        }
    } catch (const ProcessExit& exit) {
        return exit.code;
    }
}

}  // namespace zepra
