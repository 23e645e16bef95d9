// The block filter's SSE2 path: its masks from SSE2 compares, which every x86-64 processor
// has. This file is compiled for the build's own processor level; one that already has the
// AVX-512 instructions takes them in avx512.cpp instead.

#include "program/vector_path.h"

#if (!defined(ZEPRA_SIMD) || ZEPRA_SIMD) && defined(__SSE2__) && !defined(__AVX512F__)
#define ZEPRA_BLOCK_PATH sse2
#include "program/paths/block_filter.h"

namespace zepra::conversion {
extern const BlockFilter SSE2_BLOCK_FILTER = &paths::sse2::filter_blocks;
}  // namespace zepra::conversion
#else
namespace zepra::conversion {
extern const BlockFilter SSE2_BLOCK_FILTER = nullptr;
}  // namespace zepra::conversion
#endif
