// The block filter. The input goes in blocks of 16 bytes; for each block three masks say which
// bytes the copy rule keeps (32 to 127), which are the line-end byte and which are spaces.
// Where no rule can fire inside the block (no line-end byte, and the column stays within the
// margin and the hard limit after the block's kept bytes) the kept bytes are copied out
// compressed. Otherwise the masks give the byte where the next rule fires: the first line-end
// byte, the first space once the column is past the margin, or the first byte once it is past
// the hard limit. The kept bytes before it are copied compressed, that byte takes the four
// rules as P_DO_CHECK has them, and the block goes on after it.
//
// The masks come from SSE2 compares where the build has them, else from arithmetic on 64-bit
// words; the compress is the processor's own instruction where the build has AVX-512 VBMI2,
// else a copy for a run of kept bytes and a byte loop without branches for the rest. Settings
// other than the space 32 and the highest copied byte 127 (which start-up fixes) take the rules
// byte by byte.

#include "conversion/byte_loop.h"

#include "conversion/channels.h"
#include "conversion/filter.h"

#include <algorithm>
#include <cstring>

#if !defined(ZEPRA_SIMD) || ZEPRA_SIMD
#if defined(__SSE2__)
#define ZEPRA_VECTOR_MASKS 1
#include <immintrin.h>
#endif
#if defined(__AVX512VBMI2__) && defined(__AVX512VL__)
#define ZEPRA_VECTOR_COMPRESS 1
#endif
#endif

namespace zepra::conversion {

namespace {

constexpr std::size_t BLOCK = 16;
// Input filtered between two hand-overs to channel #2. A byte puts at most three bytes, and a
// compress stores a whole block, so the output of a stretch fits OUTPUT_ROOM.
constexpr std::size_t STRETCH = 1024;
constexpr std::size_t OUTPUT_ROOM = 3 * STRETCH + BLOCK;

inline int popcount16(std::uint32_t x) {
    // Without the processor's own instruction (not in the base x86-64 set) the compiler would
    // call a library routine.
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return static_cast<int>((x + (x >> 8)) & 0x1Fu);
}

inline int lowest(std::uint32_t x) { return __builtin_ctz(x); }

// For one block: bit j stands for byte j.
struct Masks {
    std::uint32_t kept;    // 32 to 127
    std::uint32_t ends;    // the line-end byte
    std::uint32_t spaces;  // 32
};

#if defined(ZEPRA_VECTOR_MASKS)
using Block = __m128i;

inline Block load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline std::uint32_t bits(__m128i m) { return static_cast<std::uint32_t>(_mm_movemask_epi8(m)); }

// Bytes 128 to 255 are negative as signed bytes, so "greater than 31" is 32 to 127.
inline Masks masks_of(Block v, int car) {
    Masks m;
    m.kept = bits(_mm_cmpgt_epi8(v, _mm_set1_epi8(31)));
    m.spaces = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(32)));
    m.ends = car >= 0 && car <= 255
                 ? bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(car))))
                 : 0;
    return m;
}
#else
using Block = const std::uint8_t*;

inline Block load(const std::uint8_t* p) { return p; }

constexpr std::uint64_t ONES = 0x0101010101010101u;
constexpr std::uint64_t HIGHS = 0x8080808080808080u;
constexpr std::uint64_t LOWS = 0x7F7F7F7F7F7F7F7Fu;

// The high bit of each byte, gathered into the low 8 bits in byte order.
inline std::uint32_t bits(std::uint64_t highs) {
    return static_cast<std::uint32_t>(((highs >> 7) * 0x0102040810204080u) >> 56);
}

// The bytes equal to zero, as high bits; exact, without carries between bytes.
inline std::uint64_t zero_bytes(std::uint64_t x) { return ~(((x & LOWS) + LOWS) | x) & HIGHS; }

inline Masks masks_of8(std::uint64_t x, int car) {
    Masks m;
    m.kept = bits(((x & LOWS) + 0x6060606060606060u) & ~x & HIGHS);
    m.spaces = bits(zero_bytes(x ^ (ONES * 32)));
    m.ends = car >= 0 && car <= 255 ? bits(zero_bytes(x ^ (ONES * static_cast<std::uint64_t>(car))))
                                    : 0;
    return m;
}

inline Masks masks_of(Block p, int car) {
    std::uint64_t lo;
    std::uint64_t hi;
    std::memcpy(&lo, p, 8);
    std::memcpy(&hi, p + 8, 8);
    const Masks a = masks_of8(lo, car);
    const Masks b = masks_of8(hi, car);
    return Masks{a.kept | b.kept << 8, a.ends | b.ends << 8, a.spaces | b.spaces << 8};
}
#endif

// Copies the bytes of p that `sel` marks to d, in order; returns the end of what was copied.
// It may store up to a whole block beyond that end.
inline std::uint8_t* compress(std::uint8_t* d, const std::uint8_t* p, [[maybe_unused]] Block v,
                              std::uint32_t sel) {
    if (sel == 0) return d;
#if defined(ZEPRA_VECTOR_COMPRESS)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_maskz_compress_epi8(static_cast<__mmask16>(sel), v));
#else
    const int from = lowest(sel);
    const std::uint32_t run = sel >> from;
    if ((run & (run + 1)) == 0) {
        std::memcpy(d, p + from, BLOCK);  // a run of kept bytes
    } else {
        std::uint8_t* o = d;
        for (int j = from; j < static_cast<int>(BLOCK); ++j) {
            *o = p[j];
            o += (sel >> j) & 1;
        }
    }
#endif
    return d + popcount16(sel);
}

