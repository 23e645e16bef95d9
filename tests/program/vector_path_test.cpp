// Which vector path the block filter takes: the best that the build has and the processor
// runs, or the one ZEPRA_VECTOR_PATH names where that can run. (Each path's output is checked
// by the conversion tests, run once per path with ZEPRA_VECTOR_PATH set: tests.cmake.)

#include "program/vector_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zepra::conversion::VectorPath;

zepra::Filtered no_filter(const zepra::conversion::FilterSettings&, std::int64_t,
                          zepra::conversion::FilterState&, const std::uint8_t*, std::size_t,
                          std::uint8_t*, std::size_t) {
    return {};
}
bool yes() { return true; }
bool no() { return false; }

// A build with all three, on a processor without the widest; and one without the middle.
const VectorPath NO_AVX512[] = {
    {"portable", &no_filter, &yes}, {"sse2", &no_filter, &yes}, {"avx512", &no_filter, &no}};
const VectorPath NO_SSE2_BUILT[] = {
    {"portable", &no_filter, &yes}, {"sse2", nullptr, &yes}, {"avx512", &no_filter, &yes}};

struct Choice {
    const char* name;
    const VectorPath* paths;
    const char* forced;
    const char* chosen;
    const char* warning;  // a part of it; "" for none
};
void PrintTo(const Choice& c, std::ostream* os) { *os << c.name; }

class ChooseVectorPath : public ::testing::TestWithParam<Choice> {};

TEST_P(ChooseVectorPath, TakesTheBestOrTheForcedOne) {
    const Choice& c = GetParam();
    std::string warning = "left over";
    const VectorPath& p = zepra::conversion::choose_vector_path(
        std::span<const VectorPath>(c.paths, 3), c.forced, &warning);
    EXPECT_STREQ(p.name, c.chosen);
    if (*c.warning == '\0') {
        EXPECT_EQ(warning, "");
    } else {
        EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseVectorPath,
    ::testing::Values(
        Choice{"BestTheProcessorRuns", NO_AVX512, nullptr, "sse2", ""},
        Choice{"EmptyIsUnset", NO_AVX512, "", "sse2", ""},
        Choice{"BestTheBuildHas", NO_SSE2_BUILT, nullptr, "avx512", ""},
        Choice{"ForcedDown", NO_AVX512, "portable", "portable", ""},
        Choice{"ForcedPastTheProcessor", NO_AVX512, "avx512", "sse2",
               "ZEPRA_VECTOR_PATH=avx512: this processor lacks its instructions; using sse2"},
        Choice{"ForcedPathNotBuilt", NO_SSE2_BUILT, "sse2", "avx512",
               "ZEPRA_VECTOR_PATH=sse2: not a path of this build (portable, avx512); using avx512"},
        Choice{"UnknownName", NO_AVX512, "AVX512", "sse2", "not a path of this build"}),
    [](const auto& p) { return std::string(p.param.name); });

// The build has the portable path everywhere, and the program takes a path that runs here.
TEST(VectorPaths, ThePortableOneIsAlwaysBuiltAndTheChosenOneRunsHere) {
    const auto paths = zepra::conversion::vector_paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_STREQ(paths.front().name, "portable");
    EXPECT_NE(paths.front().filter, nullptr);
    const VectorPath& chosen = zepra::conversion::vector_path();
    EXPECT_NE(chosen.filter, nullptr);
    EXPECT_TRUE(chosen.runs_here());
}

}  // namespace
