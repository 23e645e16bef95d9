#pragma once
// The key wait.

#include "frame/task/task.h"

#include <cstdint>

namespace zepra {

// Waits while the keyboard focus is in a numbered window; returns the key word of the key that
// ended the wait, or 0 when it ended without one. Ctrl+Break asks "Stop ?": Yes is run-time
// error -128.
std::int32_t KEYGET(Task& task);

}  // namespace zepra
