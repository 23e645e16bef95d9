#pragma once
// The frame's state of one running task: the channel table, the graphics window and dialog
// tables, the event record, key buffer and handler slots, and the DATA read position, so that
// a test can build a fresh task. The program keeps its own variables beside it (a program
// object holds a Task); the frame reaches the program only through the handlers and hooks
// that the program hands it.

#include "frame/task/channel_state.h"
#include "frame/task/dialog_state.h"
#include "frame/task/event_state.h"
#include "frame/task/window_state.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zepra {

// The read position into a DATA block, which the program hands the frame. A fresh one stands
// at the first item of the first line.
struct DataReader {
    std::string_view block;
    std::size_t position = 0;
};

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
    Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    ChannelState channels;  // file channels
    WindowState windows;    // graphics window table, current output window
    DialogState dialog;     // dialog table, current dialog
    EventState events;      // event record, key buffer, handler slots, classes
    DataReader data;        // the DATA read position

    ErrorBox* error_box = nullptr;
    int last_error = 0;  // the last run-time error number, signed 8-bit

    // The first steps of the termination sequence, before the channels are closed: close the
    // numbered windows 0 to 31, destroy the dialogs and delete their fill brushes, delete the
    // memory DC. The frame installs it; a task without windows (zepra-strip, most tests)
    // leaves it empty.
    std::function<void(Task&)> close_windows;
    // Then every open channel closed, its buffer written (CLOSEALL). The channels install it
    // when they open one.
    void (*close_channels)(Task&) = nullptr;

    bool fpu_ready = false;  // floating point set up and not yet released
};

}  // namespace zepra
