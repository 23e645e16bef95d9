// The conversion's filter: the four rules over whole stretches of input, in blocks through the
// block filter of the vector path that the program took at start-up (vector_path.h, paths/),
// or byte by byte where the settings are not the ones the blocks are made for: settings other
// than the space 32 and the highest copied byte 127 (which start-up fixes), and a hard limit
// below 0.

#include "program/byte_loop.h"

#include "program/filter.h"
#include "program/vector_path.h"

#include <algorithm>

namespace zepra::conversion {

namespace {

// Whether the settings take the rules byte by byte: the space 32 and the highest copied byte
// 127, which start-up fixes, are what the masks are made for, and a hard limit below 0 breaks
// again right after every line end, so that no line end stands in a place of its own.
bool per_byte(const FilterSettings& s) { return s.sp != 32 || s.big != 127 || s.last < 0; }

}  // namespace

RulesFilter::RulesFilter(const FilterSettings& settings, const FilterState& state,
                         const VectorPath& path)
    : m_settings(settings), m_state(state), m_per_byte(per_byte(settings)),
      // The most kept bytes that can follow a line end with no soft or hard break after them.
      m_quiet(std::min(settings.margin, settings.last)), m_blocks(path.filter) {}

RulesFilter::RulesFilter(const FilterSettings& settings, const FilterState& state)
    : RulesFilter(settings, state, vector_path()) {}

Filtered RulesFilter::filter(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    if (!m_per_byte)
        return m_blocks(m_settings, m_quiet, m_state, in.data(), in.size(), out.data(), out.size());
    // Locals of their own: the stores through d could otherwise change the members.
    const FilterSettings s = m_settings;
    FilterState st = m_state;
    std::size_t i = 0;
    std::uint8_t* d = out.data();
    std::uint8_t* const end = out.data() + out.size();
    for (; i < in.size() && end - d >= MOST_PER_BYTE; ++i) d += apply_rules(s, st, in[i], d);
    m_state = st;
    return {i, static_cast<std::size_t>(d - out.data())};
}

}  // namespace zepra::conversion
