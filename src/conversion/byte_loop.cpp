#include "conversion/byte_loop.h"

#include "conversion/channels.h"
#include "conversion/filter.h"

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

RunClasses classes_of(const ConversionState& c) {
    RunClasses r;
    for (int b = 0; b < 256; ++b) {
        bool copied = b >= c.L_SP && b <= c.L_BIG && b != c.L_CAR;
        r.any[b] = copied;
        r.no_space[b] = copied && b != c.L_SP;
    }
    r.standard = c.L_SP == 32 && c.L_BIG == 127 && (c.L_CAR < 32 || c.L_CAR > 127);
    return r;
}

// Length of the prefix of p[0..n) whose bytes all have the class. With the standard settings
// the classes are "signed byte >= 32" and "signed byte >= 33", 16 bytes a compare.
std::size_t scan(const std::uint8_t* p, std::size_t n, const std::array<bool, 256>& cls,
                 bool standard, int lowest) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if (standard) {
        const __m128i below = _mm_set1_epi8(static_cast<char>(lowest - 1));
        for (; i + 16 <= n; i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            int ok = _mm_movemask_epi8(_mm_cmpgt_epi8(v, below));
            if (ok != 0xFFFF) return i + static_cast<std::size_t>(__builtin_ctz(~ok & 0xFFFF));
        }
    }
#else
    (void)standard;
    (void)lowest;
#endif
    while (i < n && cls[p[i]]) ++i;
    return i;
}

// The bytes of a run go to channel #2 as PRCHR would put them one by one: the buffer is
// written out at the moment it fills.
void put_run(Task& task, const std::uint8_t* p, std::size_t n) {
    SETFH(task, OUTPUT_CHANNEL);
    ChannelBlock* out = open_block(task.conv, OUTPUT_CHANNEL);
    if (!out || out->mode != MODE_OUTPUT) {
        for (std::size_t i = 0; i < n; ++i) PRCHR(task, p[i]);  // raises the error PRCHR gives
        return;
    }
    while (n > 0) {
        std::size_t take = std::min<std::size_t>(n, out->capacity - out->position);
        std::memcpy(out->buffer + out->position, p, take);
        out->position += static_cast<std::uint32_t>(take);
        out->dirty = true;
        p += take;
        n -= take;
        if (out->position >= out->capacity) write_out(task, OUTPUT_CHANNEL, *out);
    }
}

// Filters p[0..n) as n calls of P_DO_CHECK would.
void filter_bytes(Task& task, const RunClasses& cls, const std::uint8_t* p, std::size_t n) {
    ConversionState& c = task.conv;
    std::size_t i = 0;
    while (i < n) {
        std::int64_t count = c.L_COUNT;
        std::int64_t soft_limit = std::min<std::int64_t>(c.L_C1, c.L_LAST);
        std::size_t left = n - i;
        std::size_t span_any = static_cast<std::size_t>(
            std::clamp<std::int64_t>(soft_limit - count + 1, 0, static_cast<std::int64_t>(left)));
        std::size_t span_all = static_cast<std::size_t>(
            std::clamp<std::int64_t>(c.L_LAST - count + 1, 0, static_cast<std::int64_t>(left)));
        std::size_t run = scan(p + i, span_any, cls.any, cls.standard, 32);
        if (run == span_any && span_all > span_any) {
            run += scan(p + i + run, span_all - run, cls.no_space, cls.standard, 33);
        }
        if (run > 0) {
            put_run(task, p + i, run);
            c.L_COUNT += static_cast<std::int32_t>(run);
            c.L_GRAB = p[i + run - 1];
            c.L_FLAG = 0;
            i += run;
            if (i == n) break;
        }
        c.L_GRAB = p[i++];
        P_DO_CHECK(task);
    }
}

}  // namespace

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
    RunClasses cls = classes_of(task.conv);
    while (r.bytes < max_bytes) {
        ChannelBlock* in = open_block(task.conv, INPUT_CHANNEL);
        if (in && in->mode == MODE_INPUT && in->valid - in->position >= 2) {
            // While two or more bytes are unread, EOF is false without touching the disk, so
            // all but the last can be taken at once.
            std::uint64_t n = std::min<std::uint64_t>(in->valid - in->position - 1,
                                                      max_bytes - r.bytes);
            const std::uint8_t* p = in->buffer + in->position;
            in->position += static_cast<std::uint32_t>(n);
            filter_bytes(task, cls, p, static_cast<std::size_t>(n));
            r.bytes += n;
            continue;
        }
        // The last byte of a buffer, or an empty one: the end-of-file rule decides.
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

}  // namespace zepra::conversion
