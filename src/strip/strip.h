#pragma once
// zepra-strip's main: batch conversion with the program's exact rules (design.md section 5).

#include <cstdint>

namespace zepra::strip {

// The size of zepra-strip's input and output buffers. Both together stay within the
// processor's second-level cache, and the reads and writes are few; no result depends on it.
inline constexpr std::uint32_t STRIP_CAPACITY = 256 * 1024;

int run(int argc, char** argv);

// Memory that cannot be had is the program's run-time error -12, with its exit code.
inline constexpr const char* OUT_OF_MEMORY_TEXT =
    "ZEPRA Runtime Error -012 (Cannot allocate memory)";
inline constexpr int OUT_OF_MEMORY_STATUS = -12 & 0xFF;

}  // namespace zepra::strip
