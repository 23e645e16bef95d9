#include "program/byte_loop.h"

#include "frame/channels/channels.h"
#include "program/filter.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zepra::conversion {

namespace {

// Which bytes a run may hold, from the filter's current settings. A byte is copied as itself,
// with no line end before it, when it lies in L_SP..L_BIG, is not the line-end byte, and the
// column allows it: any such byte while the count is at most min(L_C1, L_LAST), and any but
// the space while it is at most L_LAST.
struct RunClasses {
    std::array<bool, 256> any{};       // copied while the count is at most min(L_C1, L_LAST)
    std::array<bool, 256> no_space{};  // copied while the count is at most L_LAST
    bool standard = false;             // L_SP 32, L_BIG 127, L_CAR outside 32..127
};

RunClasses classes_of(const ConversionVars& c) {
    RunClasses r;
    for (int b = 0; b < 256; ++b) {
        bool copied = b >= c.L_SP && b <= c.L_BIG && b != c.L_CAR;
        r.any[b] = copied;
        r.no_space[b] = copied && b != c.L_SP;
    }
    r.standard = c.L_SP == 32 && c.L_BIG == 127 && (c.L_CAR < 32 || c.L_CAR > 127);
    return r;
}

// Length of the prefix of p[0..span) whose bytes all have the class; p[0..avail) may be read
// (avail >= span). With the standard settings the classes are "signed byte >= 32" and
// "signed byte >= 33", tested 16 bytes a compare, also across the span's end.
std::size_t scan(const std::uint8_t* p, std::size_t span, std::size_t avail,
                 const std::array<bool, 256>& cls, bool standard, int lowest) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if (standard) {
        const __m128i below = _mm_set1_epi8(static_cast<char>(lowest - 1));
        for (; i < span && avail - i >= 16; i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            unsigned ok = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, below)));
            if (ok != 0xFFFF) {
                return std::min(span, i + static_cast<std::size_t>(__builtin_ctz(~ok)));
            }
        }
        if (i >= span) return span;
    }
#else
    (void)standard;
    (void)lowest;
    (void)avail;
#endif
    while (i < span && cls[p[i]]) ++i;
    return i;
}

// The filter's settings and state while a stretch of input is filtered.
struct FilterVars {
    std::int32_t car, margin, last, sp, big;
    std::int32_t count, grab, flag;
};

// After this many runs in a row shorter than SHORT_RUN, the next window is looked at for
// density (a line end's CR LF alone makes one short run).
constexpr std::size_t SHORT_RUN = 8;
constexpr int DENSE_AFTER = 3;
// The fast path runs while the buffer has at least this much room, so that no run or rule
// in it needs to look for the write-out.
constexpr std::ptrdiff_t FAST_ROOM = 64;

// Channel #2's buffer, filled as PRCHR fills it: the buffer is written out at the moment its
// last byte is put in. The position lives in a register while the sink works (stores through
// the byte pointer would otherwise make the compiler reload it after every byte); the block
// is brought up to date before every write-out and when the sink is done.
class OutputSink {
public:
    OutputSink(Program& task, ChannelBlock& block)
        : m_task(task), m_block(block), m_buffer(block.buffer), m_position(block.position),
          m_capacity(block.capacity) {}
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    void put(std::uint8_t byte) {
        m_buffer[m_position++] = byte;
        m_wrote = true;
        if (m_position >= m_capacity) full();
    }

