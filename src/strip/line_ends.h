#pragma once
// What zepra-strip learns of its input's line ends: whether a conversion keeps them, or drops
// every one of them and so joins all lines into one. And what --check reports: what a
// conversion would do to an input, counted by the filter's own rules.

#include "program/program_state.h"

#include <cstdint>
#include <string>

namespace zepra::strip {

// Looks at channel #1's bytes as they are read, between the byte loop's steps, for line-end
// bytes of either kind. Once a byte of the kept kind has come nothing more is looked at.
class LineEndWatch {
public:
    explicit LineEndWatch(int kept) : m_kept(static_cast<unsigned char>(kept)) {}

    // Looks at what channel #1 holds unread: called before each step of the byte loop, which
    // converts all of it.
    void look(Task& task);

    // The input held the other kind and none of the kept one: every line end was dropped.
    bool joined() const { return m_other && !m_kept_seen; }

private:
    unsigned char m_kept;
    bool m_kept_seen = false;
    bool m_other = false;
};

// The warning's words: "holds only CR line ends, which --lf drops: its lines are joined".
std::string joined_reason(int kept);

struct CheckCounts {
    std::uint64_t lf = 0;
    std::uint64_t cr = 0;
    std::uint64_t dropped = 0;        // input bytes that do not reach the output
    std::uint64_t margin_breaks = 0;  // spaces past the margin that become a line end
    std::uint64_t hard_breaks = 0;    // line ends forced before a byte after 80 characters

    // The output would be the input, byte for byte.
    bool unchanged() const { return dropped == 0 && margin_breaks == 0 && hard_breaks == 0; }
};

// Reads channel #1 to its end by the end-of-file rule and counts, without writing, what the
// filter would do with each byte under the task's settings (L_CAR, L_C1, L_LAST, ...). A
// failed read is run-time error -13, as in a conversion.
CheckCounts check_input(Program& task);

// The --check line of one input, without its name: "2 LF, 0 CR; 3 bytes dropped; ...".
std::string check_report(const CheckCounts& counts, int kept);

}  // namespace zepra::strip
