#pragma once
// The alert box: the system's own modal message window with an icon, lines of text and up to
// eight push buttons.

#include "frame/task/task.h"

#include <string>
#include <vector>

namespace zepra {

// type: 1 exclamation, 2 question, 3 stop, 4 information, 5 the program's icon, else none.
// text: lines separated by '|', '\' makes the next character literal. default_button: 1-based,
// 0 for none. buttons: labels separated by '|', '_' marks the mnemonic. Returns the chosen
// button's number, another command's id that ended the box, 0, or -1 when every label is empty.
int ALERT(Task& task, int type, const std::string& text, int default_button,
          const std::string& buttons);

// The box's geometry, computed from the base units and the icon size before anything is made.
struct AlertLayout {
    int lines = 0;                   // L
    int longest_line = 0;            // T
    int button_count = 0;            // n
    int button_chars = 0;            // B
    int icon_w = 0, icon_h = 0;      // IW, IH
    int x = 0, y = 0, w = 0, h = 0;  // the box, screen
    int text_x = 0, text_y = 0, text_w = 0, text_h = 0;
    int button_x0 = 0, button_y = 0, button_w = 0, button_h = 0, button_step = 0;
    int icon_x = 0, icon_y = 0;
    std::string joined_text;          // the lines with CR LF after each
    std::vector<std::string> labels;  // with '&' for '_'
    bool built = false;               // false when every label is empty: no box is made
};

// What the box is laid out on: the dialog base units, the icon's size and the screen's (the
// platform's, on its VGA screen, unless given).
struct AlertMetrics {
    int base_x = 8, base_y = 16;
    int icon_w = 32, icon_h = 32;
    int screen_w = 640, screen_h = 480;
};

// Parses the text and the labels and lays the box out.
AlertLayout layout_alert(int type, const std::string& text, const std::string& buttons,
                         const AlertMetrics& metrics);

}  // namespace zepra
