#include "program/conversion_run.h"

#include "frame/channels/channels.h"
#include "frame/conversion/driver.h"
#include "frame/data/data.h"
#include "frame/dialogs/dialog_service.h"
#include "frame/events/alert.h"
#include "frame/events/keyget.h"
#include "frame/events/quit.h"
#include "platform/platform.h"
#include "program/byte_loop.h"
#include "program/dispatch.h"
#include "program/main_dialog.h"
#include "program/meter.h"

#include <cmath>
#include <cstdint>

namespace zepra::conversion {

namespace {

// The line-end choice of the radio buttons; with neither checked L_CAR keeps its value.
void take_line_end(Program& program) {
    const auto checked = [&](int id) {
        const platform::HWND button = DLGITEM(program, 0, id);
        return platform::SendMessage(button, platform::BM_GETCHECK, 0, 0) != 0;
    };
    if (checked(112)) {
        program.conv.L_CAR = 13;
    } else if (checked(113)) {
        program.conv.L_CAR = 10;
    }
}

// Opens both files. Returns false when the run must not go on (the two paths name one file);
// a missing input ends the program here.
bool P_OPFILE(Program& program) {
    ConversionVars& c = program.conv;
    if (EXIST(c.X_INFILE) == 0) {
        c.L_D = ALERT(program, 1, "File NOT Found - Fatal Error!", 1, "Abort!");
        c.L_A = KEYGET(program);
        dialog::P_BYE(program);
    }
    // Opening the output would empty an input that is the same file before its first byte is
    // read. The paths are compared as the file services are given them.
    if (same_file(c.X_INFILE, c.X_OUTFILE)) {
        c.L_D = ALERT(program, 1, "Input and output are the same file!", 1, "OK");
        return false;
    }
    OPEN(program, "i", 1, c.X_INFILE, 128);
    c.L_BYTES_TOT = LOF(program, 1);
    c.L_METER_DIV =
        static_cast<std::int64_t>(std::trunc(static_cast<double>(c.L_BYTES_TOT) / 10.0));
    OPEN(program, "o", 2, c.X_OUTFILE, 128);
    return true;
}

// The meter's steps: per byte the count goes up, and once it passes L_METER_DIV - 10 while the
// meter is below 100 % a step is taken. The driver stops at the byte where the next step
// comes, so the bytes between two steps go through the filter in one go, with no drawing
// between them.
class MeterSteps final : public ConversionObserver {
public:
    explicit MeterSteps(Program& program) : m_program(program) {}

    std::uint64_t until_step() override {
        if (m_program.meter_vars.W_PERCENT >= 100) return NO_STEP;
        const std::int64_t need =
            m_program.conv.L_METER_DIV - 10 + 1 - m_program.conv.L_METER_COUNT;
        return need < 1 ? 1 : static_cast<std::uint64_t>(need);
    }

    void converted(std::uint64_t bytes) override {
        ConversionVars& c = m_program.conv;
        meter::MeterVars& m = m_program.meter_vars;
        c.L_METER_COUNT += static_cast<std::int64_t>(bytes);
        if (c.L_METER_COUNT > c.L_METER_DIV - 10 && m.W_PERCENT < 100) {
            m.W_PERCENT = static_cast<std::int16_t>(m.W_PERCENT + 10);
            meter::P_UPDATE_METER(m_program);
        }
    }

private:
    Program& m_program;
};

// The byte loop: every byte of channel #1 through the filter into channel #2, and the meter's
// steps. A shut-down of the platform that comes meanwhile ends the program here, with a failure
// and a line that says how far the run got, through the termination, which writes out
// everything converted up to there.
void P_DO_READ(Program& program) {
    ConversionVars& c = program.conv;
    meter::P_SHOW_METER(program);
    RulesFilter filter(c);
    MeterSteps steps(program);
    std::uint64_t converted = 0;
    for (;;) {
        const ConversionOutcome r =
            run_conversion(program, INPUT_CHANNEL, OUTPUT_CHANNEL, filter, steps);
        keep_filter_state(c, filter.state());
        converted += r.converted;
        if (!r.cut_short) return;
        end_cut_short_run(program, converted, c.X_INFILE, c.X_OUTFILE);
    }
}

}  // namespace

void P_MAIN(Program& program) {
    RESTORE(program.data);
    take_line_end(program);
    dialog::P_GETTEXT(program);
    if (P_OPFILE(program)) {
        P_DO_READ(program);
        CLOSE(program, 1);
        CLOSE(program, 2);  // writes out the last buffer
    }
    CLOSEDIALOG(program, 0);
    dialog::P_CREATEDIALOG(program);
}

}  // namespace zepra::conversion
