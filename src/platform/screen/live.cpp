// The live device and run_live.

#include "platform/screen/live.h"

#include "platform/gdi/surface.h"
#include "platform/kernel/kernel.h"
#include "platform/latin1.h"
#include "platform/screen/screen.h"
#include "platform/screen/sdl_keys.h"
#include "platform/screen/shutdown_signals.h"
#include "platform/screen/stderr_aside.h"
#include "platform/screen/x_connection.h"
#include "platform/state.h"
#include "platform/user/user.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>

namespace platform::screen {

namespace {

constexpr int W = gdi::SCREEN_WIDTH;
constexpr int H = gdi::SCREEN_HEIGHT;
// Drawing is shown at once, as long as showing it takes at most a quarter of the time: a
// budget that refills at a quarter of the elapsed time (up to this much) pays for each present.
// A burst of drawing that uses it up is shown at the next idle, or at the next drawing once
// the budget has refilled.
constexpr double PRESENT_SHARE = 0.25;
constexpr double MAX_BUDGET_MS = 25.0;
// While the program idles, the device sleeps until input arrives, a shut-down signal comes or
// the caret blinks next: one wake-up for each blink. Without a caret, at most this long, for
// the program's own time limits (the key wait's), which it reads from the clock as it wakes.
constexpr int LONGEST_SLEEP_MS = 1000;
// Where the window is not on X, SDL's own wait does not end at a signal: it is cut shorter.
constexpr int LONGEST_SDL_WAIT_MS = 250;

struct IconStore {
    bool set = false;
    std::array<std::uint32_t, 32 * 32> pixels{};
    LiveDevice* device = nullptr;
};

IconStore& icon_store() { return platform_state().part<IconStore>(); }

}  // namespace

LiveDevice::~LiveDevice() {
    if (icon_store().device == this) icon_store().device = nullptr;
    if (x_connection_lost()) return;  // the display is gone, and its objects with it
    if (m_window) SDL_DestroyWindow(m_window);
}

bool LiveDevice::open(std::string* reason) {
    // The window's surface is the X server's shared-memory image, not a texture of a 3-D
    // context that SDL would make for it otherwise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        // Leave room for the window's own frame and title bar.
        scale = std::max(1, std::min(usable.w / W, (usable.h - 48) / H));
    }
    m_window = SDL_CreateWindow("zepra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W * scale,
                                H * scale, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!m_window) {
        *reason = SDL_GetError();
        return false;
    }
    // The window's own surface, the X server's shared-memory image: the screen is a 640 x 480
    // picture that changes a few pixels at a time, and a 3-D context (on a desktop without a
    // graphics driver, a rasteriser of many threads on the processor) costs far more memory
    // and threads than the picture ever needs. Only the pixels that changed are sent.
    if (!attach_surface(reason)) return false;
    watch_x_connection(m_window);
    m_x_fd = x_connection_fd(m_window);
    SDL_SetWindowMinimumSize(m_window, W, H);
    SDL_StartTextInput();
    icon_store().device = this;
    if (icon_store().set) set_icon(icon_store().pixels.data());
    present();
    return true;
}

void LiveDevice::set_icon(const std::uint32_t* argb) {
    if (!m_window) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb), 32, 32,
                                                        32, 32 * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(m_window, s);
    SDL_FreeSurface(s);
}

bool LiveDevice::attach_surface(std::string* reason) {
    m_surface = SDL_GetWindowSurface(m_window);
    if (m_surface == nullptr) {
        if (reason != nullptr) *reason = SDL_GetError();
        return false;
    }
    // The largest whole scale that fits, centred, on black.
    m_scale = std::max(1, std::min(m_surface->w / W, m_surface->h / H));
    m_origin = SDL_Point{(m_surface->w - W * m_scale) / 2, (m_surface->h - H * m_scale) / 2};
    SDL_FillRect(m_surface, nullptr, SDL_MapRGB(m_surface->format, 0, 0, 0));
    m_exposed = true;
    return true;
}

POINT LiveDevice::to_screen(int x, int y) const {
    // Window points to surface pixels (they differ where the desktop scales windows), then to
    // the screen's pixels.
    int win_w = 0, win_h = 0;
    SDL_GetWindowSize(m_window, &win_w, &win_h);
    if (m_surface != nullptr && win_w > 0 && win_h > 0) {
        x = x * m_surface->w / win_w;
        y = y * m_surface->h / win_h;
    }
    x = (x - m_origin.x) / m_scale;
    y = (y - m_origin.y) / m_scale;
    return POINT{std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1)};
}

