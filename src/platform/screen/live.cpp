// The live device and run_live.

#include "platform/screen/live.h"

#include "platform/gdi/surface.h"
#include "platform/kernel/kernel.h"
#include "platform/screen/screen.h"
#include "platform/screen/sdl_keys.h"
#include "platform/screen/shutdown_signals.h"
#include "platform/user/user.h"

#include <algorithm>
#include <cstdio>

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
// While the program idles, the screen is still shown this often, so the caret blinks.
constexpr Uint32 IDLE_PRESENT_MS = 100;
constexpr int IDLE_WAIT_MS = 20;

struct IconStore {
    bool set = false;
    std::array<std::uint32_t, 32 * 32> pixels{};
    LiveDevice* device = nullptr;
};

IconStore& icon_store() {
    static IconStore s;
    return s;
}

// Latin-1 value of the first character of UTF-8 text, or 0 when it has none.
int latin1_from_utf8(const char* text) {
    auto c0 = static_cast<unsigned char>(text[0]);
    if (c0 == 0) return 0;
    if (c0 < 0x80) return c0;
    auto c1 = static_cast<unsigned char>(text[1]);
    if ((c0 & 0xE0) == 0xC0 && (c1 & 0xC0) == 0x80) {
        int cp = ((c0 & 0x1F) << 6) | (c1 & 0x3F);
        return cp <= 0xFF ? cp : 0;
    }
    return 0;
}

}  // namespace

LiveDevice::~LiveDevice() {
    if (icon_store().device == this) icon_store().device = nullptr;
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
}

bool LiveDevice::open(std::string* reason) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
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
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        *reason = SDL_GetError();
        return false;
    }
    // The renderer letterboxes the screen at a whole scale and maps mouse positions back to
    // screen pixels, also where window points and drawable pixels differ (HiDPI).
    SDL_RenderSetLogicalSize(m_renderer, W, H);
    SDL_RenderSetIntegerScale(m_renderer, SDL_TRUE);
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, W, H);
    if (!m_texture) {
        *reason = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(m_window, W, H);
    SDL_StartTextInput();
    icon_store().device = this;
    if (icon_store().set) set_icon(icon_store().pixels.data());
    present();
    return true;
}

void LiveDevice::set_icon(const std::uint32_t* argb) {
    if (!m_window) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb), 32, 32, 32,
                                                        32 * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(m_window, s);
    SDL_FreeSurface(s);
}

POINT LiveDevice::to_screen(int x, int y) const {
    return POINT{std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1)};
}

void LiveDevice::present() {
    gdi::Surface& screen = gdi::screen_surface();
    host::compose(screen);
    m_dirty = false;
    m_last_present = SDL_GetTicks();
    update_title();
    // Scaling and presenting cost far more than composing: skip them when nothing changed
    // (the idle program's caret blinks through this same path).
    if (!m_exposed && screen.pixels == m_shown) return;
    m_exposed = false;
    m_shown = screen.pixels;
    SDL_UpdateTexture(m_texture, nullptr, screen.pixels.data(), W * 4);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
}