// The bytes after the k-th kept byte (k from 1): all of them for k of 0 or less, none when the
// block keeps fewer than k.
inline std::uint32_t after_kth(std::uint32_t kept, std::int64_t k) {
    if (k <= 0) return ~0u;
    if (k > popcount16(kept)) return 0;
    for (; k > 1; --k) kept &= kept - 1;
    return ~((2u << lowest(kept)) - 1);
}

// Filters the bytes of one block that `todo` marks (a run from byte 0), p[0..BLOCK) readable.
inline std::uint8_t* filter_block(const FilterSettings& s, std::int64_t quiet, FilterState& st,
                                  const std::uint8_t* p, std::uint32_t todo, std::uint8_t* d) {
    const Block v = load(p);
    const Masks m = masks_of(v, s.car);
    while (todo != 0) {
        const std::uint32_t kept = m.kept & todo;
        const std::int64_t col = st.count;
        std::uint32_t fire = 0;
        if ((m.ends & todo) != 0 || col + popcount16(kept) > quiet) {
            fire = (m.ends | (m.spaces & after_kth(kept, s.margin - col + 1)) |
                    after_kth(kept, s.last - col + 1)) &
                   todo;
        }
        if (fire == 0) {
            d = compress(d, p, v, kept);
            st.count += popcount16(kept);
            const int top = 31 - __builtin_clz(todo);
            st.grab = p[top];
            st.flag = (kept >> top & 1) ? 0 : 1;
            return d;
        }
        const int at = lowest(fire);
        const std::uint32_t before = (1u << at) - 1;
        d = compress(d, p, v, kept & before);
        st.count += popcount16(kept & before);
        d += apply_rules(s, st, p[at], d);
        todo &= ~((2u << at) - 1);
    }
    return d;
}

// Filters p[0..n) into d; returns the end of the output.
std::uint8_t* filter_stretch(const FilterSettings& s, FilterState& st, const std::uint8_t* p,
                             std::size_t n, std::uint8_t* d) {
    if (s.sp != 32 || s.big != 127) {
        for (std::size_t i = 0; i < n; ++i) d += apply_rules(s, st, p[i], d);
        return d;
    }
    // The highest column at which a block may start and no rule fire inside it.
    const std::int64_t quiet = std::min(s.margin, s.last);
    std::size_t i = 0;
    // A run of kept bytes is copied with a whole-block load from where it starts, so whole
    // blocks stop one block before the end; the rest goes through a copy with room behind it.
    for (; i + 2 * BLOCK <= n; i += BLOCK) d = filter_block(s, quiet, st, p + i, 0xFFFF, d);
    std::uint8_t tail[3 * BLOCK] = {};
    std::memcpy(tail, p + i, n - i);
    for (std::size_t t = 0; i < n; i += BLOCK, t += BLOCK) {
        const std::size_t k = std::min(BLOCK, n - i);
        d = filter_block(s, quiet, st, tail + t, (1u << k) - 1, d);
    }
    return d;
}

}  // namespace

void filter_bytes(Task& task, const std::uint8_t* p, std::size_t n) {
    ConversionState& c = task.conv;
    const FilterSettings s = filter_settings(c);
    FilterState st{c.L_COUNT, c.L_GRAB, c.L_FLAG};
    std::uint8_t out[OUTPUT_ROOM];
    for (std::size_t i = 0; i < n; i += STRETCH) {
        const std::size_t k = std::min(STRETCH, n - i);
        const std::uint8_t* end = filter_stretch(s, st, p + i, k, out);
        put_bytes(task, OUTPUT_CHANNEL, out, static_cast<std::size_t>(end - out));
    }
    c.L_COUNT = st.count;
    c.L_GRAB = st.grab;
    c.L_FLAG = st.flag;
}

ConvertResult convert_bytes_per_byte(Task& task, std::uint64_t max_bytes) {
    ConvertResult r;
    while (r.bytes < max_bytes) {
        if (EOF_(task, INPUT_CHANNEL)) {
            r.at_end = true;
            break;
        }
        task.conv.L_GRAB = ASC(INPSTR(task, 1, INPUT_CHANNEL));
        P_DO_CHECK(task);
        ++r.bytes;
    }
    return r;
}

ConvertResult convert_bytes(Task& task, std::uint64_t max_bytes) {
    ConvertResult r;
    while (r.bytes < max_bytes) {
        const std::span<const std::uint8_t> ready = input_span(task, INPUT_CHANNEL);
        if (!ready.empty()) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(ready.size(), max_bytes - r.bytes));
            filter_bytes(task, ready.data(), n);
            take_input(task, INPUT_CHANNEL, n);
            r.bytes += n;
            continue;
        }
        // An empty buffer, or a Ctrl-Z as its last byte: the end-of-file rule decides, and
        // reads on.
        if (EOF_(task, INPUT_CHANNEL)) {
            r.at_end = true;
            break;
        }
        if (!input_span(task, INPUT_CHANNEL).empty()) continue;
        task.conv.L_GRAB = ASC(INPSTR(task, 1, INPUT_CHANNEL));
        P_DO_CHECK(task);
        ++r.bytes;
    }
    return r;
}

}  // namespace zepra::conversion