void LiveDevice::show(const SDL_Rect& changed, std::span<const std::uint32_t> pixels) {
    const int wide = changed.w * m_scale;
    m_row.resize(std::size_t(wide));
    if (SDL_MUSTLOCK(m_surface) && SDL_LockSurface(m_surface) != 0) return;
    auto* base = static_cast<std::uint8_t*>(m_surface->pixels);
    for (int y = changed.y; y < changed.y + changed.h; ++y) {
        const std::uint32_t* from = pixels.data() + std::size_t(y) * W + std::size_t(changed.x);
        for (int x = 0; x < changed.w; ++x)
            std::fill_n(m_row.begin() + std::ptrdiff_t(x) * m_scale, m_scale, from[x]);
        for (int k = 0; k < m_scale; ++k) {
            const int row = m_origin.y + y * m_scale + k;
            std::uint8_t* to =
                base + std::ptrdiff_t(row) * m_surface->pitch +
                std::ptrdiff_t(m_origin.x + changed.x * m_scale) * m_surface->format->BytesPerPixel;
            SDL_ConvertPixels(wide, 1, SDL_PIXELFORMAT_ARGB8888, m_row.data(), wide * 4,
                              m_surface->format->format, to, m_surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(m_surface)) SDL_UnlockSurface(m_surface);
}

void LiveDevice::present() {
    if (x_connection_lost()) return;
    RECT composed{};
    gdi::Surface& screen = m_screen.compose(&composed);
    update_title();
    if (m_shown.size() != screen.pixels.size()) {
        m_shown.assign(screen.pixels.size(), 0);
        m_exposed = true;
    }
    if (m_surface == nullptr && !attach_surface(nullptr)) return;
    // Scaling and sending cost far more than composing: skip them when nothing changed, and
    // send only the rows and columns that did (a caret blink is a few pixels).
    const bool whole = m_exposed;
    const bool whole_composed =
        composed.left == 0 && composed.top == 0 && composed.right == W && composed.bottom == H;
    const SDL_Rect changed =
        whole            ? SDL_Rect{0, 0, W, H}
        : whole_composed ? changed_rect(screen.pixels)
                         : SDL_Rect{composed.left, composed.top, composed.right - composed.left,
                                    composed.bottom - composed.top};
    if (changed.w == 0) return;
    m_exposed = false;
    for (int y = changed.y; y < changed.y + changed.h; ++y) {
        const std::size_t row = std::size_t(y) * W + std::size_t(changed.x);
        std::copy_n(screen.pixels.begin() + std::ptrdiff_t(row), changed.w,
                    m_shown.begin() + std::ptrdiff_t(row));
    }
    show(changed, screen.pixels);
    if (whole) {
        SDL_UpdateWindowSurface(m_window);
        return;
    }
    const SDL_Rect sent{m_origin.x + changed.x * m_scale, m_origin.y + changed.y * m_scale,
                        changed.w * m_scale, changed.h * m_scale};
    SDL_UpdateWindowSurfaceRects(m_window, &sent, 1);
}

SDL_Rect LiveDevice::changed_rect(std::span<const std::uint32_t> pixels) const {
    if (m_shown.size() != pixels.size()) return SDL_Rect{0, 0, W, H};
    const auto [top, bottom] = changed_rows(pixels, m_shown);
    if (top == bottom) return SDL_Rect{0, 0, 0, 0};
    int left = W;
    int right = 0;
    for (int y = top; y < bottom; ++y) {
        const std::size_t row = std::size_t(y) * W;
        int x = 0;
        while (x < left && pixels[row + std::size_t(x)] == m_shown[row + std::size_t(x)]) ++x;
        left = x;
        x = W;
        while (x > right && pixels[row + std::size_t(x) - 1] == m_shown[row + std::size_t(x) - 1])
            --x;
        right = x;
    }
    return SDL_Rect{left, top, right - left, bottom - top};
}

void LiveDevice::update_title() {
    if (x_connection_lost()) return;
    const std::string title = active_title("zepra");
    if (title == m_title) return;
    m_title = title;
    SDL_SetWindowTitle(m_window, utf8_from_latin1(title).c_str());
}

bool LiveDevice::read_clipboard(std::string* text) {
    if (m_window == nullptr || x_connection_lost()) return false;
    char* utf8 = SDL_GetClipboardText();  // "" when the clipboard holds no text
    if (utf8 == nullptr) return false;
    // A text the fields cannot hold reads as none: a paste then leaves the field as it is.
    *text = latin1_from_utf8_text(utf8).value_or(std::string());
    SDL_free(utf8);
    return true;
}

bool LiveDevice::write_clipboard(const std::string& text) {
    if (m_window == nullptr || x_connection_lost()) return false;
    return SDL_SetClipboardText(utf8_from_latin1(text).c_str()) == 0;
}

void LiveDevice::handle(const SDL_Event& e, const SDL_Event* next, bool* next_used) {
    host::InputEvent in;
    in.time = GetCurrentTime();
    switch (e.type) {
    case SDL_QUIT:
        host::request_shutdown(host::ShutdownReason::WindowClosed);
        return;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            host::request_shutdown(host::ShutdownReason::WindowClosed);
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                 e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                m_surface = nullptr;  // a new size, a new surface
            m_screen.mark_drawn();
            m_exposed = true;
        }
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SDL_Keycode key = e.key.keysym.sym;
        Uint16 mod = e.key.keysym.mod;
        in.vk = vk_from_sdl(key);
        if (key == SDLK_PAUSE) {
            // Ctrl+Pause is Break. The first press decides, and its repeats and its release
            // follow it, also when Ctrl came up first: else Break would stay down for good.
            if (e.type == SDL_KEYDOWN && e.key.repeat == 0)
                m_pause_is_break = (mod & KMOD_CTRL) != 0;
            if (m_pause_is_break) in.vk = VK_CANCEL;
        }
        if (in.vk == 0) return;
        in.scan = host::scan_code_for(in.vk);
        in.kind = e.type == SDL_KEYDOWN ? host::InputKind::KeyDown : host::InputKind::KeyUp;
        if (in.kind == host::InputKind::KeyDown) {
            // SDL sends the typed character as a separate text event right after the key.
            if (next && next->type == SDL_TEXTINPUT) {
                in.ch = latin1_from_utf8(next->text.text);
                *next_used = true;
                if (is_alt_gr_character(key, mod, in.ch)) {
                    // AltGr typed it (a layout's @ \ | [ ] { } ~): the platform's keyboard
                    // has AltGr as Ctrl+Alt, so the key is no system key and the character
                    // reaches the focus as typed text, not as a menu or mnemonic key.
                    host::InputEvent ctrl = in;
                    ctrl.vk = VK_CONTROL;
                    ctrl.scan = host::scan_code_for(VK_CONTROL);
                    ctrl.ch = 0;
                    host::post_input(ctrl);
                    host::post_input(in);
                    ctrl.kind = host::InputKind::KeyUp;
                    host::post_input(ctrl);
                    return;
                }
            } else {
                in.ch = in.vk == VK_CANCEL ? 0x03 : char_without_text(key, mod);
            }
        }
        host::post_input(in);
        return;
    }
    case SDL_TEXTINPUT: {
        // Text without a key (an input method): typed on a key that has no code.
        int ch = latin1_from_utf8(e.text.text);
        if (ch == 0) return;
        in.kind = host::InputKind::KeyDown;
        in.vk = 0xE5;
        in.ch = ch;
        host::post_input(in);
        in.kind = host::InputKind::KeyUp;
        in.ch = 0;
        host::post_input(in);
        return;
    }
    case SDL_MOUSEMOTION:
        in.kind = host::InputKind::MouseMove;
        in.pt = to_screen(e.motion.x, e.motion.y);
        host::post_input(in);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        in.kind =
            e.type == SDL_MOUSEBUTTONDOWN ? host::InputKind::ButtonDown : host::InputKind::ButtonUp;
        in.button = e.button.button == SDL_BUTTON_RIGHT    ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : 0;
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
            e.button.button != SDL_BUTTON_MIDDLE)
            return;
        in.pt = to_screen(e.button.x, e.button.y);
        host::post_input(in);
        return;
    default:
        return;
    }
}

