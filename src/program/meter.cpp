#include "program/meter.h"

#include "frame/data/data.h"
#include "frame/events/keyget.h"
#include "frame/task/runtime_error.h"
#include "frame/windows/graphics_window.h"
#include "platform/platform.h"

#include <cmath>

namespace zepra::meter {

namespace {

constexpr int METER_WINDOW = 30;
constexpr int BLACK = 0;
constexpr int YELLOW = 11;
constexpr int PERCENT_X = 155, PERCENT_Y = 128;

// The next rectangle's four corners from the DATA lines into W@X and W@Y.
void read_corners(Program& program) {
    MeterVars& m = program.meter_vars;
    for (m.W_I = 0; m.W_I <= 3; ++m.W_I) {
        const auto i = static_cast<std::size_t>(m.W_I);
        m.W_X[i] = static_cast<std::int16_t>(READ(program, program.data));
        m.W_Y[i] = static_cast<std::int16_t>(READ(program, program.data));
    }
}

void fill_corners(Program& program) {
    const MeterVars& m = program.meter_vars;
    POLYFILL(program, 4, m.W_X.view(), m.W_Y.view(), 0, 0);
}

void draw_percentage(Program& program) {
    COLOR(program, BLACK);
    BCOLOR(program, YELLOW);
    TEXT(program, PERCENT_X, PERCENT_Y,
         join(decimal_text(program.meter_vars.W_PERCENT), char_text(37)));
}

}  // namespace

std::int16_t bar_edge(Program& program, std::int16_t percent) {
    const std::int32_t product = static_cast<std::int32_t>(percent) * 308;
    const double edge = std::trunc(product / 100.0) + 20.0;
    // The 16-bit store of a value that does not fit is the floating-point unit's invalid
    // operation; W_PERCENT never leaves 0 to 100, so the meter never meets it.
    if (!(edge >= -32768.0 && edge <= 32767.0)) raise_error(program, 3);
    return static_cast<std::int16_t>(edge);
}

void P_SHOW_METER(Program& program) {
    MeterVars& m = program.meter_vars;
    m.W_PERCENT = 0;
    m.W_BARCOL = 9;
    m.W_BACKCOL = 12;
    m.W_BOXCOL = 11;
    m.W_METERBAKCOL = 11;
    DIM(program, m.W_X, 4);
    DIM(program, m.W_Y, 4);
    OPENW(program, METER_WINDOW, 150, 75, 350, 175, 0xFC00);

    COLOR(program, m.W_BACKCOL);
    read_corners(program);
    fill_corners(program);  // the background

    COLOR(program, BLACK);
    PLOT(program, 19, 119);  // the trough's frame
    DRAWTO(program, 329, 119);
    DRAWTO(program, 329, 153);
    DRAWTO(program, 19, 153);
    DRAWTO(program, 19, 119);
    PLOT(program, 19, 19);  // the text box's frame
    DRAWTO(program, 329, 19);
    DRAWTO(program, 329, 100);
    DRAWTO(program, 19, 100);
    DRAWTO(program, 19, 19);

    COLOR(program, m.W_BOXCOL);
    read_corners(program);
    fill_corners(program);  // the text box
    COLOR(program, m.W_METERBAKCOL);
    read_corners(program);
    fill_corners(program);  // the trough

    COLOR(program, BLACK);
    BCOLOR(program, m.W_BOXCOL);
    TEXT(program, 30, 22, "Stripping > ");
    TEXT(program, 103, 22, program.conv.X_INFILE);
    draw_percentage(program);
}

void P_UPDATE_METER(Program& program) {
    MeterVars& m = program.meter_vars;
    m.W_OFFSET = bar_edge(program, m.W_PERCENT);

    COLOR(program, m.W_BARCOL);
    const std::int16_t xs[4] = {20, m.W_OFFSET, m.W_OFFSET, 20};
    const std::int16_t ys[4] = {120, 120, 152, 152};
    for (std::size_t i = 0; i < 4; ++i) {
        m.W_X[i] = xs[i];
        m.W_Y[i] = ys[i];
    }
    fill_corners(program);  // the bar, always from x 20: it paints over the previous one
    draw_percentage(program);
    program.conv.L_METER_COUNT = 0;

    if (m.W_PERCENT != 100) return;
    platform::MessageBeep(0);
    platform::MessageBeep(0);
    TEXT(program, 90, 102, "Press Any Key To Continue");  // same colours as the percentage
    program.conv.L_A = KEYGET(program);
    CLOSEW(program, METER_WINDOW);
    ERASE(m.W_X);
    ERASE(m.W_Y);
}

}  // namespace zepra::meter
