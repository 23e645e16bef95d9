#pragma once
// The filter that zepra-strip hands the conversion driver: the four rules, behind the options'
// stage (options_stage.h) when --any-eol, --tabs or --ascii asks for one. Without them the
// rules' block filter sees the input as it stands, and the conversion is the program's.

#include "frame/conversion/byte_filter.h"
#include "program/byte_loop.h"
#include "program/program_state.h"
#include "strip/options_stage.h"

#include <optional>

namespace zepra::strip {

class StagedRules final : public ByteFilter {
public:
    StagedRules(const conversion::ConversionVars& c, const StageSettings& options);

    Filtered filter(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override;
    std::size_t growth() const override;

private:
    conversion::RulesFilter m_rules;
    std::optional<OptionsStage> m_stage;
};

}  // namespace zepra::strip
