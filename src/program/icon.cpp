#include "program/icon.h"

#include "platform/platform.h"

#include <array>
#include <cassert>
#include <string_view>

namespace zepra::resources {

namespace {

// The sixteen standard colours, 0xAARRGGBB, by colour number.
constexpr std::array<std::uint32_t, 16> STANDARD_COLOURS = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// One character a pixel: a hexadecimal colour number, or '.' for transparent. A light grey
// square raised by a white and a dark grey bevel; in it a doorway with a dark room behind,
// its door (dark yellow, lit edge and knob) standing ajar on the right jamb, and the light
// that falls through the gap onto the threshold.
constexpr std::array<std::string_view, 32> ICON_ROWS = {
    "................................", ".000000000000000000000000000000.",
    ".0FFFFFFFFFFFFFFFFFFFFFFFFFFF80.", ".0FFFFFFFFFFFFFFFFFFFFFFFFFF880.",
    ".0FF777777777777777777777777880.", ".0FF777777888888888888877777880.",
    ".0FF777777800000000033F77777880.", ".0FF777777800000003333F77777880.",
    ".0FF777777800000333333F77777880.", ".0FF77777780000B333333F77777880.",
    ".0FF77777780000B333333F77777880.", ".0FF77777780000B333333F77777880.",
    ".0FF77777780000B333333F77777880.", ".0FF77777780000B333333F77777880.",
    ".0FF77777780000B333333F77777880.", ".0FF77777780000B333333F77777880.",
    ".0FF77777780000B0B3333F77777880.", ".0FF77777780000B333333F77777880.",
    ".0FF77777780000B333333F77777880.", ".0FF77777780000B333333F77777880.",
    ".0FF77777780000B333333F77777880.", ".0FF77777780000B333333F77777880.",
    ".0FF77777780000B333333F77777880.", ".0FF777777800000333333F77777880.",
    ".0FF777777800000003333F77777880.", ".0FF777777800000000033F77777880.",
    ".0FF7777778BBBB8888888877777880.", ".0FF777777777777777777777777880.",
    ".0F8888888888888888888888888880.", ".088888888888888888888888888880.",
    ".000000000000000000000000000000.", "................................",
};

constexpr std::uint32_t pixel_of(char c) {
    if (c == '.') return 0x00000000;
    const int n = c <= '9' ? c - '0' : c - 'A' + 10;
    return STANDARD_COLOURS[static_cast<std::size_t>(n)];
}

}  // namespace

platform::user::IconImage program_icon() {
    platform::user::IconImage image{};
    for (std::size_t y = 0; y < ICON_ROWS.size(); ++y) {
        assert(ICON_ROWS[y].size() == 32 && "icon row of the wrong width");
        for (std::size_t x = 0; x < 32; ++x) image[y * 32 + x] = pixel_of(ICON_ROWS[y][x]);
    }
    return image;
}

void register_program_icon(platform::HINSTANCE instance) {
    platform::user::register_icon(instance, PROGRAM_ICON_ID, program_icon());
}

}  // namespace zepra::resources
