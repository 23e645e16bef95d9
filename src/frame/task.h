#pragma once
// The running program: one object holds everything that the program keeps program-wide,
// grouped by subsystem, so that a test can build a fresh task. The procedures are handed the
// task and touch only their own subsystem's part and the parts they build on.

#include "frame/events/event_state.h"
#include "frame/channels/channel_state.h"
#include "frame/dialogs/dialog_state.h"
#include "program/main_dialog_vars.h"
#include "frame/windows/window_state.h"
#include "program/meter_vars.h"

#include <functional>
#include <string>

namespace zepra {

// Shows the text of a run-time error and returns when the user has closed it. The program
// shows the platform's message box; zepra-strip writes one line to standard error.
class ErrorBox {
public:
    virtual ~ErrorBox() = default;
    virtual void show(const std::string& text) = 0;
};

// Thrown once the termination sequence has run; only the mains and tests catch it. Nothing is
// closed or released while it unwinds.
struct ProcessExit {
    int code = 0;
};

struct Task {
    conversion::ConversionState conv;  // conversion variables, file channels
    meter::MeterState meter;           // graphics window table, current output window
    dialog::DialogState dialog;        // dialog table, current dialog
    control::ControlState control;     // event record, key buffer, handler slots, classes
    meter::MeterVars meter_vars;        // the meter's variables, W@X, W@Y, the DATA position
    dialog::MainDialogVars main_dialog; // the radio buttons' handles

    ErrorBox* error_box = nullptr;
    int last_error = 0;  // the last run-time error number, signed 8-bit

    // The first steps of the termination sequence, before the channels are closed: close the
    // numbered windows 0 to 31, destroy the dialogs and delete their fill brushes, delete the
    // memory DC. The frame installs it; a task without windows (zepra-strip, most tests)
    // leaves it empty.
    std::function<void(Task&)> close_windows;

    bool fpu_ready = false;  // floating point set up and not yet released
};

}  // namespace zepra
