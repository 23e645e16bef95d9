#include "program/conversion_run.h"

#include "frame/channels/channels.h"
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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zepra::conversion {

namespace {

// The line-end choice of the radio buttons; with neither checked L_CAR keeps its value.
void take_line_end(Program& task) {
    const auto checked = [&](int id) {
        const platform::HWND button = DLGITEM(task, 0, id);
        return platform::SendMessage(button, platform::BM_GETCHECK, 0, 0) != 0;
    };
    if (checked(112)) {
        task.conv.L_CAR = 13;
    } else if (checked(113)) {
        task.conv.L_CAR = 10;
    }
}

// Opens both files. Returns false when the run must not go on (the two paths name one file);
// a missing input ends the program here.
bool P_OPFILE(Program& task) {
    ConversionVars& c = task.conv;
    if (EXIST(c.X_INFILE) == 0) {
        c.L_D = ALERT(task, 1, "File NOT Found - Fatal Error!", 1, "Abort!");
        c.L_A = KEYGET(task);
        dialog::P_BYE(task);
    }
    // Opening the output would empty an input that is the same file before its first byte is
    // read. The paths are compared as the file services are given them.
    if (same_file(c.X_INFILE, c.X_OUTFILE)) {
        c.L_D = ALERT(task, 1, "Input and output are the same file!", 1, "OK");
        return false;
    }
    OPEN(task, "i", 1, c.X_INFILE, 128);
    c.L_BYTES_TOT = LOF(task, 1);
    c.L_METER_DIV =
        static_cast<std::int64_t>(std::trunc(static_cast<double>(c.L_BYTES_TOT) / 10.0));
    OPEN(task, "o", 2, c.X_OUTFILE, 128);
    return true;
}

// The byte loop. Per byte: read, filter, count, and take a meter step once the count passes
// L_METER_DIV - 10 while the meter is below 100 %. The steps are computed ahead, so the bytes
// between two steps run through the channel loop in one go, with no drawing between them.
// Between stretches of at most SHUTDOWN_LOOK bytes a shut-down of the platform gets through:
// an input that never ends (a device) would otherwise keep the program from ever ending, and
// the termination writes out everything converted up to there.
void P_DO_READ(Program& task) {
    constexpr std::uint64_t SHUTDOWN_LOOK = 64 * 1024;
    ConversionVars& c = task.conv;
    meter::MeterVars& m = task.meter_vars;
    meter::P_SHOW_METER(task);
    std::uint64_t converted = 0;
    while (EOF_(task, 1) == 0) {
        std::uint64_t step = std::numeric_limits<std::uint64_t>::max();
        if (m.W_PERCENT < 100) {
            const std::int64_t need = c.L_METER_DIV - 10 + 1 - c.L_METER_COUNT;
            step = need < 1 ? 1 : static_cast<std::uint64_t>(need);
        }
        const std::uint64_t done = convert_bytes(task, std::min(step, SHUTDOWN_LOOK)).bytes;
        converted += done;
        c.L_METER_COUNT += static_cast<std::int64_t>(done);
        if (m.W_PERCENT < 100 && done == step) {
            m.W_PERCENT = static_cast<std::int16_t>(m.W_PERCENT + 10);
            meter::P_UPDATE_METER(task);
        }
        if (platform::shutdown_pending())
            end_cut_short_run(task, converted, c.X_INFILE, c.X_OUTFILE);
    }
}

}  // namespace

void P_MAIN(Program& task) {
    RESTORE(task.data);
    take_line_end(task);
    dialog::P_GETTEXT(task);
    if (P_OPFILE(task)) {
        P_DO_READ(task);
        CLOSE(task, 1);
        CLOSE(task, 2);  // writes out the last buffer
    }
    CLOSEDIALOG(task, 0);
    dialog::P_CREATEDIALOG(task);
}

}  // namespace zepra::conversion
