#pragma once
// Numbered graphics windows #0 to #31 and drawing into the current output window. Each window
// has its own DC and 256-entry palette; colour numbers index that palette.

#include "frame/task/task.h"
#include "platform/platform.h"

#include <cstdint>
#include <span>
#include <string>

namespace zepra {

// Opens window #n at screen position x, y with the outer size w x h, or brings it to the front
// if it is open; either way it becomes the current output window. Error 48 for n outside 0 to
// 31, -12 when the window, its DC or its palette cannot be made.
void OPENW(Task& task, int n, int x, int y, int w, int h, int flags);
// Closes window #n if it is open; the highest-numbered open window becomes current.
void CLOSEW(Task& task, int n);

void COLOR(Task& task, int colour);   // foreground: pen, pixel, polygon fill and text colour
void BCOLOR(Task& task, int colour);  // background behind text

// Fills the polygon with the first k corners (x[i] + x_offset, y[i] + y_offset). k larger than
// either array uses only the corners both arrays hold.
void POLYFILL(Task& task, int k, std::span<const std::int16_t> x, std::span<const std::int16_t> y,
              int x_offset, int y_offset);
void PLOT(Task& task, int x, int y);
void DRAWTO(Task& task, int x, int y);
void TEXT(Task& task, int x, int y, const std::string& text);

// The window style OPENW builds from its flags.
platform::DWORD style_from_flags(int flags);
// Fills the 256 entries of a new window's palette for a display of `colours` colours.
void palette_entries(platform::HDC dc, long long colours, platform::PALETTEENTRY* entries);
// The number (0 to 31) of the open graphics window with this handle, or NO_WINDOW.
int window_number(const Task& task, platform::HWND hwnd);
// Frees every slot's title and marks and makes the memory DC current (start-up and the first
// step of the termination sequence share it).
void reset_windows(Task& task);
// The repaint: called by the window procedure between BeginPaint and EndPaint of window #n.
void repaint(Task& task, int n, platform::HDC dc, const platform::RECT& area);

}  // namespace zepra
