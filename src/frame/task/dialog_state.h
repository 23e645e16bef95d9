#pragma once
// The dialog table: numbers 0 to 31 are the program's dialogs, entry 32 is the alert box while
// it is open. A number owns its fill brush, which outlives the dialog window.

#include "platform/platform.h"

#include <array>

namespace zepra {

constexpr int DIALOG_COUNT = 32;         // the program's numbers 0 to 31
constexpr int ALERT_DIALOG = 32;         // the alert box's entry
constexpr std::size_t TEXT_LIMIT = 240;  // captions, class names and control texts are cut here

struct DialogEntry {
    platform::HWND window = 0;  // 0: no dialog open under the number
    platform::HBRUSH fill = 0;  // DLGFILL's solid brush; 0: none
    platform::HFONT font = 0;   // a font made for the dialog; this program makes none
};

struct DialogState {
    std::array<DialogEntry, DIALOG_COUNT + 1> dialogs{};
    platform::HWND current = 0;  // the dialog that receives CONTROL's controls
};

}  // namespace zepra
