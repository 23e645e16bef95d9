#pragma once
// The progress meter's program-wide variables and the DATA read position, held by the task.

#include "frame/data/data.h"

#include <cstdint>

namespace zepra::meter {

struct MeterVars {
    std::int16_t W_PERCENT = 0;
    std::int16_t W_BARCOL = 0;
    std::int16_t W_BACKCOL = 0;
    std::int16_t W_BOXCOL = 0;
    std::int16_t W_METERBAKCOL = 0;
    std::int16_t W_OFFSET = 0;
    std::int16_t W_I = 0;
    IntArray W_X;  // W@X: corner x values of the rectangle being drawn
    IntArray W_Y;  // W@Y: corner y values
    DataReader data;
};

}  // namespace zepra::meter
