#pragma once
// The window dump: the platform's state as one JSON object (time, beeps, screen size, focus,
// active and capture windows, and the window tree, topmost first).

#include "platform/host.h"

#include <string>
#include <vector>

namespace platform::screen {

struct DumpState {
    DWORD time = 0;
    int beeps = 0;
    HWND focus = 0, active = 0, capture = 0;
    std::vector<host::WindowInfo> windows;
};

// The state as the platform has it now.
DumpState current_dump_state();
// The JSON text, keys in the documented order, arrays of numbers on one line, a final newline.
std::string format_dump(const DumpState& state);

}  // namespace platform::screen
