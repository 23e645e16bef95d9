// What the screen devices read of the window manager: the composed screen, the window tree
// for dumps, and a fresh platform for tests.

#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/controls/controls.h"
#include "platform/user/wm_state.h"

#include <algorithm>
#include <string>

namespace platform::user {
namespace {

// Copies src with its top left at (x0, y0), clipped to the screen. With x0 = -10 and a width of
// 100, source columns 10 to 99 land on screen columns 0 to 89; a surface wholly outside leaves the
// loops nothing to do.
void blit(gdi::Surface& screen, const gdi::Surface& src, int x0, int y0) {
    const int left = std::max(0, -x0);
    const int top = std::max(0, -y0);
    const int right = std::min(src.width, screen.width - x0);
    const int bottom = std::min(src.height, screen.height - y0);
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* from = &src.pixels[std::size_t(y) * std::size_t(src.width)];
        std::uint32_t* to = &screen.pixels[std::size_t(y + y0) * std::size_t(screen.width)];
        for (int x = left; x < right; ++x) to[x + x0] = from[x];
    }
}

// The caret blinks with the clock: shown in the first of every two periods. Its rectangle on
// the screen, clipped; empty where no caret could show.
RECT caret_rect(const gdi::Surface& screen, bool* shown) {
    const WmState& s = state();
    *shown = false;
    if (!s.has_caret || s.caret.hide_level > 0 || !visible_chain(s.caret.owner)) return RECT{};
    // A blink time of 0 would divide by zero below.
    const DWORD period = s.blink_ms == 0 ? 1 : s.blink_ms;
    *shown = (GetCurrentTime() / period) % 2 == 0;
    const RECT client = client_screen_rect(s.caret.owner);
    RECT clip = client;
    for (Window* a = find_window(s.caret.owner); a != nullptr && !is_top_level(*a);
         a = find_window(a->parent))
        clip = rect_intersect(clip, client_screen_rect(a->parent));
    // The final clip to the screen matters for invert, which writes pixels without checking
    // bounds.
    clip = rect_intersect(clip, RECT{0, 0, screen.width, screen.height});
    const RECT caret{client.left + s.caret.x, client.top + s.caret.y,
                     client.left + s.caret.x + s.caret.width,
                     client.top + s.caret.y + s.caret.height};
    return rect_intersect(caret, clip);
}

void invert(gdi::Surface& screen, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y) {
        // Flips the colour bits and leaves the top byte alone. A second flip restores the pixels,
        // which lets blink_caret hide the caret without composing again.
        for (int x = r.left; x < r.right; ++x) screen.at(x, y) ^= 0xFFFFFFu;
    }
}

void draw_caret(gdi::Surface& screen) {
    bool shown = false;
    const RECT r = caret_rect(screen, &shown);
    if (shown) invert(screen, r);
}

bool contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The texts of a top-level window's surface that stand on its client area and on none of its
// visible children (those have their own window text).
std::vector<host::DrawnTextInfo> drawn_texts(const host::WindowInfo& info,
                                             const gdi::Surface& surface) {
    std::vector<host::DrawnTextInfo> out;
    for (const gdi::DrawnText& t : gdi::shown_texts(surface)) {
        // From surface to screen coordinates: a text at left 10 in a window at left 100 stands at
        // 110.
        const RECT r{t.rect.left + info.rect.left, t.rect.top + info.rect.top,
                     t.rect.right + info.rect.left, t.rect.bottom + info.rect.top};
        // The middle decides where a text belongs, so one that slightly overlaps an edge is still
        // counted once.
        const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (!contains(info.client, middle)) continue;
        const bool on_child =
            std::any_of(info.children.begin(), info.children.end(), [&](const host::WindowInfo& c) {
                return c.visible && contains(c.rect, middle);
            });
        if (!on_child) out.push_back(host::DrawnTextInfo{r, t.text});
    }
    // Reading order, top to bottom and then left to right; texts at the same position keep the
    // order they came in.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    return out;
}

