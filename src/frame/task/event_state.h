#pragma once
// Event routing state: the event record, dialog mode, the key buffer, the handler slots, the
// window classes and the start-up facts the frame keeps for the whole run.

#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <string>

namespace zepra {

struct Task;

// A handler: a parameterless procedure of the program.
using Handler = void (*)(Task&);

// Entries of the event record.
enum EventEntry : int {
    EV_COMMAND_ID = 0,
    EV_KIND = 1,
    EV_MOUSE_X = 2,
    EV_MOUSE_Y = 3,
    EV_MOUSE_KEYS = 4,
    EV_DIALOG = 5,   // dialog number of a command; scan code * 256 + character for WM_CHAR
    EV_CONTROL = 6,  // control id of a command in dialog mode
    EV_P7 = 7,       // window number of a mouse message; width; paint left
    EV_P8 = 8,       // height; paint top
    EV_P9 = 9,       // size type; paint right
    EV_P10 = 10,     // paint bottom
    EV_MESSAGE = 11,
    EV_WPARAM = 12,
    EV_LPARAM = 13,
    EV_WINDOW_NUMBER = 14,
    EV_HWND = 15,
    EV_TIME = 16,
};
constexpr int EVENT_ENTRIES = 21;

// Event kinds (entry 1).
enum EventKind : int {
    KIND_NONE = 0,
    KIND_KEY = 1,
    KIND_MOUSE = 2,
    KIND_MOUSE_DRAG = 3,
    KIND_CLOSE = 4,
    KIND_MINIMIZED = 5,
    KIND_MAXIMIZED = 6,
    KIND_SIZED = 18,
    KIND_MENU = 20,
    KIND_REDRAW = 21,
    KIND_CONTROL = 30,
};

constexpr int KEY_BUFFER_SIZE = 49;
struct KeyEntry {
    std::int16_t code = 0;   // the character code, or the negated virtual key of a special key
    std::uint16_t word = 0;  // scan code * 256 + character code (or virtual key)
};

struct EventState {
    std::array<std::int32_t, EVENT_ENTRIES> event{};
    bool dialog_mode = false;

    std::array<KeyEntry, KEY_BUFFER_SIZE> keys{};
    int key_count = 0;  // a stack: keys[key_count - 1] is read first

    // ON KEY, ON BUTTON, ON MENU, ON MESSAGE.
    Handler on_key = nullptr;
    Handler on_button = nullptr;
    Handler on_menu = nullptr;
    Handler on_message = nullptr;

    platform::HINSTANCE instance = 0;
    // Puts the program's resources (its icon) into the platform's table for the instance,
    // between the task's registration and the classes'; run_program sets it.
    void (*register_resources)(platform::HINSTANCE) = nullptr;
    std::string graphics_class;
    std::string alert_class;
    bool classes_registered = false;

    int screen_width = 0;
    int screen_height = 0;
    bool cpu386 = true;
    bool break_flag = false;

    // The last mouse state (entry 4's bits) and the reference time of the 100-second rule.
    std::int32_t mouse_keys = 0;
    platform::DWORD reference_time = 0;

    // A key wait is in progress; the platform's shut-down came while one was (the wait then
    // ends as at a key, and the program ends when it next takes a message).
    bool key_waiting = false;
    bool shutdown_answered = false;
    // The exit code of a shut-down that ends the program: 0, or a failure for one that cut a
    // conversion short.
    int shutdown_exit_code = 0;

    // The alert box while it is open: its result (-1: none yet) and its button count.
    int alert_result = -1;
    int alert_buttons = 0;
};

}  // namespace zepra
