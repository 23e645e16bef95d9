#pragma once
// What --any-eol, --tabs and --ascii do, before the four rules and in the same pass: a stage
// that takes the input as it is read and hands the rules the bytes they are to see.
//
//   --any-eol  CR LF, a lone CR and a lone LF each become the one line-end byte, so that the
//              rules' own line end fires for each of them;
//   --tabs=N   a tab becomes spaces, one at a time as the rules take them, until the rules'
//              column is a multiple of N (so a tab whose first space ends the line at the
//              margin ends there, and a tab after a hard break fills the new line to N);
//   --ascii    the input is read as UTF-8, a byte that is not part of a UTF-8 character as a
//              Latin-1 one, and each character with an ASCII form (ascii_table.h) becomes
//              that form; a character without one goes on as its bytes, which the copy rule
//              drops as before.
//
// Text that none of them touches (no byte above 127, no tab, no CR, and no LF where CR is
// the line end) goes to the rules as it stands, without a copy, so that the block filter
// sees it in long runs.

#include "program/filter.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zepra::strip {

struct StageSettings {
    bool any_eol = false;
    int tabs = 0;  // 0: off
    bool ascii = false;
    int line_end = 10;

    bool any() const { return any_eol || tabs > 0 || ascii; }
};

// Where the stage's bytes go: the four rules, with the state they leave.
class RulesInput {
public:
    virtual void take(const std::uint8_t* p, std::size_t n) = 0;
    // The rules' settings, and their state after every byte taken so far.
    virtual conversion::FilterSettings settings() const = 0;
    virtual conversion::FilterState state() const = 0;

protected:
    ~RulesInput() = default;
};

// What the stage changed, for --check.
struct StageCounts {
    std::uint64_t tabs = 0;        // tabs turned into spaces
    std::uint64_t characters = 0;  // characters written in their ASCII form
    std::uint64_t line_ends = 0;   // line ends of the input that were not the line-end byte

    std::uint64_t total() const { return tabs + characters + line_ends; }
};

class OptionsStage {
public:
    explicit OptionsStage(const StageSettings& settings);

    // The next bytes of the input. An unfinished UTF-8 character at the end waits for the
    // bytes that finish it.
    void feed(std::span<const std::uint8_t> in, RulesInput& rules);
    // The end of the input: a UTF-8 character left unfinished goes as Latin-1.
    void finish(RulesInput& rules);

    const StageSettings& settings() const { return m_settings; }
    const StageCounts& counts() const { return m_counts; }

    // Whether the stage holds nothing back (no output for the rules, no unfinished character,
    // no CR whose LF may follow), and how many bytes from the front of `in` it would pass as
    // they are: such a stretch may go to the rules without it.
    bool idle() const { return m_used == 0 && m_carried == 0 && !m_after_cr; }
    std::size_t passed_as_is(std::span<const std::uint8_t> in) const {
        return clean_run(in.data(), in.size(), nullptr);
    }

private:
    static constexpr std::size_t ROOM = 16 * 1024;  // stage output before the rules take it

    // Where the line in the making stands in a run of passed bytes: its last line-end byte
    // (-1: none) and whether a byte the copy rule drops follows that.
    struct RunLine {
        std::ptrdiff_t last_end = -1;
        bool dropped = false;
    };
    std::size_t clean_run(const std::uint8_t* p, std::size_t n, RunLine* line) const;
    std::size_t short_run(const std::uint8_t* p) const;
    void look_at_held();
    void put(const std::uint8_t* p, std::size_t n, RulesInput& rules, const RunLine* line);
    void flush(RulesInput& rules);
    void tab(RulesInput& rules);
    bool pending_column(RulesInput& rules, std::int32_t* column);
    // The character whose UTF-8 (or single Latin-1) bytes are p[0..n) and whose code is `code`.
    void character(std::uint32_t code, const std::uint8_t* p, std::size_t n);
    // One character from p[0..avail): how many bytes it took, or 0 when the bytes there
    // could still become one character but end too soon.
    std::size_t decode(const std::uint8_t* p, std::size_t avail, bool at_end);

    StageSettings m_settings;
    bool m_special[256] = {};  // the bytes that the stage looks at
    std::uint8_t m_looked[3];  // the low bytes among them, for the vector compares
    std::uint8_t m_car;
    bool m_after_cr = false;  // the last byte was a CR: an LF now is part of its line end
    std::uint8_t m_carry[4] = {};
    std::size_t m_carried = 0;  // the start of a UTF-8 character, waiting for its end
    StageCounts m_counts;
    conversion::FilterSettings m_rules{};  // the rules' settings, taken at the first tab
    bool m_have_rules = false;
    // What the held bytes say of the rules' column, looked at up to m_scanned: the line in
    // the making starts at m_line (after a line end among them, at column 0; or at their
    // start, at the rules' own column) and holds only bytes the copy rule keeps unless
    // m_unsure.
    std::size_t m_scanned = 0;
    std::size_t m_line = 0;
    bool m_line_at_0 = false;
    bool m_unsure = false;
    std::size_t m_used = 0;
    std::uint8_t m_out[ROOM + 256];  // room for a tab's spaces and a form's block copy beyond
};

}  // namespace zepra::strip
