#pragma once
// What the block filter is made of: blocks of 64 bytes, the three masks of a block (the bytes the
// copy rule keeps, the line-end bytes, the spaces), the k-th kept byte, and the compress that
// puts a block's selected bytes side by side.
//
// The masks come from AVX-512 compares where the file that includes this is compiled for the
// processor's compress, else from SSE2 compares where it has those, else from arithmetic on
// 64-bit words; the compress is the processor's own instruction where it has AVX-512 VBMI2, else
// a copy for each of one or two runs of kept bytes (text around a dropped line end) and a table
// of where 8 bytes' kept bytes come from. Only the block filter's paths include this (paths/),
// each compiled for its own instructions and naming itself in ZEPRA_BLOCK_PATH, which keeps
// their functions apart.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if (!defined(ZEPRA_SIMD) || ZEPRA_SIMD) && defined(__SSE2__)
#define ZEPRA_VECTOR_MASKS 1
#if defined(__AVX512VBMI2__) && defined(__AVX512BW__)
#define ZEPRA_VECTOR_COMPRESS 1
#endif
#if defined(__BMI2__)
#define ZEPRA_PDEP 1
#endif
#include <immintrin.h>
#endif

#if !defined(ZEPRA_BLOCK_PATH)
#error "block_masks.h belongs to the block filter's paths (paths/*.cpp)"
#endif

namespace zepra::conversion::blocks {
inline namespace ZEPRA_BLOCK_PATH {

inline constexpr std::size_t BLOCK = 64;

using Mask = std::uint64_t;  // bit j stands for byte j of a block

inline int popcount(Mask x) {
#if defined(__POPCNT__)
    return __builtin_popcountll(x);
#else
    // Without the processor's own instruction (not in the base x86-64 set) the compiler would
    // call a library routine.
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
#endif
}

inline int lowest(Mask x) { return __builtin_ctzll(x); }
inline int highest(Mask x) { return 63 - __builtin_clzll(x); }
// The table compress and the k-th bit without a bit deposit use these three; a build with both
// the processor's compress and its bit deposit leaves them unused.
//
// Whether the set bits of x (not 0) are one run. Without shifts, which cost more than one
// instruction where the build has only the base x86-64 set.
[[maybe_unused]] inline bool one_run(Mask x) { return ((x + (x & (0 - x))) & x) == 0; }

// For each pattern of 8 bits, the positions of its set bits in order: where the kept bytes of
// 8 bytes come from.
[[maybe_unused]] inline constexpr auto PICKS = [] {
    std::array<std::array<std::uint8_t, 8>, 256> t{};
    for (int m = 0; m < 256; ++m) {
        int n = 0;
        for (int j = 0; j < 8; ++j)
            if (m >> j & 1) t[m][n++] = static_cast<std::uint8_t>(j);
    }
    return t;
}();

// For each pattern of 8 bits, how many are set.
[[maybe_unused]] inline constexpr auto COUNTS = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned m = 0; m < 256; ++m) t[m] = static_cast<std::uint8_t>(std::popcount(m));
    return t;
}();

#if !defined(ZEPRA_PDEP)
// The position of the k-th set bit of x (k from 1), which has at least k, where the processor
// has no instruction that deposits bits.
inline int kth_bit(Mask x, int k) {
    // The byte where the running count of bits reaches k, then the bit inside it.
    Mask c = x - ((x >> 1) & 0x5555555555555555u);
    c = (c & 0x3333333333333333u) + ((c >> 2) & 0x3333333333333333u);
    c = (c + (c >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    const Mask running = c * 0x0101010101010101u;  // byte i: the bits in bytes 0 to i
    const Mask wanted = 0x0101010101010101u * static_cast<Mask>(k);
    const Mask reached = ((running | 0x8080808080808080u) - wanted) & 0x8080808080808080u;
    const int byte = lowest(reached) / 8;
    const int left = k - (byte > 0 ? static_cast<int>(running >> (8 * byte - 8) & 0xFF) : 0);
    return 8 * byte + PICKS[x >> (8 * byte) & 0xFF][left - 1];
}
#endif

// The bytes after the k-th kept byte, of `count` kept ones: all of them for k of 0 or less,
// none when the block keeps fewer than k.
inline Mask after_kth(Mask kept, int count, std::int64_t k) {
#if defined(ZEPRA_PDEP)
    // Without a branch: where a line breaks inside a block is not for a predictor to guess.
    (void)count;
    const Mask bit = _pdep_u64(Mask{1} << ((k - 1) & 63), kept);  // 0 when fewer are kept
    const Mask after = k > static_cast<std::int64_t>(BLOCK) ? 0 : ~(bit | (bit - 1));
    return k <= 0 ? ~Mask{0} : after;
#else
    if (k <= 0) return ~Mask{0};
    if (k > count) return 0;
    // Text keeps a run of bytes more often than not.
    const int at =
        one_run(kept) ? lowest(kept) + static_cast<int>(k) - 1 : kth_bit(kept, static_cast<int>(k));
    return at == 63 ? 0 : ~Mask{0} << (at + 1);
#endif
}

struct Masks {
    Mask kept;    // 32 to 127
    Mask ends;    // the line-end byte
    Mask spaces;  // 32
};

#if defined(ZEPRA_VECTOR_COMPRESS)
// Bytes 128 to 255 are negative as signed bytes, so "greater than 31" is 32 to 127.
inline Masks masks_of(const std::uint8_t* p, int car) {
    const __m512i v = _mm512_loadu_si512(p);
    Masks m{_mm512_cmpgt_epi8_mask(v, _mm512_set1_epi8(31)),
            _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(car))),
            _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(32))};
    if (car < 0 || car > 255) m.ends = 0;
    return m;
}
#elif defined(ZEPRA_VECTOR_MASKS)
inline Mask bits16(__m128i m) { return static_cast<std::uint32_t>(_mm_movemask_epi8(m)); }

