#include "strip/line_ends.h"

#include "frame/channels/channels.h"
#include "program/byte_loop.h"

#include <algorithm>
#include <cstring>

namespace zepra::strip {

using conversion::ChannelBlock;
using conversion::INPUT_CHANNEL;

namespace {

const char* kind(int byte) { return byte == 13 ? "CR" : "LF"; }

}  // namespace

void LineEndWatch::look(Task& task) {
    if (m_kept_seen) return;
    const ChannelBlock* b = conversion::open_block(task.channels, INPUT_CHANNEL);
    if (!b || b->valid <= b->position) return;
    // Offsets in the input are taken modulo 2^32, as the channel counts them: between two
    // looks less than a buffer goes by.
    const std::uint32_t to = static_cast<std::uint32_t>(b->file_offset + b->valid);
    const std::uint32_t n = std::min(to - m_seen_to, b->valid - b->position);
    m_seen_to = to;
    if (n == 0) return;
    const std::uint8_t* p = b->buffer + (b->valid - n);
    const unsigned char other = m_kept == 13 ? 10 : 13;
    m_kept_seen = std::memchr(p, m_kept, n) != nullptr;
    if (!m_other) m_other = std::memchr(p, other, n) != nullptr;
}

std::string joined_reason(int kept) {
    const int other = kept == 13 ? 10 : 13;
    return std::string("holds only ") + kind(other) + " line ends, which --" +
           (kept == 13 ? "cr" : "lf") + " drops: its lines are joined into one";
}

namespace {

// The filter's four rules for one byte, as P_DO_CHECK applies them, counting instead of
// writing. `count` is the column count L_COUNT.
void count_byte(const conversion::ConversionVars& c, std::int32_t grab, std::int32_t& count,
                CheckCounts& k) {
    bool written_as_line_end = false;
    if (grab == c.L_CAR) {
        count = 0;
        written_as_line_end = true;
    }
    if (c.L_C1 < count && grab == c.L_SP) {
        grab = 255;
        ++k.margin_breaks;
        count = 0;
        written_as_line_end = true;
    }
    if (c.L_LAST < count) {
        ++k.hard_breaks;
        count = 0;
    }
    if (grab < c.L_SP || grab > c.L_BIG) {
        if (!written_as_line_end) ++k.dropped;
    } else {
        ++count;
    }
}

}  // namespace

CheckCounts check_input(Program& task) {
    conversion::ConversionVars& c = task.conv;
    CheckCounts k;
    std::int32_t count = c.L_COUNT;
    for (;;) {
        if (conversion::EOF_(task, INPUT_CHANNEL)) break;
        ChannelBlock* b = conversion::open_block(task.channels, INPUT_CHANNEL);
        // All the bytes read but a last Ctrl-Z, whose fate the end-of-file rule decides with
        // what comes after it; after EOF said "not the end" there is at least one byte more.
        std::uint32_t n = b->valid - b->position;
        if (n > 1 && b->buffer[b->valid - 1] == conversion::CTRL_Z) --n;
        const std::uint8_t* p = b->buffer + b->position;
        for (std::uint32_t i = 0; i < n; ++i) {
            k.lf += p[i] == 10;
            k.cr += p[i] == 13;
            count_byte(c, p[i], count, k);
        }
        b->position += n;
    }
    // A Ctrl-Z that ends the input is not converted.
    if (const ChannelBlock* b = conversion::open_block(task.channels, INPUT_CHANNEL);
        b && b->valid > b->position) {
        k.dropped += b->valid - b->position;
    }
    c.L_COUNT = count;
    return k;
}

std::string check_report(const CheckCounts& k, int kept) {
    auto n = [](std::uint64_t v) { return std::to_string(v); };
    std::string line = n(k.lf) + " LF, " + n(k.cr) + " CR; " + n(k.dropped) +
                       " bytes dropped; lines broken: " + n(k.margin_breaks) + " at the margin, " +
                       n(k.hard_breaks) + " at 80; ";
    const bool joined = (kept == 13 ? k.cr : k.lf) == 0 && (kept == 13 ? k.lf : k.cr) > 0;
    if (k.unchanged()) return line + "unchanged";
    if (!joined) return line + "would change";
    return line + "would change, joining its lines (--" + (kept == 13 ? "cr" : "lf") +
           " drops every " + kind(kept == 13 ? 10 : 13) + ")";
}

}  // namespace zepra::strip
