#include "strip/staged_rules.h"

#include "strip/ascii_table.h"

#include <algorithm>
#include <cassert>

namespace zepra::strip {

namespace {

// The shortest stretch of plain input that is handed to the rules on its own.
constexpr std::size_t PLAIN_STRETCH = 1024;

// The most bytes the stage gives for one input byte: a tab's spaces (to the next multiple of
// N, or past a hard break at 80 and then to N: 2 N at most), or the forms of the characters
// that a byte ends, the start of one carried from before taken as Latin-1 characters among
// them. The closer the bound, the longer the stretches the stage and the rules take at once.
std::size_t stage_growth(const StageSettings& o) {
    std::size_t g = 1;
    if (o.tabs > 0) g = std::max<std::size_t>(g, 2 * static_cast<std::size_t>(o.tabs));
    if (o.ascii) g = std::max<std::size_t>(g, 4 * ascii::LONGEST_FORM);
    return g;
}

// The stage's bytes through the rules into the output, which holds the worst of them.
class Into final : public RulesInput {
public:
    Into(conversion::RulesFilter& rules, std::span<std::uint8_t> out)
        : m_rules(rules), m_out(out) {}

    void take(const std::uint8_t* p, std::size_t n) override {
        const Filtered f = m_rules.filter({p, n}, m_out.subspan(m_made));
        assert(f.taken == n && "the output holds the worst of what the stage gives");
        m_made += f.made;
    }
    conversion::FilterSettings settings() const override { return m_rules.settings(); }
    conversion::FilterState state() const override { return m_rules.state(); }

    std::size_t made() const { return m_made; }

private:
    conversion::RulesFilter& m_rules;
    std::span<std::uint8_t> m_out;
    std::size_t m_made = 0;
};

}  // namespace

StagedRules::StagedRules(const conversion::ConversionVars& c, const StageSettings& options)
    : m_rules(c) {
    if (options.any()) m_stage.emplace(options);
}

std::size_t StagedRules::growth() const {
    return m_stage ? stage_growth(m_stage->settings()) * m_rules.growth() : m_rules.growth();
}

// The stage takes as much input as the room left surely holds the worst of, again and again
// while the room holds the worst of a byte.
Filtered StagedRules::filter(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    if (!m_stage) return m_rules.filter(in, out);
    Into rules(m_rules, out);
    if (in.empty()) {
        m_stage->finish(rules);
        return {0, rules.made()};
    }
    // A long stretch that the stage would pass as it is goes to the rules without it, with
    // their own bound on the output.
    if (m_stage->idle()) {
        const std::size_t plain = m_stage->passed_as_is(in);
        if (plain == in.size() || plain >= PLAIN_STRETCH) {
            return m_rules.filter(in.first(plain), out);
        }
    }
    std::size_t taken = 0;
    for (;;) {
        const std::size_t n = std::min(in.size() - taken, (out.size() - rules.made()) / growth());
        if (n == 0) return {taken, rules.made()};
        m_stage->feed(in.subspan(taken, n), rules);
        taken += n;
    }
}

}  // namespace zepra::strip