    void put_run(const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            std::size_t take = std::min<std::size_t>(n, m_capacity - m_position);
            std::memcpy(m_buffer + m_position, p, take);
            m_position += static_cast<std::uint32_t>(take);
            m_wrote = true;
            p += take;
            n -= take;
            if (m_position >= m_capacity) full();
        }
    }

    // A window dense with bytes that rules touch (random data) goes byte by byte without
    // looking for runs: each byte puts at most three bytes, so with room for 64 of them
    // the buffer cannot fill inside the window.
    [[gnu::noinline]] bool put_window_by_rules(FilterVars& v, const std::uint8_t* p, std::size_t n) {
        if (m_capacity - m_position < 3 * 64 + 4) return false;
        FilterVars w = v;
        std::uint8_t* const start = m_buffer + m_position;
        std::uint8_t* d = start;
        for (std::size_t k = 0; k < n; ++k) d += rules_into(d, w, p[k]);
        m_position = static_cast<std::uint32_t>(d - m_buffer);
        m_wrote = m_wrote | (d != start);
        v = w;
        if (m_position >= m_capacity) full();
        return true;
    }

    // The four rules for one byte, without a branch on which of them fire: up to three line
    // ends and the byte are stored at d and the count of bytes put is returned. d must have
    // room for four. Only with the standard settings (the space 32, the highest copied byte
    // 127), which stand here as constants so that the loop keeps its variables in registers.
    static std::uint32_t rules_into(std::uint8_t* d, FilterVars& v, std::int32_t byte) {
        constexpr std::int32_t SP = 32;
        constexpr std::int32_t BIG = 127;
        const bool r1 = byte == v.car;
        std::int32_t count = r1 ? 0 : v.count;
        const bool r2 = (v.margin < count) & (byte == SP);
        const std::int32_t grab = r2 ? 255 : byte;
        count = r2 ? 0 : count;
        const bool r3 = v.last < count;
        count = r3 ? 0 : count;
        const bool copied = static_cast<std::uint32_t>(grab - SP) <= static_cast<std::uint32_t>(BIG - SP);
        const auto line_end = static_cast<std::uint8_t>(v.car);
        std::uint32_t n = 0;
        d[n] = line_end;
        n += r1;
        d[n] = line_end;
        n += r2;
        d[n] = line_end;
        n += r3;
        d[n] = static_cast<std::uint8_t>(grab);
        n += copied;
        // Arithmetic, not a choice: on random data a branch here is a coin toss.
        v.count = count + static_cast<std::int32_t>(copied);
        v.flag = 1 - static_cast<std::int32_t>(copied);
        v.grab = grab;
        return n;
    }

#if defined(__SSE2__)
    // With the standard classes: scans a run and copies it in the same pass, 16 bytes at a
    // time straight into the buffer. The run stops early where the buffer fills; the caller's
    // next round goes on after the write-out.
    std::size_t copy_standard_run(const std::uint8_t* p, std::size_t span_any,
                                  std::size_t span_all, std::size_t avail) {
        std::uint8_t* dst = m_buffer + m_position;
        std::size_t room = m_capacity - m_position;
        std::size_t run = scan_copy(p, 0, span_any, avail, dst, room, 31);
        if (run == span_any && span_all > span_any) {
            run = scan_copy(p, run, span_all, avail, dst, room, 32);
        }
        if (run > 0) {
            m_position += static_cast<std::uint32_t>(run);
            m_wrote = true;
            if (m_position >= m_capacity) full();
        }
        return run;
    }
#endif

