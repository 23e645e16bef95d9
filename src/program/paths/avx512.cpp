// The block filter's widest path: AVX-512 compares and compress (VBMI2) and the bit deposit
// (BMI2). The build compiles this file alone for those instructions (cmake/sources.cmake); the
// program takes it only on a processor that has them (vector_path.cpp).

#include "program/vector_path.h"

#if (!defined(ZEPRA_SIMD) || ZEPRA_SIMD) && defined(__AVX512VBMI2__) && defined(__AVX512BW__) &&   \
    defined(__BMI2__) && defined(__POPCNT__)
#define ZEPRA_BLOCK_PATH avx512
#include "program/paths/block_filter.h"

namespace zepra::conversion {
extern const BlockFilter AVX512_BLOCK_FILTER = &paths::avx512::filter_blocks;
}  // namespace zepra::conversion
#else
namespace zepra::conversion {
extern const BlockFilter AVX512_BLOCK_FILTER = nullptr;
}  // namespace zepra::conversion
#endif
