// The block filter's portable path: its masks from arithmetic on 64-bit words, its compress
// from copies and a table, for a processor without vector compares.

#undef ZEPRA_SIMD
#define ZEPRA_SIMD 0
#define ZEPRA_BLOCK_PATH portable
#include "program/paths/block_filter.h"

namespace zepra::conversion {
extern const BlockFilter PORTABLE_BLOCK_FILTER = &paths::portable::filter_blocks;
}  // namespace zepra::conversion
