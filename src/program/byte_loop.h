#pragma once
// The conversion's byte loop from channel #1 through the filter to channel #2:
//
//     while EOF(#1) is false: L_GRAB = ASC(INPSTR(1, #1)); P_DO_CHECK
//
// convert_bytes gives exactly that effect (the same output bytes, the same disk reads and
// writes, the same variables afterwards) but filters whole blocks of the input buffer at a
// time. It stops after `max_bytes` bytes or at the end of the input, so that a caller can step
// a meter in between; it does not touch the meter variables.

#include "program/program_state.h"

#include <cstddef>
#include <cstdint>

namespace zepra::conversion {

constexpr int INPUT_CHANNEL = 1;

struct ConvertResult {
    std::uint64_t bytes = 0;  // bytes taken from the input and filtered
    bool at_end = false;      // EOF of channel #1 was reported
};

ConvertResult convert_bytes(Program& task, std::uint64_t max_bytes);

// Filters bytes already in memory into channel #2, as that many calls of P_DO_CHECK with them
// in L_GRAB would.
void filter_bytes(Program& task, const std::uint8_t* p, std::size_t n);

// The loop written out byte by byte, as the rules read. Kept as the reference that the block
// loop is tested and measured against.
ConvertResult convert_bytes_per_byte(Program& task, std::uint64_t max_bytes);

}  // namespace zepra::conversion