#if defined(__SSE2__)
    // Text with the usual settings, where the window from the margin up to the hard limit
    // fits one 32-byte load: a line at a time with the least bookkeeping. A scan copies the
    // line up to the byte outside 32..127 that ends it; a soft break is the first space in
    // the window, stored over it; where the window holds none and the line goes on, the line
    // stops at the hard limit and the rules take that byte; then the bytes outside 32..127
    // (a CR LF) put their line ends. It stops, leaving the rest to the careful path, where a
    // scan could pass the end of what may be read or stored, and after DENSE_AFTER short
    // runs in a row; it returns the bytes it took.
    [[gnu::noinline]] std::size_t put_lines(FilterVars& v, const std::uint8_t* p, std::size_t n,
                          std::size_t readable, int& short_runs_io) {
        int short_runs = short_runs_io;  // in a register, not stored after every run
        std::uint8_t* mark = m_buffer + m_position;  // where the bytes not yet counted begin
        std::uint8_t* const cap = m_buffer + m_capacity;
        // Stores may run into the buffer's slack; what lands there moves to the front when
        // the full buffer has been written out.
        std::uint8_t* const store_end = cap + BUFFER_SLACK;
        std::uint8_t* d = mark;
        const std::int64_t margin = v.margin;
        const std::int64_t last = v.last;
        const std::int32_t car = v.car;
        const auto line_end = static_cast<std::uint8_t>(car);
        const __m128i below = _mm_set1_epi8(31);
        std::int64_t col = v.count;
        std::size_t soft_at = SIZE_MAX;  // the last space a soft break took
        std::size_t i = 0;
        while (i < n) {
            // 16 bytes a step while they can be read, and stored with room behind them for
            // the four bytes of a rule.
            const std::size_t can_read = readable - i >= 16 ? readable - i - 15 : 0;
            const auto room = static_cast<std::size_t>(store_end - d);
            const std::size_t can_store = room >= 20 ? room - 19 : 0;
            const std::size_t lim = std::min({can_read, can_store, n - i});
            // Where the room ends the run first, the line goes on after the write-out.
            const bool room_ends = can_store < std::min(can_read, n - i);
            std::size_t run = 0;
            for (;; run += 16) {
                if (run >= lim) {
                    if (room_ends) break;
                    if (run < n - i) goto done;  // the end of what may be read
                    break;                       // the chunk ends inside the line
                }
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + run));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + run), b);
                const auto ok = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(b, below)));
                if (ok != 0xFFFF) {
                    run += static_cast<std::size_t>(__builtin_ctz(~ok));
                    break;
                }
            }
            run = std::min(run, n - i);
            // The byte at offset j of the line sees the column c + j - from: a space breaks
            // from margin - c + 1 past `from` on, any byte is past the hard limit from
            // last - c + 1 on, and the margin's rule comes first.
            bool cut = false;
            if (col + static_cast<std::int64_t>(run) > margin + 1) {
                std::int64_t c = col;
                std::int64_t from = 0;
                const auto end = static_cast<std::int64_t>(run);
                for (;;) {
                    const std::int64_t soft = from + std::max<std::int64_t>(0, margin - c + 1);
                    if (soft >= end) break;
                    if (i + static_cast<std::size_t>(soft) + 32 > readable) goto done;
                    // A column already past the hard limit (carried in from before) puts
                    // the first byte past it.
                    const std::int64_t hard = from + std::max<std::int64_t>(0, last - c + 1);
                    const std::int64_t high = std::min(hard, end - 1);
                    const std::uint32_t w = spaces32(p + i + static_cast<std::size_t>(soft)) &
                                            ((std::uint32_t{2} << (high - soft)) - 1);
                    if (w != 0) {
                        const std::int64_t x = soft + __builtin_ctz(w);
                        d[x] = line_end;
                        soft_at = i + static_cast<std::size_t>(x);
                        c = 0;
                        from = x + 1;
                        continue;
                    }
                    if (hard >= end) break;
                    run = static_cast<std::size_t>(hard);
                    cut = true;
                    break;
                }
                col = c + (static_cast<std::int64_t>(run) - from);
            } else {
                col += static_cast<std::int64_t>(run);
            }
            d += run;
            i += run;
            short_runs = run < SHORT_RUN ? short_runs + 1 : 0;
            if (i >= n) break;
            if (!cut && room_ends && static_cast<std::int8_t>(p[i]) >= 32) {
                // The run stopped for room, not at a byte outside 32..127.
                d = spill(d);
                mark = d;
                continue;
            }
            if (cut) {
                // The byte at the hard limit: a line end before it, then the byte.
                FilterVars w = v;
                w.count = static_cast<std::int32_t>(col);
                d += rules_into(d, w, p[i]);
                col = w.count;
                ++i;
            } else {
                // Bytes outside 32..127 are never copied and are no space: the line-end byte
                // puts a line end, and so does a byte past the hard limit (one at most).
                do {
                    const bool breaks = (p[i] == car) | (last < col);
                    *d = line_end;
                    d += breaks;
                    col = breaks ? 0 : col;
                    ++i;
                } while (i < n && static_cast<std::int8_t>(p[i]) < 32 && d < cap);
            }
            if (d >= cap) {
                d = spill(d);
                mark = d;
            }
            if (short_runs >= DENSE_AFTER) break;
        }
    done:
        short_runs_io = short_runs;
        if (i > 0) {
            const std::uint8_t b = p[i - 1];
            v.count = static_cast<std::int32_t>(col);
            const bool other = static_cast<std::int8_t>(b) < 32;
            const bool broke = !other && soft_at == i - 1;
            v.grab = broke ? 255 : b;
            v.flag = other || broke ? 1 : 0;
        }
        if (d >= cap) d = spill(d);
        else m_wrote = m_wrote | (d != mark);
        m_position = static_cast<std::uint32_t>(d - m_buffer);
        return i;
    }

    // The buffer filled during a step of the line path, which may have stored bytes past it
    // into the slack: the full buffer is written out, as PRCHR writes it when its last byte
    // goes in, and the bytes past it follow at the front (over more write-outs where the
    // capacity is smaller than they are). The step takes no read, so the reads and writes
    // come in the same order as byte by byte. Returns where the next byte goes.
    std::uint8_t* spill(std::uint8_t* d) {
        std::uint8_t* const cap = m_buffer + m_capacity;
        const auto over = static_cast<std::size_t>(d - cap);
        m_position = m_capacity;
        m_wrote = true;
        full();
        put_run(cap, over);
        return m_buffer + m_position;
    }

    // The spaces among the 32 bytes at p, a bit each.
    static std::uint32_t spaces32(const std::uint8_t* p) {
        const __m128i space = _mm_set1_epi8(32);
        const auto* q = reinterpret_cast<const __m128i*>(p);
        const auto low = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q), space)));
        const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q + 1), space)));
        return low | (high << 16);
    }
