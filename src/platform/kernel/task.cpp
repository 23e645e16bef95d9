// Task start-up, the processor flags and the file handle count.

#include "platform/kernel/kernel.h"
#include "platform/state.h"

namespace platform {

namespace {

struct TaskState {
    HINSTANCE instance = 0;
    bool cpu286 = false;
    int handles = 20;
};

TaskState& task_state() { return platform_state().part<TaskState>(); }

// The one task this platform runs gets this instance handle; it is never 0.
constexpr HINSTANCE TASK_INSTANCE = 0x0100;
// DOS gives a task 20 file handles; it can ask for up to 255.
constexpr int MAX_HANDLES = 255;

}  // namespace

HINSTANCE InitTask() {
    task_state().instance = TASK_INSTANCE;
    return TASK_INSTANCE;
}

BOOL WaitEvent(HTASK /*task*/) { return TRUE; }

BOOL InitApp(HINSTANCE instance) { return instance != 0 ? TRUE : FALSE; }

DWORD GetWinFlags() {
    DWORD cpu = task_state().cpu286 ? WF_CPU286 | WF_STANDARD : WF_CPU386 | WF_ENHANCED;
    return WF_PMODE | cpu | WF_80x87;
}

int SetHandleCount(int count) {
    if (count < 1) return task_state().handles;
    task_state().handles = count > MAX_HANDLES ? MAX_HANDLES : count;
    return task_state().handles;
}

}  // namespace platform

namespace platform::kernel {

void set_cpu286(bool on) { task_state().cpu286 = on; }

}  // namespace platform::kernel
