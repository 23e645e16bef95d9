// The alert box's parsing of its text and labels, on arbitrary strings: escapes, a trailing
// backslash, any number of lines and labels, labels of any length. Beyond "no crash and no
// access outside a buffer", the layout must keep what the box promises: at most eight
// buttons, no '_' left in a label (it became the '&' marker) and no separator in one, one line
// per unescaped bar in the first 1000 characters, every line with its CR LF in the text, every
// button inside the box, and no box at all exactly when every label is empty.

#include "frame/events/alert.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "alert layout: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int type = static_cast<std::int8_t>(data[0]);
    // Base units and icon sizes that a system font and icon set could have; the program's are
    // 8 x 16 and 32 x 32 on a 640 x 480 screen.
    const bool program_metrics = (data[1] & 0x80) == 0;
    const int bx = program_metrics ? 8 : 1 + (data[1] & 0x1F);
    const int by = program_metrics ? 16 : 1 + (data[2] & 0x3F);
    const int icon = program_metrics ? 32 : (data[2] >> 6) * 16;
    const int screen_w = program_metrics ? 640 : 320 + (data[3] & 0x0F) * 80;
    const int screen_h = program_metrics ? 480 : 200 + (data[3] >> 4) * 60;

    // The rest: the text, a zero byte, the labels.
    const std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::size_t zero = rest.find('\0');
    const std::string text = rest.substr(0, zero);
    const std::string buttons = zero == std::string::npos ? std::string() : rest.substr(zero + 1);

    const zepra::AlertLayout a = zepra::layout_alert(
        type, text, buttons, zepra::AlertMetrics{bx, by, icon, icon, screen_w, screen_h});
    const bool ok = a.built;

    // What the first 240 characters of the labels hold, counted here from scratch.
    const std::string used_labels = buttons.substr(0, 240);
    int bars = static_cast<int>(std::count(used_labels.begin(), used_labels.end(), '|'));
    int expected_buttons = std::min(bars + 1, 8);
    if (a.button_count != expected_buttons || static_cast<int>(a.labels.size()) != expected_buttons)
        fail("wrong number of buttons");
    std::size_t longest = 0;
    for (const std::string& label : a.labels) {
        if (label.find('_') != std::string::npos || label.find('|') != std::string::npos)
            fail("a label keeps a marker or separator");
        longest = std::max(longest, label.size());
    }
    if (ok != (longest > 0)) fail("box built with every label empty, or refused with a label");
    if (!ok) return 0;

    const std::string used_text = text.substr(0, 1000);
    int lines = 1;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < used_text.size(); ++i) {
        if (used_text[i] == '|') {
            ++lines;
        } else {
            if (used_text[i] == '\\' && i + 1 < used_text.size()) ++i;
            ++chars;
        }
    }
    if (a.lines != lines) fail("wrong number of lines");
    if (a.joined_text.size() != chars + 2 * static_cast<std::size_t>(lines))
        fail("joined text lost or gained characters");
    if (std::count(a.joined_text.begin(), a.joined_text.end(), '\n') < lines)
        fail("a line without its line end");
    if (a.w <= 0 || a.h <= 0) fail("a box of no size");
    const int last_button_right = a.button_x0 + (a.button_count - 1) * a.button_step + a.button_w;
    if (a.button_x0 < 0 || last_button_right > a.w) fail("a button outside the box");
    // With a font of 8 pixels or more the row of buttons (by + 8 high) fits under the text.
    if (by >= 8 && a.button_y + a.button_h > a.h) fail("the button row below the box");
    return 0;
}