#endif

#if defined(__SSE2__)
    // The common path with the standard settings: a run (scanned and copied 16 bytes a step),
    // then the rules for the byte that ended it and for any bytes outside 32..127 right after
    // it, stored straight into the buffer with the state in locals. It stops where less than
    // FAST_ROOM is left in the buffer (the caller's careful path takes it to the write-out) or
    // after DENSE_AFTER short runs in a row, and returns the bytes it took.
    std::size_t put_standard(FilterVars& v, const std::uint8_t* p, std::size_t n,
                             std::size_t readable, int& short_runs) {
        FilterVars w = v;  // a copy that no byte store can alias
        std::uint8_t* const start = m_buffer + m_position;
        std::uint8_t* const cap = m_buffer + m_capacity;
        std::uint8_t* d = start;
        const std::int64_t margin = w.margin;
        const std::int64_t last = w.last;
        const auto line_end = static_cast<std::uint8_t>(w.car);
        std::size_t i = 0;
        while (i < n && cap - d >= FAST_ROOM) {
            const auto room = static_cast<std::size_t>(cap - d);
            // The stretch of bytes 32..127 up to the next byte outside them, copied as it is
            // scanned; it leaves room for the four bytes of a rule.
            const std::size_t limit = std::min(n - i, room - 4);
            std::size_t run = scan_copy(p + i, 0, limit, readable - i, d, room, 31);
            // Inside it, a space past the margin is a soft break: the line end takes the
            // space's place and the column starts again. A byte past the hard limit ends the
            // run, and the rules below take it.
            std::int64_t count = w.count;
            std::size_t from = 0;  // where the column was `count`
            bool ends_in_break = false;
            for (;;) {
                const std::size_t soft_at = from + static_cast<std::size_t>(std::clamp<std::int64_t>(
                    margin - count + 1, 0, static_cast<std::int64_t>(run - from)));
                const std::size_t hard_at = from + static_cast<std::size_t>(std::clamp<std::int64_t>(
                    last - count + 1, 0, static_cast<std::int64_t>(run - from)));
                const std::size_t x = first_space(p + i, soft_at, hard_at, readable - i);
                if (x < hard_at) {
                    d[x] = line_end;
                    count = 0;
                    from = x + 1;
                    ends_in_break = from == run;
                    continue;
                }
                run = hard_at;
                count += static_cast<std::int64_t>(hard_at - from);
                ends_in_break = ends_in_break && from == run;
                break;
            }
            short_runs = run < SHORT_RUN ? short_runs + 1 : 0;
            if (run > 0) {
                d += run;
                w.count = static_cast<std::int32_t>(count);
                w.grab = ends_in_break ? 255 : p[i + run - 1];
                w.flag = ends_in_break ? 1 : 0;
                i += run;
                if (i == n) break;
            }
            // Whatever ended the run, the rules take the next byte as P_DO_CHECK would.
            d += rules_into(d, w, p[i]);
            ++i;
            while (i < n && static_cast<std::int8_t>(p[i]) < 32 && cap - d >= 4) {
                d += rules_into(d, w, p[i]);
                ++i;
            }
            if (short_runs >= DENSE_AFTER) break;
        }
        m_position = static_cast<std::uint32_t>(d - m_buffer);
        m_wrote = m_wrote | (d != start);
        v = w;
        if (m_position >= m_capacity) full();
        return i;
    }
