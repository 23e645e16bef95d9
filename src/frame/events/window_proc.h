#pragma once
// The one window procedure that serves every window the system creates, and the two window
// classes it is registered with.

#include "frame/task/task.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>

namespace zepra {

// A window of the frame's classes belongs to the task given as CreateWindow's last argument:
// the procedure reaches that task through the window.
platform::LRESULT window_proc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wparam,
                              platform::LPARAM lparam);

// Class names from the instance handle: "%04x" plus a two-letter tag.
std::string graphics_class_name(platform::HINSTANCE instance);
std::string alert_class_name(platform::HINSTANCE instance);
// Registers both classes; false when the platform refuses.
bool register_classes(Task& task);

// The command resolution for Enter: the id that a command with id 0 and no control, sent to
// `dialog`, is given (0 when nothing resolves).
int resolve_command(platform::HWND dialog);

// Stores a key in the key buffer if it has room.
void push_key(Task& task, std::int16_t code, std::uint16_t word);

}  // namespace zepra
