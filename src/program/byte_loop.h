#pragma once
// The conversion's filter: the four rules over whole stretches of input, as the conversion
// driver (frame/conversion/driver.h) feeds it from channel #1 into channel #2. Converting a
// file through it gives exactly what the byte loop of the rules gives,
//
//     while EOF(#1) is false: L_GRAB = ASC(INPSTR(1, #1)); P_DO_CHECK
//
// the same output bytes, the same disk reads and writes, the same variables afterwards, but
// it filters blocks of the input at a time.

#include "frame/conversion/byte_filter.h"
#include "program/filter.h"
#include "program/program_state.h"
#include "program/vector_path.h"

#include <cstdint>

namespace zepra::conversion {

constexpr int INPUT_CHANNEL = 1;

class RulesFilter final : public ByteFilter {
public:
    // On the vector path of this run (vector_path.h), or on `path`, one that this build has
    // and this processor runs.
    RulesFilter(const FilterSettings& settings, const FilterState& state);
    RulesFilter(const FilterSettings& settings, const FilterState& state, const VectorPath& path);
    // The filter under the variables' settings, starting from their state.
    explicit RulesFilter(const ConversionVars& c)
        : RulesFilter(filter_settings(c), filter_state(c)) {}

    Filtered filter(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override;
    std::size_t growth() const override { return MOST_PER_BYTE; }

    const FilterSettings& settings() const { return m_settings; }
    // L_COUNT, L_GRAB and L_FLAG after the bytes filtered so far.
    const FilterState& state() const { return m_state; }

private:
    FilterSettings m_settings;
    FilterState m_state;
    bool m_per_byte;
    std::int64_t m_quiet;
    BlockFilter m_blocks;
};

}  // namespace zepra::conversion
