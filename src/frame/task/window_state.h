#pragma once
// The numbered graphics windows #0 to #31 and the current output window. The meter's own
// variables (W_PERCENT, the corner arrays, the DATA position) live beside this, in the
// program's meter header.

#include "platform/platform.h"

#include <array>
#include <string>

namespace zepra {

constexpr int WINDOW_COUNT = 32;
constexpr int NO_WINDOW = -1;  // no numbered window is current: drawing goes to the memory DC
constexpr int NO_FILL = -1;    // a slot's repaint fill when a repaint leaves the area alone
// Every slot starts with this title; it shows only on windows with a caption.
inline constexpr const char* DEFAULT_TITLE = "ZEPRA";

struct GraphicsSlot {
    platform::HWND window = 0;  // 0: the slot is free
    platform::HDC dc = 0;       // the window's own DC, kept while it is open
    platform::HPALETTE palette = 0;
    int repaint_fill = NO_FILL;  // colour number, or NO_FILL
    bool repaint_mark = false;
    std::string title = DEFAULT_TITLE;
};

struct WindowState {
    std::array<GraphicsSlot, WINDOW_COUNT> windows{};
    // The current output window: its number (or NO_WINDOW), handle and DC. With no window
    // open the DC is the memory DC made at start-up.
    int current = NO_WINDOW;
    platform::HWND current_window = 0;
    platform::HDC current_dc = 0;
    platform::HDC memory_dc = 0;
    // The output size of the current window as the last WM_SIZE gave it.
    int output_width = 0;
    int output_height = 0;
};

}  // namespace zepra
