#pragma once
// The progress meter, window #30: the input's name, a bar in ten steps of 10 % and the
// percentage. The step that reaches 100 % beeps twice, asks for a key and closes the window.

#include "program/program_state.h"

#include <cstdint>

namespace zepra::meter {

// Opens and draws the meter at 0 %. Reads its three rectangles from the DATA lines, so the
// read position must stand at the first line (START puts it there).
void P_SHOW_METER(Program& program);
// Draws the step for W_PERCENT (10 to 100), sets L_METER_COUNT to 0 and, at 100, ends the
// meter: two beeps, the prompt, the key wait, CLOSEW #30 and both arrays erased.
void P_UPDATE_METER(Program& program);

// The bar's right edge for a percentage: 20 + (percent * 308 / 100), the product in 32 bits,
// the division in floating point, both truncations toward zero, stored in 16 bits.
std::int16_t bar_edge(Program& program, std::int16_t percent);

}  // namespace zepra::meter
