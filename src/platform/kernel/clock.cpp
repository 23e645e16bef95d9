// The millisecond clock: real time on the live screen, a virtual clock that only the replay
// moves on when the screen is headless.

#include "platform/kernel/kernel.h"
#include "platform/state.h"

#include <chrono>

namespace platform {

namespace {

struct Clock {
    bool is_virtual = false;
    DWORD virtual_now = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

Clock& clock_state() { return platform_state().part<Clock>(); }

}  // namespace

DWORD GetCurrentTime() {
    Clock& c = clock_state();
    if (c.is_virtual) return c.virtual_now;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - c.start);
    // Like the platform's tick count, the value wraps after 49.7 days.
    return static_cast<DWORD>(ms.count());
}

}  // namespace platform

namespace platform::kernel {

void use_virtual_clock(DWORD start) {
    clock_state().is_virtual = true;
    clock_state().virtual_now = start;
}

void use_real_clock() { clock_state().is_virtual = false; }

void advance_clock(DWORD ms) {
    if (clock_state().is_virtual) clock_state().virtual_now += ms;
}

bool clock_is_virtual() { return clock_state().is_virtual; }

}  // namespace platform::kernel