void LiveDevice::update_title() {
    std::string title = "zepra";
    if (HWND active = GetActiveWindow()) {
        char text[256] = {};
        if (GetWindowText(active, text, sizeof text) > 0) title = text;
    }
    if (title == m_title) return;
    m_title = title;
    // The caption is Latin-1; the desktop wants UTF-8.
    std::string utf8;
    for (char c : title) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8.push_back(c);
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (b >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    SDL_SetWindowTitle(m_window, utf8.c_str());
}

void LiveDevice::handle(const SDL_Event& e, const SDL_Event* next, bool* next_used) {
    host::InputEvent in;
    in.time = GetCurrentTime();
    switch (e.type) {
    case SDL_QUIT: host::request_shutdown(host::ShutdownReason::WindowClosed); return;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            host::request_shutdown(host::ShutdownReason::WindowClosed);
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            m_dirty = m_exposed = true;
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SDL_Keycode key = e.key.keysym.sym;
        Uint16 mod = e.key.keysym.mod;
        in.vk = vk_from_sdl(key);
        if (key == SDLK_PAUSE && (mod & KMOD_CTRL)) in.vk = VK_CANCEL;  // Ctrl+Break
        if (in.vk == 0) return;
        in.scan = host::scan_code_for(in.vk);
        in.kind = e.type == SDL_KEYDOWN ? host::InputKind::KeyDown : host::InputKind::KeyUp;
        if (in.kind == host::InputKind::KeyDown) {
            // SDL sends the typed character as a separate text event right after the key.
            if (next && next->type == SDL_TEXTINPUT) {
                in.ch = latin1_from_utf8(next->text.text);
                *next_used = true;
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
        in.kind = e.type == SDL_MOUSEBUTTONDOWN ? host::InputKind::ButtonDown : host::InputKind::ButtonUp;
        in.button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
            e.button.button != SDL_BUTTON_MIDDLE)
            return;
        in.pt = to_screen(e.button.x, e.button.y);
        host::post_input(in);
        return;
    default: return;
    }
}

void LiveDevice::pump(int timeout_ms) {
    m_events.clear();
    SDL_Event e;
    if (timeout_ms > 0) {
        if (SDL_WaitEventTimeout(&e, timeout_ms)) m_events.push_back(e);
    }
    while (SDL_PollEvent(&e)) m_events.push_back(e);
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        bool next_used = false;
        handle(m_events[i], i + 1 < m_events.size() ? &m_events[i + 1] : nullptr, &next_used);
        if (next_used) ++i;
    }
    poll_shutdown_signal();
}

void LiveDevice::idle() {
    // The program polls without waiting; give the processor back for a moment unless input
    // is already there.
    pump(host::input_pending() ? 0 : IDLE_WAIT_MS);
    if (m_dirty || SDL_GetTicks() - m_last_present >= IDLE_PRESENT_MS) present();
}

void LiveDevice::wait() {
    while (!host::input_pending() && host::shutdown_reason() == host::ShutdownReason::None) {
        if (m_dirty || SDL_GetTicks() - m_last_present >= IDLE_PRESENT_MS) present();
        pump(IDLE_WAIT_MS);
    }
    if (m_dirty) present();
}

void LiveDevice::drawn() {
    m_dirty = true;
    Uint64 now = SDL_GetPerformanceCounter();
    double freq = double(SDL_GetPerformanceFrequency());
    m_budget_ms = std::min(MAX_BUDGET_MS, m_budget_ms + PRESENT_SHARE * 1000.0 * double(now - m_budget_at) / freq);
    m_budget_at = now;
    if (m_budget_ms <= 0) return;
    SDL_PumpEvents();
    present();
    Uint64 after = SDL_GetPerformanceCounter();
    m_budget_ms -= 1000.0 * double(after - now) / freq;
    m_budget_at = after;
}

bool live_display_available(std::string* reason) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *reason = SDL_GetError();
        return false;
    }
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
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "zepra: cannot open a window (%s). Use zepra-strip to convert without one.\n",
                     SDL_GetError());
        return 1;
    }
    report_font_problems();
    kernel::use_real_clock();
    int code = 1;
    {
        LiveDevice device;
        std::string reason;
        if (!device.open(&reason)) {
            std::fprintf(stderr, "zepra: cannot open a window (%s). Use zepra-strip to convert without one.\n",
                         reason.c_str());
            SDL_Quit();
            return 1;
        }
        struct Detach {
            ~Detach() {
                host::set_device(nullptr);
                restore_shutdown_signals();
            }
        } detach;
        install_shutdown_signals();
        host::set_device(&device);
        code = program();
    }
    SDL_Quit();
    return code;
}

}  // namespace platform::screen