#endif

    // The first space in p[from..to), or `to`; p[0..readable) may be read (readable >= to).
    // The stretch between the margin and the hard limit is short: one pair of compares and
    // no branch on where the space lies.
    static std::size_t first_space(const std::uint8_t* p, std::size_t from, std::size_t to,
                                   std::size_t readable) {
        if (from >= to) return to;
        const std::size_t span = to - from;
        if (span <= 32 && readable - from >= 32) {
            const __m128i space = _mm_set1_epi8(32);
            const auto* q = reinterpret_cast<const __m128i*>(p + from);
            auto low = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q), space)));
            auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q + 1), space)));
            std::uint32_t spaces = low | (high << 16);
            spaces &= span == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << span) - 1;
            return spaces != 0 ? from + static_cast<std::size_t>(__builtin_ctz(spaces)) : to;
        }
        std::size_t x = from;
        while (x < to && p[x] != 32) ++x;
        return x;
    }

    // Not a destructor: a write error unwinds past the sink, and nothing is to be touched then.
    void sync() {
        if (!m_wrote) return;
        m_block.position = m_position;
        m_block.dirty = true;
        m_task.channels.print_channel = OUTPUT_CHANNEL;  // what SETFH #2 before each write does
    }

private:
    void full() {
        sync();
        write_out(m_task, OUTPUT_CHANNEL, m_block);
        m_position = m_block.position;
        m_wrote = false;
    }

#if defined(__SSE2__)
    // Bytes from i on that, read as signed, exceed `below`, up to `end`, copied to dst.
    static std::size_t scan_copy(const std::uint8_t* p, std::size_t i, std::size_t end,
                                 std::size_t avail, std::uint8_t* dst, std::size_t room,
                                 char below) {
        const __m128i limit = _mm_set1_epi8(below);
        // Whole 16-byte steps start below `stop`: inside the span, the input and the room.
        const std::size_t reach = std::min(avail, room);
        const std::size_t stop = reach >= 16 ? std::min(end, reach - 15) : 0;
        while (i < stop) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
            unsigned ok = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, limit)));
            if (ok != 0xFFFF) {
                return std::min(end, i + static_cast<std::size_t>(__builtin_ctz(~ok)));
            }
            i += 16;
        }
        end = std::min(end, room);
        while (i < end && static_cast<signed char>(p[i]) > below) {
            dst[i] = p[i];
            ++i;
        }
        return std::min(i, end);
    }
#endif

    Program& m_task;
    ChannelBlock& m_block;
    std::uint8_t* const m_buffer;
    std::uint32_t m_position;
    const std::uint32_t m_capacity;
    bool m_wrote = false;
};

#if defined(__SSE2__)
// For a 64-byte window: the bytes outside 32..127 (bytes 128 to 255 are negative as signed
// bytes), and the spaces.
struct WindowMasks {
    std::uint64_t other = 0;
    std::uint64_t space = 0;
};

