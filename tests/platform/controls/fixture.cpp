/*
 * Turns scripted keys and mouse actions into timed raw input for a small dialog window, and
 * records what its controls report back. Input calls only queue events; pump() then routes them
 * through the dialog handling to the controls, whose notifications the window procedure appends to
 * a shared list. That procedure is a free function, so the list and the colour settings are static
 * and are cleared before each test. Screen reads compose a fresh picture, so a test pumps first
 * and looks afterwards.
 */
#include "fixture.h"

#include <png.h>

#include <cstdio>
#include <map>
#include <ostream>

namespace ctltest {

std::vector<Command> ControlsTest::s_commands;
HBRUSH ControlsTest::s_brush = 0;
unsigned ControlsTest::s_colour_types = 0;
COLORREF ControlsTest::s_text_colour = RGB(0, 0, 0);

std::ostream& operator<<(std::ostream& os, const Command& c) {
    return os << "{id " << c.id << ", control " << c.control << ", code " << c.code << "}";
}

std::uint32_t pixel_of(COLORREF c) { return gdi::to_pixel(c); }

bool write_png(const gdi::Surface& s, const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so this one branch does the cleanup
    // for the libpng calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(s.width) * 3);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t p = s.at(x, y);
            // Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, while PNG
            // wants the bytes in the order red, green, blue. 0xFF8000 becomes FF, 80, 00.
            row[std::size_t(x) * 3 + 0] = png_byte((p >> 16) & 0xFF);
            row[std::size_t(x) * 3 + 1] = png_byte((p >> 8) & 0xFF);
            row[std::size_t(x) * 3 + 2] = png_byte(p & 0xFF);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose writes out what is still buffered, so a write error such as a full disk may show only
    // here.
    return std::fclose(f) == 0;
}

namespace {

LRESULT dialog_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // wParam is the control's id; lParam holds the control in its low word and the
        // notification code in its high word.
        ControlsTest::s_commands.push_back(
            {wParam, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam))});
        return 0;
    case WM_CTLCOLOR: {
        const WORD type = HIWORD(static_cast<DWORD>(lParam));
        // Both a brush and the bit for this type are needed. For any other type the default
        // colours apply, so a test can colour one kind of control alone.
        if (ControlsTest::s_brush != 0 && (ControlsTest::s_colour_types & (1u << type))) {
            SetBkMode(wParam, TRANSPARENT);
            SetTextColor(wParam, ControlsTest::s_text_colour);
            // The brush handle is itself the message's result, and the control paints its
            // background with it. wParam is the DC, already given its text colour above.
            return ControlsTest::s_brush;
        }
        return DefDlgProc(hwnd, message, wParam, lParam);
    }
    case WM_ERASEBKGND:
        if (ControlsTest::s_brush != 0 && (ControlsTest::s_colour_types & (1u << CTLCOLOR_DLG))) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(wParam, &rc, ControlsTest::s_brush);
            return 1;
        }
        return DefDlgProc(hwnd, message, wParam, lParam);
    default:
        return DefDlgProc(hwnd, message, wParam, lParam);
    }
}

// Letters share one virtual key for both cases, as on a keyboard: 'a' and 'A' both give 'A'. The
// character passed alongside tells them apart.
int vk_for_char(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    if (c == ' ') return VK_SPACE;
    return 0xBA;  // some punctuation key
}

}  // namespace

void ControlsTest::SetUp() {
    // The device and the platform outlive a single test, so both are put back before the window
    // class is registered anew.
    host::set_device(nullptr);
    host::reset_platform();
    s_commands.clear();
    s_brush = 0;
    s_colour_types = 0;
    s_text_colour = RGB(0, 0, 0);
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = dialog_proc;
    wc.cbWndExtra = 30;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "ControlsTestDialog";
    ASSERT_NE(RegisterClass(&wc), 0);
    m_dialog = CreateWindow("ControlsTestDialog", "Controls", WS_VISIBLE, 40, 30, 420, 300, 0, 0, 0,
                            nullptr);
    ASSERT_NE(m_dialog, 0);
}

void ControlsTest::TearDown() {
    // A test hands its brush over by storing it in s_brush. It is deleted while its handle still
    // belongs to this platform state, before the reset.
    if (s_brush != 0) DeleteObject(s_brush);
    s_brush = 0;
    host::reset_platform();
}

HWND ControlsTest::add(const char* class_name, const char* text, DWORD style, int id, int x, int y,
                       int w, int h) {
    HWND c = CreateWindow(class_name, text, style | WS_CHILD | WS_VISIBLE, x, y, w, h, m_dialog,
                          static_cast<HMENU>(id), 0, nullptr);
    EXPECT_NE(c, 0) << class_name << " " << text;
    if (c != 0) SendMessage(c, WM_SETFONT, static_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), TRUE);
    return c;
}

