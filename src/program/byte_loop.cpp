// The block filter. The input goes in blocks of 64 bytes; for each block three masks say which
// bytes the copy rule keeps (32 to 127), which are the line-end byte and which are spaces
// (block_masks.h makes them, and the compress).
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
// Settings other than the space 32 and the highest copied byte 127 (which start-up fixes),
// and a hard limit below 0, take the rules byte by byte.

#include "program/byte_loop.h"

#include "frame/channels/channels.h"
#include "program/block_masks.h"
#include "program/filter.h"

#include <algorithm>
#include <cstring>

namespace zepra::conversion {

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
