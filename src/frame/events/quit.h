#pragma once
// The way out of the program.

#include "frame/task/task.h"

#include <cstdint>
#include <string_view>

namespace zepra {

// The termination sequence with exit code 0.
[[noreturn]] void QUIT(Task& task);

// A conversion that a shut-down of the platform cut short, after `converted` bytes of `input`
// into `output`: one line on standard error says so, and the shut-down, delivered now, ends
// the program with a failure status (128 + the signal's number for a signal, else 1), for its
// output is not complete. Returns only when no shut-down is pending any more.
void end_cut_short_run(Task& task, std::uint64_t converted, std::string_view input,
                       std::string_view output);

}  // namespace zepra