void ControlsTest::pump() {
    MSG msg;
    // The limit ends the loop if handling messages keeps producing new ones; otherwise such a test
    // would hang.
    for (int guard = 0; guard < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++guard) {
        // A message used here, such as a Tab that moves the focus, must not be dispatched a second
        // time.
        if (IsDialogMessage(m_dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void ControlsTest::key_down(int vk, int ch) {
    host::InputEvent e;
    e.kind = host::InputKind::KeyDown;
    e.vk = vk;
    e.scan = host::scan_code_for(vk);
    e.ch = ch;
    // Time moves forward with each event, which gives double-click detection steady intervals.
    e.time = (m_time += 10);
    host::post_input(e);
}

void ControlsTest::key_up(int vk) {
    host::InputEvent e;
    e.kind = host::InputKind::KeyUp;
    e.vk = vk;
    e.scan = host::scan_code_for(vk);
    e.time = (m_time += 10);
    host::post_input(e);
}

void ControlsTest::key(int vk, int ch) {
    key_down(vk, ch);
    key_up(vk);
}

void ControlsTest::with(int modifier, int vk, int ch) {
    key_down(modifier);
    key(vk, ch);
    key_up(modifier);
}

void ControlsTest::type(const std::string& text) {
    // No Shift is sent for capitals; the character alone carries the case. The cast keeps
    // characters above 0x7F from turning negative.
    for (char c : text) key(vk_for_char(c), static_cast<unsigned char>(c));
}

void ControlsTest::keys(const std::string& script) {
    static const std::map<std::string, int> NAMES = {
        {"Left", VK_LEFT},  {"Right", VK_RIGHT},  {"Home", VK_HOME}, {"End", VK_END},
        {"Back", VK_BACK},  {"Del", VK_DELETE},   {"Tab", VK_TAB},   {"Enter", VK_RETURN},
        {"Esc", VK_ESCAPE}, {"Space", VK_SPACE},  {"Up", VK_UP},     {"Down", VK_DOWN},
        {"Ins", VK_INSERT}, {"Break", VK_CANCEL},
    };
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '{') {
            type(std::string(1, script[i]));
            continue;
        }
        const std::size_t end = script.find('}', i);
        ASSERT_NE(end, std::string::npos) << script;
        // For "{+Left}" this yields "+Left"; the prefix is then noted and removed, leaving "Left"
        // to look up.
        std::string name = script.substr(i + 1, end - i - 1);
        const bool shift = !name.empty() && name[0] == '+';
        const bool ctrl = !name.empty() && name[0] == '^';
        if (shift || ctrl) name.erase(0, 1);
        // Only a single capital letter takes this path: {^C} sends character 'C' - 'A' + 1 = 3.
        // {^Ins} and other names go on to the table.
        if (ctrl && name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
            // Ctrl with a letter types its control character.
            with(VK_CONTROL, name[0], name[0] - 'A' + 1);
            i = end;
            continue;
        }
        auto it = NAMES.find(name);
        // A failed assert leaves keys() only; what was queued before the unknown name stays
        // queued.
        ASSERT_NE(it, NAMES.end()) << name;
        const int ch = it->second == VK_SPACE ? ' ' : 0;
        if (shift)
            with(VK_SHIFT, it->second, ch);
        else if (ctrl)
            with(VK_CONTROL, it->second, ch);
        else
            key(it->second, ch);
        i = end;
    }
}

namespace {
host::InputEvent mouse_event(host::InputKind kind, HWND control, int x, int y, DWORD time) {
    POINT p{x, y};
    // Input events carry screen positions, while tests speak in client coordinates of a control.
    ClientToScreen(control, &p);
    host::InputEvent e;
    e.kind = kind;
    e.pt = p;
    e.time = time;
    return e;
}
}  // namespace

void ControlsTest::move(HWND control, int x, int y) {
    host::post_input(mouse_event(host::InputKind::MouseMove, control, x, y, m_time += 10));
}

void ControlsTest::press(HWND control, int x, int y) {
    // The pointer is moved to the spot first, as a real mouse would be, so each press or release
    // is two events and takes 20 ms.
    move(control, x, y);
    host::post_input(mouse_event(host::InputKind::ButtonDown, control, x, y, m_time += 10));
}

void ControlsTest::release(HWND control, int x, int y) {
    move(control, x, y);
    host::post_input(mouse_event(host::InputKind::ButtonUp, control, x, y, m_time += 10));
}

void ControlsTest::click(HWND control, int x, int y) {
    wait(1000);  // never a double click with an earlier click
    press(control, x, y);
    release(control, x, y);
}

void ControlsTest::double_click(HWND control, int x, int y) {
    click(control, x, y);
    // No wait before the second press, so it comes 40 ms after the first.
    press(control, x, y);
    release(control, x, y);
}

gdi::Surface ControlsTest::screen() {
    gdi::Surface s(gdi::SCREEN_WIDTH, gdi::SCREEN_HEIGHT);
    host::compose(s);
    return s;
}

std::uint32_t ControlsTest::screen_pixel(HWND control, int x, int y) {
    POINT p{x, y};
    ClientToScreen(control, &p);
    gdi::Surface s = screen();
    return s.at(p.x, p.y) & 0xFFFFFF;
}

std::string ControlsTest::text_of(HWND hwnd) {
    char buffer[512];
    // The buffer holds 511 characters and the NUL; longer text would come back cut.
    int n = GetWindowText(hwnd, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? std::size_t(n) : 0);
}

}  // namespace ctltest