// Describes a window and, by recursion, its children. Window procedures can run on the way and
// destroy the window, so w is looked up again after such calls, and what was gathered so far is
// returned if it is gone.
host::WindowInfo describe(HWND hwnd) {
    host::WindowInfo info;
    Window* w = find_window(hwnd);
    if (w == nullptr) return info;
    info.handle = hwnd;
    info.class_name = w->cls->name;
    const int n = GetWindowTextLength(hwnd);
    // One byte more than the length, for the terminator; the resize below cuts the string to what
    // was really copied.
    std::string text(std::size_t(std::max(n, 0)) + 1, '\0');
    const int got = GetWindowText(hwnd, text.data(), int(text.size()));
    text.resize(std::size_t(std::max(got, 0)));
    info.text = text;
    w = find_window(hwnd);
    if (w == nullptr) return info;
    info.id = is_top_level(*w) ? 0 : w->id;
    info.style = w->style;
    info.rect = screen_rect(hwnd);
    info.client = client_screen_rect(hwnd);
    info.visible = visible_chain(hwnd);
    info.enabled = (w->style & WS_DISABLED) == 0;
    if (is_button_class(hwnd)) info.check = int(SendMessage(hwnd, BM_GETCHECK, 0, 0));
    w = find_window(hwnd);
    if (w == nullptr) return info;
    // A copy, since describing one child may change the list; children gone by their turn are
    // skipped.
    const std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
        if (find_window(k) != nullptr) info.children.push_back(describe(k));
    }
    w = find_window(hwnd);
    // Comes last because drawn_texts needs the client area and the children already filled in.
    if (w != nullptr && w->surface) info.drawn = drawn_texts(info, *w->surface);
    return info;
}

}  // namespace
}  // namespace platform::user

namespace platform::host {

using namespace platform::user;

void compose(gdi::Surface& screen) {
    if (screen.width != gdi::SCREEN_WIDTH || screen.height != gdi::SCREEN_HEIGHT)
        screen = gdi::Surface(gdi::SCREEN_WIDTH, gdi::SCREEN_HEIGHT);
    std::fill(screen.pixels.begin(), screen.pixels.end(), sys_pixel(COLOR_DESKTOP));
    const WmState& s = state();
    // From the back of the list to the front, so that earlier entries cover later ones. Only
    // top-level surfaces are copied.
    for (auto it = s.top_levels.rbegin(); it != s.top_levels.rend(); ++it) {
        Window* w = find_window(*it);
        if (w == nullptr || (w->style & WS_VISIBLE) == 0 || !w->surface) continue;
        blit(screen, *w->surface, w->rect.left, w->rect.top);
    }
    // Last, so that it inverts the finished pixels rather than being painted over.
    draw_caret(screen);
}

// Updates only the caret on an already composed screen. False, with screen and *changed untouched,
// when the caret's rectangle is no longer drawn_at: a flip there could not erase the old caret. On
// true, *changed is the flipped area, or empty if the phase is the same.
bool blink_caret(gdi::Surface& screen, const RECT& drawn_at, bool drawn, RECT* changed) {
    bool shown = false;
    const RECT r = caret_rect(screen, &shown);
    if (r.left != drawn_at.left || r.top != drawn_at.top || r.right != drawn_at.right ||
        r.bottom != drawn_at.bottom)
        return false;
    *changed = shown != drawn ? r : RECT{};
    if (shown != drawn) invert(screen, r);
    return true;
}

RECT caret_on_screen(const gdi::Surface& screen, bool* shown) { return caret_rect(screen, shown); }

// -1 when no caret can blink, so there is nothing to wake up for.
int ms_until_caret_blink() {
    const WmState& s = state();
    if (!s.has_caret || s.caret.hide_level > 0 || !visible_chain(s.caret.owner)) return -1;
    const DWORD period = s.blink_ms == 0 ? 1 : s.blink_ms;
    // Between 1 and period, never 0: with a period of 500 at time 1234, 234 ms have passed and 266
    // remain.
    return int(period - GetCurrentTime() % period);
}

std::vector<WindowInfo> window_tree() {
    std::vector<WindowInfo> out;
    // A copy, because describe can run window procedures that open, close or reorder windows.
    const std::vector<HWND> tops = state().top_levels;
    for (HWND t : tops) {
        if (find_window(t) != nullptr) out.push_back(describe(t));
    }
    return out;
}

void reset_platform() {
    state() = WmState{};
    gdi::reset_all();
    reset_host();
    // Must follow the new state: the control classes went with the old one and are registered
    // again here.
    ensure_ready();
}

}  // namespace platform::host
