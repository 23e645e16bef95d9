#pragma once
// The block filter's vector paths. One executable carries each path its build could compile
// (the portable one on 64-bit words; SSE2 compares, which every x86-64 processor has; AVX-512
// compares, compress and bit deposit) and takes the best that the processor has when the
// program starts. ZEPRA_VECTOR_PATH=portable|sse2|avx512, read once, forces one (for tests and
// benchmarks); a path the processor lacks is refused with a warning.

#include "frame/conversion/byte_filter.h"
#include "program/filter.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zepra::conversion {

// The rules over `in` in blocks of 64 bytes into `out`, as a ByteFilter's filter, under the
// settings the blocks are made for; `quiet` is the most kept bytes that can follow a line end
// with no soft or hard break after them.
// (Pointers and sizes rather than spans: the paths call nothing of the standard library's that
// could be compiled out of line for their instructions.)
using BlockFilter = Filtered (*)(const FilterSettings& s, std::int64_t quiet, FilterState& st,
                                 const std::uint8_t* in, std::size_t in_size, std::uint8_t* out,
                                 std::size_t out_size);

struct VectorPath {
    const char* name;
    BlockFilter filter;   // nullptr: this build could not compile the path
    bool (*runs_here)();  // whether this processor has the path's instructions
};

// Every path, the least first; those this build has are the ones with a filter.
std::span<const VectorPath> vector_paths();

// The path to take: the one `forced` names, where the build has it and the processor runs it,
// else the best that both allow. A `forced` that is refused leaves a one-line `warning`.
const VectorPath& choose_vector_path(std::span<const VectorPath> paths, const char* forced,
                                     std::string* warning);

// The path of this run, chosen at its first use from ZEPRA_VECTOR_PATH (the warning, if any,
// goes to standard error).
const VectorPath& vector_path();

}  // namespace zepra::conversion