WindowMasks masks_of(const std::uint8_t* p) {
    const __m128i thirty_two = _mm_set1_epi8(32);
    WindowMasks m;
    for (int k = 0; k < 4; ++k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        auto lt = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, thirty_two)));
        auto eq = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, thirty_two)));
        m.other |= std::uint64_t{lt} << (16 * k);
        m.space |= std::uint64_t{eq} << (16 * k);
    }
    return m;
}

// Bytes outside 32..127 in a window from which on it goes byte by byte.
constexpr int DENSE_WINDOW = 12;

// Without the processor's own instruction (not in the base x86-64 set) the compiler calls a
// library routine; this is a handful of instructions inline.
inline int popcount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

#endif

// Filters p[0..n) as n calls of P_DO_CHECK would: runs that no rule can touch are copied in
// bulk, every other byte takes the four rules written out as P_DO_CHECK has them.
void filter_with(Program& task, const RunClasses& cls, const std::uint8_t* p, std::size_t n,
                 std::size_t readable) {
    ConversionVars& c = task.conv;
    ChannelBlock* out = open_block(task.channels, OUTPUT_CHANNEL);
    if (!out || out->mode != MODE_OUTPUT) {
        // Whatever error the writes raise, P_DO_CHECK raises it at the same byte.
        for (std::size_t i = 0; i < n; ++i) {
            c.L_GRAB = p[i];
            P_DO_CHECK(task);
        }
        return;
    }
    OutputSink sink(task, *out);
    const std::int32_t car = c.L_CAR, margin = c.L_C1, last = c.L_LAST, sp = c.L_SP,
                       big = c.L_BIG;
    const std::int64_t soft_limit = std::min<std::int64_t>(margin, last);
    std::int32_t count = c.L_COUNT;
    std::int32_t grab = c.L_GRAB;
    std::int32_t flag = c.L_FLAG;
    std::size_t i = 0;

    // The four rules written out as P_DO_CHECK has them, for the byte at p[at].
    auto rules = [&](std::size_t at) {
        grab = p[at];
        if (grab == car) {
            sink.put(static_cast<std::uint8_t>(car));
            count = 0;
        }
        if (margin < count && grab == sp) {
            grab = 255;
            sink.put(static_cast<std::uint8_t>(car));
            count = 0;
        }
        if (last < count) {
            sink.put(static_cast<std::uint8_t>(car));
            count = 0;
        }
        if (grab < sp || grab > big) {
            flag = 1;
        } else {
            sink.put(static_cast<std::uint8_t>(grab));
            count += 1;
            flag = 0;
        }
    };

#if defined(__SSE2__)
    // Short runs in a row: the input may be dense with bytes that rules touch.
    int short_runs = 0;
    // The usual settings: the window from the margin up to the hard limit fits 32 bytes.
    const bool lines = cls.standard && margin >= 0 && margin <= last && last - margin < 32 &&
                       last <= (1 << 30);
#endif
    while (i < n) {
#if defined(__SSE2__)
        // Dense input (random data) goes a 64-byte window at a time byte by byte without
        // looking for runs; text, whose runs are long, never pays for the window's masks.
        if (short_runs >= DENSE_AFTER && cls.standard && readable - i >= 64 && n - i >= 64) {
            WindowMasks m = masks_of(p + i);
            if (popcount(m.other) >= DENSE_WINDOW) {
                FilterVars v{car, margin, last, sp, big, count, grab, flag};
                if (sink.put_window_by_rules(v, p + i, 64)) {
                    count = v.count;
                    grab = v.grab;
                    flag = v.flag;
                    i += 64;
                    continue;
                }
            }
        }
        if (cls.standard && last >= 0) {
            // The line path where the settings are the usual ones; what it leaves (the ends of
            // the buffers) goes the careful way below.
            FilterVars v{car, margin, last, sp, big, count, grab, flag};
            const std::size_t took = lines
                ? sink.put_lines(v, p + i, n - i, readable - i, short_runs)
                : sink.put_standard(v, p + i, n - i, readable - i, short_runs);
            count = v.count;
            grab = v.grab;
            flag = v.flag;
            i += took;
            if (i >= n) break;
            if (took > 0) continue;  // a dense stretch, or the buffer nearly full: look again
        }
#endif
        std::size_t left = n - i;
        std::size_t span_any = static_cast<std::size_t>(
            std::clamp<std::int64_t>(soft_limit - count + 1, 0, static_cast<std::int64_t>(left)));
        std::size_t span_all = static_cast<std::size_t>(
            std::clamp<std::int64_t>(last - std::int64_t{count} + 1, 0,
                                     static_cast<std::int64_t>(left)));
        std::size_t run;
#if defined(__SSE2__)
        if (cls.standard) {
            run = sink.copy_standard_run(p + i, span_any, span_all, left);
        } else
#endif
        {
            run = scan(p + i, span_any, left, cls.any, cls.standard, 32);
            if (run == span_any && span_all > span_any) {
                run += scan(p + i + run, span_all - run, left - run, cls.no_space, cls.standard,
                            33);
            }
            if (run > 0) sink.put_run(p + i, run);
        }
#if defined(__SSE2__)
        short_runs = run < SHORT_RUN ? short_runs + 1 : 0;
#endif
        if (run > 0) {
            count += static_cast<std::int32_t>(run);
            grab = p[i + run - 1];
            flag = 0;
            i += run;
            if (i == n) break;
        }
        rules(i++);
        // With the standard settings a byte outside 32..127 (the CR's LF) starts no run.
        if (cls.standard) {
            while (i < n && static_cast<std::int8_t>(p[i]) < 32) rules(i++);
        }
    }
    sink.sync();
    c.L_COUNT = count;
    c.L_GRAB = grab;
    c.L_FLAG = flag;
}

}  // namespace

