// The block filter. The input goes in blocks of 64 bytes; for each block three masks say which
// bytes the copy rule keeps (32 to 127), which are the line-end byte and which are spaces.
//
// The kept bytes and the line ends go out as they stand, and two of the rules that fire inside
// a block change no lengths: a line-end byte is its own line end, and a soft break puts its
// line end in the place of its space. So a block where the first rule to fire is one of these,
// and too few kept bytes follow it for another soft or hard break (only line ends can follow),
// is copied out compressed at once with that space replaced. That takes no branch on where the
// rules fire, which a branch predictor could not guess, and most blocks of text end there.
// Other blocks go from rule to rule: the masks give the byte where the next rule fires (the
// first line-end byte, the first space once the column is past the margin, the first byte once
// it is past the hard limit); a line end in place needs no more than a patch, and a hard break,
// which inserts a line end, takes that byte through the four rules as P_DO_CHECK has them.
//
// The masks come from AVX-512 compares where the build has the processor's compress, else from
// SSE2 compares where it has those, else from arithmetic on 64-bit words; the compress is the
// processor's own instruction where the build has AVX-512 VBMI2, else a copy for each of one or two
// runs of kept bytes (text around a dropped line end) and a table of where 8 bytes' kept bytes come
// from. Settings other than the space 32 and the highest copied byte 127 (which start-up fixes),
// and a hard limit below 0, take the rules byte by byte.

#include "program/byte_loop.h"

#include "frame/channels/channels.h"
#include "program/filter.h"

#include <algorithm>
#include <array>
#include <bit>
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

