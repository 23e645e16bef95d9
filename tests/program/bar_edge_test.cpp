// The bar's right edge for each step: 20 + percent * 308 / 100, truncated; at 100 % the bar
// fills the trough (x 20 to 328) exactly.

#include "frame/task/task.h"
#include "program/meter.h"

#include <gtest/gtest.h>

#include <utility>

namespace zepra::meter {
namespace {

TEST(BarEdge, EachStepOfTenPercent) {
    Program task;
    const std::pair<std::int16_t, std::int16_t> steps[] = {
        {10, 50},  {20, 81},  {30, 112}, {40, 143}, {50, 174},
        {60, 204}, {70, 235}, {80, 266}, {90, 297}, {100, 328},
    };
    for (const auto& [percent, edge] : steps) EXPECT_EQ(bar_edge(task, percent), edge) << percent;
    EXPECT_EQ(bar_edge(task, 0), 20);
}

}  // namespace
}  // namespace zepra::meter
