#pragma once
// A dialog-like window with controls, driven through the input queue exactly as a replay
// drives the program: raw input in, a PeekMessage + IsDialogMessage loop, WM_COMMANDs and
// focus changes out.

#include "platform/gdi/surface.h"
#include "platform/host.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ctltest {

using namespace platform;

struct Command {
    WORD id = 0;
    HWND control = 0;
    WORD code = 0;
    bool operator==(const Command&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Command& c);

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A control of the dialog, made as the system makes them: visible child, system font.
    HWND add(const char* class_name, const char* text, DWORD style, int id, int x, int y, int w,
             int h);
    // Takes and routes every pending message, as the program's event loop does.
    void pump();

    // Input, each event 10 ms after the last. Keys: a virtual key and the character it types.
    void key_down(int vk, int ch = 0);
    void key_up(int vk);
    void key(int vk, int ch = 0);
    void with(int modifier, int vk, int ch = 0);  // modifier held around one key
    void type(const std::string& text);
    // Keys written as in a replay script line: plain characters are typed, {Name} is a key,
    // {+Name} is Shift+Name. Names: Left Right Home End Back Del Tab Enter Esc Space Up Down.
    void keys(const std::string& script);
    void move(HWND control, int x, int y);  // client coordinates of the control
    void press(HWND control, int x, int y);
    void release(HWND control, int x, int y);
    void click(HWND control, int x, int y);
    void double_click(HWND control, int x, int y);
    void wait(int ms) { m_time += static_cast<DWORD>(ms); }

    // The screen as the devices show it.
    gdi::Surface screen();
    std::uint32_t screen_pixel(HWND control, int x, int y);  // client coordinates

    std::string text_of(HWND hwnd);

    HWND m_dialog = 0;
    DWORD m_time = 1000;

public:
    // What the dialog's window procedure saw; the brush it answers WM_CTLCOLOR with for the
    // types in s_colour_types (bit per type).
    static std::vector<Command> s_commands;
    static HBRUSH s_brush;
    static unsigned s_colour_types;
    static COLORREF s_text_colour;
};

std::uint32_t pixel_of(COLORREF c);
// Writes a surface as an RGB PNG, for the eye.
bool write_png(const gdi::Surface& s, const char* path);

}  // namespace ctltest