void filter_bytes(Program& task, const std::uint8_t* p, std::size_t n, std::size_t readable) {
    filter_with(task, classes_of(task.conv), p, n, readable);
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

namespace {

// How many of channel #1's unread bytes EOF would call "not the end" without touching the
// disk, so that they can be taken at once: all of them, but for a last byte that is a Ctrl-Z
// (whether it ends the file depends on what follows). 0 when the channel is not open for input.
std::uint32_t bytes_without_end(const ChannelBlock* in) {
    if (!in || in->mode != MODE_INPUT || in->valid <= in->position) return 0;
    return in->valid - in->position - (in->buffer[in->valid - 1] == CTRL_Z ? 1 : 0);
}

}  // namespace

ConvertResult convert_bytes(Program& task, std::uint64_t max_bytes) {
    ConvertResult r;
    RunClasses cls = classes_of(task.conv);
    while (r.bytes < max_bytes) {
        ChannelBlock* in = open_block(task.channels, INPUT_CHANNEL);
        if (const std::uint32_t ready = bytes_without_end(in); ready > 0) {
            std::uint64_t n = std::min<std::uint64_t>(ready, max_bytes - r.bytes);
            const std::uint8_t* p = in->buffer + in->position;
            std::size_t readable = in->capacity + BUFFER_SLACK - in->position;
            in->position += static_cast<std::uint32_t>(n);
            filter_with(task, cls, p, static_cast<std::size_t>(n), readable);
            r.bytes += n;
            continue;
        }
        // An empty buffer, or a Ctrl-Z as its last byte: the end-of-file rule decides, and
        // reads ahead.
        if (EOF_(task, INPUT_CHANNEL)) {
            r.at_end = true;
            break;
        }
        // Not the end: what was read is taken at once on the next round.
        if (bytes_without_end(open_block(task.channels, INPUT_CHANNEL)) > 0) continue;
        task.conv.L_GRAB = ASC(INPSTR(task, 1, INPUT_CHANNEL));
        P_DO_CHECK(task);
        ++r.bytes;
    }
    return r;
}

}  // namespace zepra::conversion
