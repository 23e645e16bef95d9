// The page's device and run_web.

#include "platform/screen/web_device.h"

#include "platform/gdi/surface.h"
#include "platform/kernel/kernel.h"
#include "platform/latin1.h"
#include "platform/screen/screen.h"
#include "platform/screen/shutdown_signals.h"
#include "platform/user/controls/controls.h"
#include "platform/user/user.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <emscripten.h>

namespace platform::screen {

namespace {

constexpr int W = gdi::SCREEN_WIDTH;
constexpr int H = gdi::SCREEN_HEIGHT;
// While the program draws without waiting (a conversion's meter), the browser gets the thread
// once a frame, so that the canvas shows the drawing and the page's events are taken.
constexpr double FRAME_MS = 16.0;
// The longest sleep while the program idles: a program that polls the clock sees it move on.
constexpr int LONGEST_SLEEP_MS = 250;

// The fields of one page event, as zepra_next_event fills them.
enum Field { TYPE, MODS, REPEAT, BUTTON, X, Y, FIELDS };
enum EventType { KEY_DOWN = 0, KEY_UP = 1, MOUSE_MOVE = 2, BUTTON_DOWN = 3, BUTTON_UP = 4 };
enum Mods { SHIFT = 1, CTRL = 2, ALT = 4, ALT_GRAPH = 8 };
constexpr int NAME_BYTES = 64;

// clang-format off
EM_JS(int, zepra_next_event, (int* fields, char* code, char* key, int name_bytes), {
    const e = Module.zepraPage.takeEvent();
    if (!e) return 0;
    HEAP32.set([e.type, e.mods, e.repeat ? 1 : 0, e.button, e.x, e.y], fields >> 2);
    stringToUTF8(e.code || "", code, name_bytes);
    stringToUTF8(e.key || "", key, name_bytes);
    return 1;
});

EM_ASYNC_JS(void, zepra_sleep, (int ms), { await Module.zepraPage.sleep(ms); });

EM_JS(void, zepra_show, (const std::uint8_t* rgba, int width, int height, int top, int rows), {
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    Module.zepraPage.show(new ImageData(pixels, width, height), top, rows);
});

EM_JS(void, zepra_beep, (), { Module.zepraPage.beep(); });

EM_JS(void, zepra_title, (const char* utf8), { Module.zepraPage.setTitle(UTF8ToString(utf8)); });

EM_JS(void, zepra_icon, (const std::uint8_t* rgba), {
    Module.zepraPage.setIcon(new ImageData(new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + 32 * 32 * 4)), 32, 32));
});

EM_JS(void, zepra_ended, (int code), { Module.zepraPage.ended(code); });

EM_JS(void, zepra_screen_text, (const char* json), { Module.zepraPage.screenText(UTF8ToString(json)); });
// clang-format on

using Json = nlohmann::ordered_json;

Json rect_json(const RECT& r) {
    return Json::array({r.left, r.top, r.right - r.left, r.bottom - r.top});
}

Json window_json(const host::WindowInfo& w) {
    Json j{{"handle", w.handle},
           {"class", utf8_from_latin1(w.class_name)},
           {"text", utf8_from_latin1(w.text)},
           {"id", w.id},
           {"style", w.style},
           {"rect", rect_json(w.rect)},
           {"visible", w.visible},
           {"enabled", w.enabled}};
    if (w.check != -1) j["check"] = w.check;
    Json children = Json::array();
    for (const host::WindowInfo& c : w.children) children.push_back(window_json(c));
    j["children"] = std::move(children);
    Json drawn = Json::array();
    for (const host::DrawnTextInfo& t : w.drawn)
        drawn.push_back(Json{{"text", utf8_from_latin1(t.text)}, {"rect", rect_json(t.rect)}});
    j["drawn"] = std::move(drawn);
    return j;
}

// The first visible edit field of the topmost window that has one.
HWND first_field(const std::vector<host::WindowInfo>& windows) {
    for (const host::WindowInfo& w : windows) {
        if (!w.visible) continue;
        if (w.class_name == "edit") return w.handle;
        if (HWND f = first_field(w.children)) return f;
    }
    return 0;
}

void put_rgba(std::uint8_t* to, std::uint32_t pixel) {
    to[0] = std::uint8_t(pixel >> 16);
    to[1] = std::uint8_t(pixel >> 8);
    to[2] = std::uint8_t(pixel);
    to[3] = 255;
}

}  // namespace

