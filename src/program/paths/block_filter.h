#pragma once
// The block filter, compiled once for each vector path by paths/*.cpp, which name the path in
// ZEPRA_BLOCK_PATH first. The input goes in blocks of 64 bytes; for each block three masks say
// which bytes the copy rule keeps (32 to 127), which are the line-end byte and which are
// spaces (block_masks.h makes them, and the compress).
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

#include "program/block_masks.h"
#include "program/filter.h"
#include "program/vector_path.h"

#include <cstring>

namespace zepra::conversion::paths::ZEPRA_BLOCK_PATH {

namespace {

using namespace blocks;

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

// The worst room one block takes: three bytes a byte, and a compress's store of a block
// behind that.
constexpr std::size_t BLOCK_ROOM = MOST_PER_BYTE * BLOCK + BLOCK;

}  // namespace

// A block may be read a block past its end, so whole blocks stop one block before the end of
// the input; the rest goes through copies with room behind them. Where the room left might
// not hold the worst of what comes next, the filter stops.
Filtered filter_blocks(const FilterSettings& settings, std::int64_t quiet, FilterState& state,
                       const std::uint8_t* const p, const std::size_t n, std::uint8_t* const out,
                       const std::size_t out_size) {
    // Locals of their own: the stores through d could otherwise change the caller's.
    const FilterSettings s = settings;
    FilterState st = state;
    std::uint8_t* d = out;
    std::uint8_t* const end = out + out_size;
    std::size_t i = 0;
    for (; i + 2 * BLOCK <= n && static_cast<std::size_t>(end - d) >= BLOCK_ROOM; i += BLOCK)
        d = filter_block(s, quiet, st, p + i, ~Mask{0}, d);
    if (i < n && i + 2 * BLOCK > n &&
        static_cast<std::size_t>(end - d) >= MOST_PER_BYTE * (n - i)) {
        std::uint8_t tail[4 * BLOCK] = {};
        std::memcpy(tail, p + i, n - i);
        std::uint8_t made[2 * BLOCK_ROOM];
        std::uint8_t* m = made;
        for (std::size_t t = 0; i < n; i += BLOCK, t += BLOCK) {
            const std::size_t k = n - i < BLOCK ? n - i : BLOCK;
            m = filter_block(s, quiet, st, tail + t, k == BLOCK ? ~Mask{0} : (Mask{1} << k) - 1, m);
        }
        std::memcpy(d, made, static_cast<std::size_t>(m - made));
        d += m - made;
        i = n;
    }
    state = st;
    return {i, static_cast<std::size_t>(d - out)};
}

}  // namespace zepra::conversion::paths::ZEPRA_BLOCK_PATH