void LiveDevice::pump(int timeout_ms) {
    m_events.clear();
    if (x_connection_lost()) {
        poll_shutdown_signal();
        return;
    }
    SDL_Event e;
    if (timeout_ms > 0) sleep_for_input(timeout_ms);
    while (SDL_PollEvent(&e)) m_events.push_back(e);
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        bool next_used = false;
        handle(m_events[i], i + 1 < m_events.size() ? &m_events[i + 1] : nullptr, &next_used);
        if (next_used) ++i;
    }
    poll_shutdown_signal();
}

void LiveDevice::sleep_for_input(int timeout_ms) {
    if (m_x_fd < 0) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, std::min(timeout_ms, LONGEST_SDL_WAIT_MS)))
            m_events.push_back(e);
        return;
    }
    // What Xlib already read from the socket (while a present waited for its reply, say)
    // would not wake the poll: it comes over into SDL's queue first.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || poll_shutdown_signal()) return;
    pollfd fds[2] = {{m_x_fd, POLLIN, 0}, {shutdown_signal_fd(), POLLIN, 0}};
    ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
}

void LiveDevice::idle() {
    // The program polls without waiting and nothing came: show what it drew, then give the
    // processor back until input arrives or the caret blinks, unless input is already there.
    if (m_screen.needs_present()) present();
    pump(host::input_pending() ? 0 : m_screen.sleep_ms(LONGEST_SLEEP_MS));
    if (m_screen.needs_present()) present();
    update_title();
}

