// The program's icon: 32 x 32 in the sixteen standard colours, a raised light grey square with
// a door standing ajar.

#include "program/icon.h"

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/user/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

namespace zepra::resources {
namespace {

constexpr std::array<std::uint32_t, 16> STANDARD = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};
constexpr std::uint32_t WHITE = 0xFFFFFFFF, LIGHT_GREY = 0xFFC0C0C0, DARK_GREY = 0xFF808080,
                        BLACK = 0xFF000000, TRANSPARENT = 0x00000000;

TEST(ProgramIcon, SixteenColoursOnARaisedLightGreySquare) {
    const platform::user::IconImage icon = program_icon();
    const auto at = [&](int x, int y) { return icon[std::size_t(y) * 32 + std::size_t(x)]; };
    std::map<std::uint32_t, int> uses;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t px = at(x, y);
            const bool standard = std::find(STANDARD.begin(), STANDARD.end(), px) != STANDARD.end();
            EXPECT_TRUE(standard || px == TRANSPARENT)
                << "pixel " << x << "," << y << ": " << std::hex << px;
            ++uses[px];
        }
    // The face is the largest colour; the bevel is light on the top and left edges and dark on
    // the bottom and right edges, inside a black outline.
    const auto most = std::max_element(
        uses.begin(), uses.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(most->first, LIGHT_GREY);
    for (int i = 4; i < 28; ++i) {
        EXPECT_EQ(at(i, 2), WHITE) << "top bevel at " << i;
        EXPECT_EQ(at(2, i), WHITE) << "left bevel at " << i;
        EXPECT_EQ(at(i, 29), DARK_GREY) << "bottom bevel at " << i;
        EXPECT_EQ(at(29, i), DARK_GREY) << "right bevel at " << i;
        EXPECT_EQ(at(i, 1), BLACK);
        EXPECT_EQ(at(i, 30), BLACK);
    }
    EXPECT_EQ(at(0, 0), TRANSPARENT);
    EXPECT_EQ(at(31, 31), TRANSPARENT);
    // Through the gap of the door: the dark room, and the door itself in dark yellow.
    EXPECT_EQ(at(12, 16), BLACK);
    EXPECT_EQ(at(19, 16), 0xFF808000u);
}

// Registered under the program's instance, LoadIcon finds it as resource 1 (the class icon
// and ALERT type 5 load it that way).
TEST(ProgramIcon, IsResourceOneOfTheProgramsInstance) {
    platform::host::reset_platform();
    const platform::HINSTANCE instance = platform::InitTask();
    register_program_icon(instance);
    const platform::HICON icon = platform::LoadIcon(instance, PROGRAM_ICON_ID);
    ASSERT_NE(icon, 0);
    const platform::user::IconImage* image = platform::user::find_icon(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(*image, program_icon());
    EXPECT_EQ(platform::LoadIcon(instance, 2), 0) << "the program has one icon";
}

}  // namespace
}  // namespace zepra::resources
