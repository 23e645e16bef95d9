#pragma once
// What zepra-strip learns of its input's line ends: whether a conversion keeps them, or drops
// every one of them and so joins all lines into one. And what --check reports: what a
// conversion would do to an input, counted by the filter's own rules.

#include "program/program_state.h"
#include "strip/options_stage.h"

#include <cstdint>
#include <span>
#include <string>

namespace zepra::strip {

// Looks at the input bytes as they are converted, for line-end bytes of either kind. Once a
// byte of the kept kind has come nothing more is looked at.
class LineEndWatch {
public:
    explicit LineEndWatch(int kept) : m_kept(static_cast<unsigned char>(kept)) {}

    void look(std::span<const std::uint8_t> bytes);

    // The input held the other kind and none of the kept one: every line end was dropped.
    bool joined() const { return m_other && !m_kept_seen; }

private:
    unsigned char m_kept;
    bool m_kept_seen = false;
    bool m_other = false;
};

// The warning's words: "holds only CR line ends, which --lf drops: its lines are joined".
std::string joined_reason(int kept);

// Whether a conversion that starts at column 0 gives the input back byte for byte, told from
// the input alone as its bytes are converted: so it does exactly when every byte is one the
// copy rule keeps or the line-end byte (which no option changes either), no line holds more
// than 80 characters and no space stands past the margin, and the end-of-file rule left no
// Ctrl-Z unread.
class SameWatch {
public:
    SameWatch(int kept, std::int32_t margin)
        : m_kept(static_cast<std::uint8_t>(kept)), m_margin(margin) {}

    void look(std::span<const std::uint8_t> bytes);
    // The end of the input, with the bytes the end-of-file rule left unread.
    void end(std::size_t unread) { m_changed = m_changed || unread > 0; }

    bool same() const { return !m_changed; }

private:
    std::uint8_t m_kept;
    std::int32_t m_margin;
    std::int64_t m_column = 0;
    bool m_changed = false;
};

struct CheckCounts {
    std::uint64_t lf = 0;
    std::uint64_t cr = 0;
    std::uint64_t dropped = 0;        // input bytes that do not reach the output
    std::uint64_t margin_breaks = 0;  // spaces past the margin that become a line end
    std::uint64_t hard_breaks = 0;    // line ends forced before a byte after 80 characters
    StageCounts stage;                // what --any-eol, --tabs and --ascii change

    // The output would be the input, byte for byte.
    bool unchanged() const {
        return dropped == 0 && margin_breaks == 0 && hard_breaks == 0 && stage.total() == 0;
    }
};

// Reads channel #1 to its end by the end-of-file rule and counts, without writing, what the
// options' stage does and which of the filter's rules fire for each byte under the task's
// settings (L_CAR, L_C1, L_LAST, ...). A failed read is run-time error -13, as in a
// conversion.
CheckCounts check_input(Program& program, const StageSettings& options);

// The --check line of one input, without its name: "2 LF, 0 CR; 3 bytes dropped; ...", and
// what the options that are on would change.
std::string check_report(const CheckCounts& counts, const StageSettings& options);

}  // namespace zepra::strip