void LiveDevice::wait() {
    while (!host::input_pending() && host::shutdown_reason() == host::ShutdownReason::None) {
        if (m_screen.needs_present()) present();
        pump(m_screen.sleep_ms(LONGEST_SLEEP_MS));
        update_title();
    }
    if (m_screen.drawn()) present();
}

void LiveDevice::drawn() {
    m_screen.mark_drawn();
    if (x_connection_lost()) return;
    Uint64 now = SDL_GetPerformanceCounter();
    double freq = double(SDL_GetPerformanceFrequency());
    m_budget_ms = std::min(MAX_BUDGET_MS,
                           m_budget_ms + PRESENT_SHARE * 1000.0 * double(now - m_budget_at) / freq);
    m_budget_at = now;
    if (m_budget_ms <= 0) return;
    SDL_PumpEvents();
    present();
    Uint64 after = SDL_GetPerformanceCounter();
    m_budget_ms -= 1000.0 * double(after - now) / freq;
    m_budget_at = after;
}

namespace {

// Whether SDL_VIDEODRIVER names the driver (it may hold a comma-separated list).
bool driver_asked_for(const char* name) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked == nullptr) return false;
    const std::string list = std::string(",") + asked + ",";
    return list.find(std::string(",") + name + ",") != std::string::npos;
}

// Starts SDL's video. SDL falls back to drivers that show nothing (offscreen, dummy) when no
// display can be reached; a window nobody sees would leave the program running unseen, so
// those count only where SDL_VIDEODRIVER asked for them.
bool set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

bool init_video(std::string* reason) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!set("SDL_VIDEODRIVER")) {
        // Only the desktops that say where they are: a driver probed without its display
        // prints its own complaints, and the next in SDL's list shows nothing.
        std::string drivers;
        if (set("DISPLAY")) drivers = "x11";
        if (set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) {
            *reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    StderrAside aside;
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string said = aside.take();
    if (!started) {
        const std::string why = first_line(said);  // the display library's own reason
        if (set("DISPLAY") && !set("SDL_VIDEODRIVER"))
            *reason = std::string("the display ") + std::getenv("DISPLAY") + " cannot be opened";
        else
            *reason = SDL_GetError();
        if (!why.empty()) *reason += ": " + why;
        return false;
    }
    std::fputs(said.c_str(), stderr);
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !driver_asked_for(name.c_str())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        *reason = "the video driver " + name + " shows nothing";
        return false;
    }
    return true;
}

}  // namespace

bool live_display_available(std::string* reason) {
    if (!init_video(reason)) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

void set_window_icon(const std::uint32_t* argb) {
    IconStore& s = icon_store();
    std::copy(argb, argb + 32 * 32, s.pixels.begin());
    s.set = true;
    if (s.device) s.device->set_icon(argb);
}

int run_live(const std::function<int()>& program) {
    // Our own handlers turn the signals into a platform shut-down; SDL's would only post a quit.
    std::string why;
    if (!init_video(&why)) {
        std::fprintf(stderr,
                     "zepra: cannot open a window (%s). Use zepra-strip to convert without one.\n",
                     why.c_str());
        return 1;
    }
    report_font_problems();
    kernel::use_real_clock();
    int code = 1;
    {
        LiveDevice device;
        std::string reason;
        if (!device.open(&reason)) {
            std::fprintf(
                stderr,
                "zepra: cannot open a window (%s). Use zepra-strip to convert without one.\n",
                reason.c_str());
            SDL_Quit();
            return 1;
        }
        code = run_on_device(device, program);
    }
    if (!x_connection_lost()) SDL_Quit();
    return code;
}

}  // namespace platform::screen