// Bytes 128 to 255 are negative as signed bytes, so "greater than 31" is 32 to 127.
inline Masks masks_of(const std::uint8_t* p, int car) {
    const __m128i below = _mm_set1_epi8(31);
    const __m128i space = _mm_set1_epi8(32);
    const __m128i end = _mm_set1_epi8(static_cast<char>(car));
    Masks m{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        m.kept |= bits16(_mm_cmpgt_epi8(v, below)) << (16 * k);
        m.spaces |= bits16(_mm_cmpeq_epi8(v, space)) << (16 * k);
        m.ends |= bits16(_mm_cmpeq_epi8(v, end)) << (16 * k);
    }
    if (car < 0 || car > 255) m.ends = 0;
    return m;
}
#else
inline constexpr std::uint64_t ONES = 0x0101010101010101u;
inline constexpr std::uint64_t HIGHS = 0x8080808080808080u;
inline constexpr std::uint64_t LOWS = 0x7F7F7F7F7F7F7F7Fu;

// The high bit of each byte, gathered into 8 bits in byte order.
inline Mask gather(std::uint64_t highs) { return ((highs >> 7) * 0x0102040810204080u) >> 56; }

// The bytes equal to zero, as high bits; exact, without carries between bytes.
inline std::uint64_t zero_bytes(std::uint64_t x) { return ~(((x & LOWS) + LOWS) | x) & HIGHS; }

inline Masks masks_of(const std::uint8_t* p, int car) {
    const std::uint64_t end = ONES * static_cast<std::uint8_t>(car);
    Masks m{0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        std::uint64_t x;
        std::memcpy(&x, p + 8 * k, 8);
        m.kept |= gather(((x & LOWS) + 0x6060606060606060u) & ~x & HIGHS) << (8 * k);
        m.spaces |= gather(zero_bytes(x ^ (ONES * 32))) << (8 * k);
        m.ends |= gather(zero_bytes(x ^ end)) << (8 * k);
    }
    if (car < 0 || car > 255) m.ends = 0;
    return m;
}
#endif

// Copies the `count` bytes of the block at p that `sel` marks to d, in order, with the byte
// that `patch` marks (none, or one of them) as `car`; returns the end of what was copied. It may
// store up to a whole block beyond that end, and read p[0..2 * BLOCK).
inline std::uint8_t* compress(std::uint8_t* d, const std::uint8_t* p, Mask sel, int count,
                              Mask patch = 0, int car = 0) {
    if (sel == 0) return d;
#if defined(ZEPRA_VECTOR_COMPRESS)
    const __m512i v = _mm512_mask_mov_epi8(_mm512_loadu_si512(p), patch,
                                           _mm512_set1_epi8(static_cast<char>(car)));
    _mm512_storeu_si512(d, _mm512_maskz_compress_epi8(sel, v));
    return d + count;
#else
    std::uint8_t* const start = d;
    const int from = lowest(sel);
    const Mask first_run = sel & ~(sel + (sel & (0 - sel)));
    const Mask rest = sel ^ first_run;
    if (rest == 0) {
        std::memcpy(d, p + from, BLOCK);
    } else if (one_run(rest)) {
        // Two runs, as text around a line end dropped: two copies.
        std::memcpy(d, p + from, BLOCK);
        std::memcpy(d + popcount(first_run), p + lowest(rest), BLOCK);
    } else {
        for (int g = from / 8; g <= highest(sel) / 8; ++g) {
            const auto bits = static_cast<unsigned>(sel >> (8 * g) & 0xFF);
            const std::uint8_t* q = p + 8 * g;
            for (int k = 0; k < 8; ++k) d[k] = q[PICKS[bits][k]];
            d += COUNTS[bits];
        }
    }
    if (patch != 0) start[popcount(sel & (patch - 1))] = static_cast<std::uint8_t>(car);
    return start + count;
#endif
}

}  // namespace ZEPRA_BLOCK_PATH
}  // namespace zepra::conversion::blocks