namespace zepra::conversion {

namespace {

constexpr std::size_t BLOCK = 64;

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
[[maybe_unused]] constexpr auto PICKS = [] {
    std::array<std::array<std::uint8_t, 8>, 256> t{};
    for (int m = 0; m < 256; ++m) {
        int n = 0;
        for (int j = 0; j < 8; ++j)
            if (m >> j & 1) t[m][n++] = static_cast<std::uint8_t>(j);
    }
    return t;
}();

// For each pattern of 8 bits, how many are set.
[[maybe_unused]] constexpr auto COUNTS = [] {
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
constexpr std::uint64_t ONES = 0x0101010101010101u;
constexpr std::uint64_t HIGHS = 0x8080808080808080u;
constexpr std::uint64_t LOWS = 0x7F7F7F7F7F7F7F7Fu;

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

// The filter's state after a block whose last byte is p[top], with the column it reached: that
// byte, and whether the copy rule dropped it; a soft break's space (marked in `softened`) goes
// as a dropped 255.
inline FilterState state_after(std::int64_t col, const std::uint8_t* p, int top, Mask kept,
                               Mask softened) {
    const bool soft_last = (softened >> top & 1) != 0;
    return {static_cast<std::int32_t>(col), soft_last ? 255 : p[top],
            (kept >> top & 1) != 0 && !soft_last ? 0 : 1};
}

// Filters the bytes of one block that `todo` marks (a run from byte 0); p[0..2 * BLOCK) may
// be read. Inlined into its loop: called, it keeps its state in memory between blocks.
[[gnu::always_inline]] inline std::uint8_t* filter_block(const FilterSettings& s,
                                                         std::int64_t quiet, FilterState& st,
                                                         const std::uint8_t* p, Mask todo,
                                                         std::uint8_t* d) {
    const Masks m = masks_of(p, s.car);
    // Line ends that go out once; a line-end byte that the copy rule keeps goes out twice.
    const Mask own_ends = (m.ends & m.kept) == 0 ? m.ends : 0;
    const Mask as_they_stand = m.kept | own_ends;
    // Spaces where a soft break puts its line end in place: not where the space is itself the
    // line-end byte, whose own line end comes first.
    const Mask spaces = m.spaces & ~m.ends;
    const int top = highest(todo);
    // The column in a local of its own: the stores through d could otherwise change st.
    std::int64_t col = st.count;
    {
        // The first rule to fire, and whether the block is done with it.
        const Mask kept = m.kept & todo;
        const int count = popcount(kept);
        const Mask soft = spaces & todo & after_kth(kept, count, s.margin - col + 1);
        const Mask hard = todo & after_kth(kept, count, s.last - col + 1);
        const Mask ends = m.ends & todo;
        const Mask fire = ends | soft | hard;
        const Mask first = fire & (0 - fire);
        const Mask after = first != 0 ? todo & ~(first | (first - 1)) : todo;
        const std::int64_t room = first != 0 ? quiet : static_cast<std::int64_t>(BLOCK);
        if ((first & ~(own_ends | soft)) == 0 && (ends & ~own_ends) == 0 &&
            popcount(kept & after) <= room) {
            const Mask out = as_they_stand & todo;
            std::uint8_t* const end = compress(d, p, out, popcount(out), first & soft, s.car);
            // The column counts from the last line end.
            const Mask resets = first | (ends & after);
            const Mask last = Mask{1} << highest(resets | 1);
            col = resets != 0 ? popcount(kept & ~(last | (last - 1))) : col + count;
            st = state_after(col, p, top, m.kept, first & soft);
            return end;
        }
        // A hard break, and again only line ends can follow: the bytes before it, its line
        // end, and the rest of the block. Random bytes take this way in one block of four.
        const Mask behind = kept & (after | first);  // the byte itself counts when kept
        if ((first & ~(own_ends | soft)) != 0 && (ends & ~own_ends) == 0 &&
            popcount(behind) <= quiet) {
            const Mask out = as_they_stand & todo;
            const Mask before = out & (first - 1);
            std::uint8_t* const mid = compress(d, p, before, popcount(before));
            *mid = static_cast<std::uint8_t>(s.car);
            std::uint8_t* const end = compress(mid + 1, p, out & ~before, popcount(out & ~before));
            const Mask resets = first | (ends & after);
            const Mask last = Mask{1} << highest(resets);
            col = popcount(behind & ~(last - 1));
            st = state_after(col, p, top, m.kept, 0);
            return end;
        }
    }
    Mask softened = 0;  // spaces put out as line ends
    for (;;) {
        const Mask out = as_they_stand & todo;
        std::uint8_t* const end = compress(d, p, out, popcount(out));
        Mask fire;
        for (;;) {
            const Mask kept = m.kept & todo;
            const int count = popcount(kept);
            const Mask soft = spaces & todo & after_kth(kept, count, s.margin - col + 1);
            const Mask hard = todo & after_kth(kept, count, s.last - col + 1);
            fire = (m.ends & todo) | soft | hard;
            const Mask first = fire & (0 - fire);
            if ((first & (own_ends | soft)) == 0) break;  // none, or a hard break
            // A line end in its own place, or in the place of a soft break's space.
            d[popcount(out & (first - 1))] = static_cast<std::uint8_t>(s.car);
            softened |= first & soft;
            todo &= ~(first | (first - 1));  // the bytes after it
            col = 0;
        }
        if (fire == 0) {
            col += popcount(m.kept & todo);
            st = state_after(col, p, top, m.kept, softened);
            return end;
        }
        // A hard break inserts a line end: the byte takes the rules, and the rest of the
        // block is copied out again behind it.
        const Mask first = fire & (0 - fire);
        const Mask before = first - 1;
        d += popcount(out & before);
        st.count = static_cast<std::int32_t>(col + popcount(m.kept & todo & before));
        d += apply_rules(s, st, p[lowest(first)], d);
        col = st.count;
        todo &= ~(first | before);
        if (todo == 0) return d;
    }
}

// Whether the settings take the rules byte by byte: the space 32 and the highest copied byte
// 127, which start-up fixes, are what the masks are made for, and a hard limit below 0 breaks
// again right after every line end, so that no line end stands in a place of its own.
bool per_byte(const FilterSettings& s) { return s.sp != 32 || s.big != 127 || s.last < 0; }

}  // namespace

// The output is made in place in channel #2's buffer. A step starts while the buffer has room
// left, and its output (at most three bytes a byte, and a compress's store of a block behind
// that) stays within the spare room behind the buffer, which put_room carries into the next.
void filter_bytes(Program& task, const std::uint8_t* p, std::size_t n) {
    static_assert(2 * BLOCK * 3 + BLOCK <= OUTPUT_SPARE,
                  "the last two blocks run into the spare room");
    ConversionVars& c = task.conv;
    const FilterSettings s = filter_settings(c);
    FilterState st{c.L_COUNT, c.L_GRAB, c.L_FLAG};
    // The most kept bytes that can follow a line end with no soft or hard break after them.
    const std::int64_t quiet = std::min(s.margin, s.last);
    std::size_t i = 0;
    while (i < n) {
        const std::span<std::uint8_t> room = output_room(task, OUTPUT_CHANNEL);
        std::uint8_t* d = room.data();
        const std::uint8_t* const full = room.data() + room.size();
        if (per_byte(s)) {
            for (; i < n && d < full; ++i) d += apply_rules(s, st, p[i], d);
        } else if (i + 2 * BLOCK <= n) {
            // A block may be read a block past its end, so whole blocks stop one block
            // before the end.
            for (; i + 2 * BLOCK <= n && d < full; i += BLOCK)
                d = filter_block(s, quiet, st, p + i, ~Mask{0}, d);
        } else {
            // The rest, through a copy with room behind it.
            std::uint8_t tail[4 * BLOCK] = {};
            std::memcpy(tail, p + i, n - i);
            for (std::size_t t = 0; i < n; i += BLOCK, t += BLOCK) {
                const std::size_t k = std::min(BLOCK, n - i);
                d = filter_block(s, quiet, st, tail + t, k == BLOCK ? ~Mask{0} : (Mask{1} << k) - 1,
                                 d);
            }
        }
        put_room(task, OUTPUT_CHANNEL, static_cast<std::size_t>(d - room.data()));
    }
    c.L_COUNT = st.count;
    c.L_GRAB = st.grab;
    c.L_FLAG = st.flag;
}

ConvertResult convert_bytes_per_byte(Program& task, std::uint64_t max_bytes) {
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

ConvertResult convert_bytes(Program& task, std::uint64_t max_bytes) {
    ConvertResult r;
    while (r.bytes < max_bytes) {
        const std::span<const std::uint8_t> ready = input_span(task, INPUT_CHANNEL);
        if (!ready.empty()) {
            const auto n = static_cast<std::size_t>(
                std::min<std::uint64_t>(ready.size(), max_bytes - r.bytes));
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
