#include "strip/line_ends.h"

#include "frame/channels/channels.h"
#include "program/byte_loop.h"
#include "program/filter.h"

#include <algorithm>
#include <cstring>

namespace zepra::strip {

using conversion::INPUT_CHANNEL;

namespace {

const char* kind(int byte) { return byte == 13 ? "CR" : "LF"; }

}  // namespace

void LineEndWatch::look(Task& task) {
    if (m_kept_seen) return;
    const std::span<const std::uint8_t> p = input_span(task, INPUT_CHANNEL);
    if (p.empty()) return;
    const unsigned char other = m_kept == 13 ? 10 : 13;
    m_kept_seen = std::memchr(p.data(), m_kept, p.size()) != nullptr;
    if (!m_other) m_other = std::memchr(p.data(), other, p.size()) != nullptr;
}

std::string joined_reason(int kept) {
    const int other = kept == 13 ? 10 : 13;
    return std::string("holds only ") + kind(other) + " line ends, which --" +
           (kept == 13 ? "cr" : "lf") + " drops: its lines are joined into one";
}

namespace {

// What the filter's rules did with one byte, told from what they wrote: the byte's own line
// end (the line-end byte itself), a soft break (a space that the rule turned into a dropped
// 255), a hard break (the line end that is left), and whether the byte itself was copied.
void count_byte(const conversion::FilterSettings& s, conversion::FilterState& st, std::int32_t byte,
                CheckCounts& k) {
    std::uint8_t out[3];
    const int written = conversion::apply_rules(s, st, byte, out);
    const bool own_line_end = byte == s.car;
    const bool soft_break = byte == s.sp && st.grab == 255;
    const bool copied = st.flag == 0;
    k.lf += byte == 10;
    k.cr += byte == 13;
    k.margin_breaks += soft_break;
    k.hard_breaks += static_cast<std::uint64_t>(written - copied - own_line_end - soft_break);
    if (!copied && !own_line_end && !soft_break) ++k.dropped;
}

}  // namespace

CheckCounts check_input(Program& task) {
    conversion::ConversionVars& c = task.conv;
    const conversion::FilterSettings s = conversion::filter_settings(c);
    conversion::FilterState st{c.L_COUNT, c.L_GRAB, c.L_FLAG};
    CheckCounts k;
    while (!EOF_(task, INPUT_CHANNEL)) {
        const std::span<const std::uint8_t> p = input_span(task, INPUT_CHANNEL);
        if (p.empty()) {
            // A Ctrl-Z last in the buffer, with more after it: a byte like any other.
            count_byte(s, st, ASC(INPSTR(task, 1, INPUT_CHANNEL)), k);
            continue;
        }
        for (const std::uint8_t byte : p) count_byte(s, st, byte, k);
        take_input(task, INPUT_CHANNEL, p.size());
    }
    // A Ctrl-Z that ends the input is not converted.
    k.dropped += unread_bytes(task, INPUT_CHANNEL);
    c.L_COUNT = st.count;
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