void WebDevice::take_input() {
    int f[FIELDS];
    char code[NAME_BYTES];
    char key[NAME_BYTES];
    while (zepra_next_event(f, code, key, NAME_BYTES)) {
        const DWORD now = GetCurrentTime();
        if (f[TYPE] == KEY_DOWN || f[TYPE] == KEY_UP) {
            DomKeyEvent k;
            k.down = f[TYPE] == KEY_DOWN;
            k.code = code;
            k.key = key;
            k.shift = (f[MODS] & SHIFT) != 0;
            k.ctrl = (f[MODS] & CTRL) != 0;
            k.alt = (f[MODS] & ALT) != 0;
            k.alt_graph = (f[MODS] & ALT_GRAPH) != 0;
            k.repeat = f[REPEAT] != 0;
            for (host::InputEvent e : m_keys.translate(k)) {
                e.time = now;
                host::post_input(e);
            }
            continue;
        }
        host::InputEvent e;
        e.time = now;
        e.kind = f[TYPE] == MOUSE_MOVE    ? host::InputKind::MouseMove
                 : f[TYPE] == BUTTON_DOWN ? host::InputKind::ButtonDown
                                          : host::InputKind::ButtonUp;
        e.button = f[BUTTON];
        e.pt = POINT{std::clamp(f[X], 0, W - 1), std::clamp(f[Y], 0, H - 1)};
        host::post_input(e);
    }
}

void WebDevice::tell_screen() {
    Json j{{"focus", GetFocus()}, {"active", GetActiveWindow()}};
    Json windows = Json::array();
    for (const host::WindowInfo& w : host::window_tree()) windows.push_back(window_json(w));
    j["windows"] = std::move(windows);
    std::string text = j.dump();
    if (text == m_told) return;
    m_told = std::move(text);
    zepra_screen_text(m_told.c_str());
}

void WebDevice::present() {
    gdi::Surface& screen = m_screen.compose();
    update_title();
    tell_screen();
    // Only the rows that changed go to the canvas (a caret blink is a few pixels).
    const auto [top, bottom] = changed_rows(screen.pixels, m_shown);
    if (top == bottom) return;
    const std::size_t size = std::size_t(W) * std::size_t(H);
    if (m_shown.size() != size) {
        m_shown.assign(size, 0);
        m_rgba.assign(size * 4, 0);
    }
    for (std::size_t i = std::size_t(top) * W; i < std::size_t(bottom) * W; ++i) {
        m_shown[i] = screen.pixels[i];
        put_rgba(&m_rgba[i * 4], screen.pixels[i]);
    }
    zepra_show(m_rgba.data(), W, H, top, bottom - top);
}

void WebDevice::sleep(int ms) {
    zepra_sleep(ms);
    m_yielded_at = emscripten_get_now();
    take_input();
}

void WebDevice::update_title() {
    const std::string title = active_title("Zepra");
    if (title == m_title) return;
    m_title = title;
    zepra_title(utf8_from_latin1(title).c_str());
}

void WebDevice::idle() {
    // The program polls and nothing came: show what it drew, then give the browser the
    // thread until input arrives or the caret blinks, unless input is already there.
    take_input();
    if (m_screen.needs_present()) present();
    if (!host::input_pending()) sleep(m_screen.sleep_ms(LONGEST_SLEEP_MS));
    if (m_screen.needs_present()) present();
}

void WebDevice::wait() {
    take_input();
    tell_screen();
    while (!host::input_pending() && host::shutdown_reason() == host::ShutdownReason::None) {
        if (m_screen.needs_present()) present();
        sleep(m_screen.sleep_ms(LONGEST_SLEEP_MS));
    }
    if (m_screen.drawn()) present();
}

void WebDevice::drawn() {
    m_screen.mark_drawn();
    if (emscripten_get_now() - m_yielded_at < FRAME_MS) return;
    present();
    sleep(0);
}

void WebDevice::beep() { zepra_beep(); }

int run_web(const std::function<int()>& program) {
    report_font_problems();
    kernel::use_real_clock();
    WebDevice device;
    const int code = run_on_device(device, program);
    device.present();
    return code;
}

void set_page_icon(const std::uint32_t* argb) {
    std::vector<std::uint8_t> rgba(32 * 32 * 4);
    for (std::size_t i = 0; i < 32 * 32; ++i) {
        put_rgba(&rgba[i * 4], argb[i]);
        rgba[i * 4 + 3] = std::uint8_t(argb[i] >> 24);
    }
    zepra_icon(rgba.data());
}

void tell_page_ended(int code) { zepra_ended(code); }

}  // namespace platform::screen

// For the page, which renames a file it is given only where the program's field cannot hold
// its name. The page puts the name (UTF-8, ending in a zero byte) into the name buffer;
// zepra_field_holds tells whether the first field on the screen (the input path) could hold it
// in place of its text: 1 or 0, and -1 when no field is shown or the name is no Latin-1 text.
namespace {
char g_name_buffer[1024];
}

extern "C" EMSCRIPTEN_KEEPALIVE char* zepra_name_buffer() { return g_name_buffer; }
extern "C" EMSCRIPTEN_KEEPALIVE int zepra_name_buffer_size() { return int(sizeof g_name_buffer); }

extern "C" EMSCRIPTEN_KEEPALIVE int zepra_field_holds() {
    using namespace platform;
    g_name_buffer[sizeof g_name_buffer - 1] = '\0';
    const std::optional<std::string> latin1 = latin1_from_utf8_text(g_name_buffer);
    if (!latin1) return -1;
    const HWND field = screen::first_field(host::window_tree());
    if (field == 0) return -1;
    return user::edit_would_hold(field, *latin1) ? 1 : 0;
}

namespace platform::screen {}  // namespace platform::screen
