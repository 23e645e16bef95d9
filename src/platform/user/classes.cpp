// Window classes, the window table and the small geometry helpers every file here uses.

#include "platform/state.h"
#include "platform/user/controls/controls.h"
#include "platform/user/wm_state.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform::user {

// The reference stays good across reset_platform, which assigns a fresh WmState into the same
// object; pointers to windows and classes do not.
WmState& state() { return platform_state().part<WmState>(); }

void ensure_ready() {
    WmState& s = state();
    if (s.controls_registered) return;
    // Set first: registering the control classes comes back through RegisterClass.
    s.controls_registered = true;
    register_control_classes();
}

namespace {

// Compares without regard to case. The lengths are compared first, so a name that only begins like
// the other is no match.
bool same_name(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        // tolower is undefined for negative values, which a plain char above 0x7F can be; hence
        // the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

// The class stays owned by the table; each sits in its own allocation, so registering more classes
// does not move it.
WindowClass* find_class(const char* name) {
    if (name == nullptr) return nullptr;
    for (auto& c : state().classes) {
        if (same_name(c->name, name)) return c.get();
    }
    return nullptr;
}

// Null for an unknown handle. The table owns the window, so look it up again after anything that
// may destroy it.
Window* find_window(HWND hwnd) {
    auto& windows = state().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

bool is_top_level(const Window& w) { return (w.style & WS_CHILD) == 0; }

// A window counts as its own descendant. The walk ends at a top-level window, whose parent field
// is not followed.
bool is_descendant(HWND ancestor, HWND hwnd) {
    for (Window* w = find_window(hwnd); w != nullptr;
         w = is_top_level(*w) ? nullptr : find_window(w->parent)) {
        if (w->handle == ancestor) return true;
    }
    return false;
}

HWND top_level_of(HWND hwnd) {
    Window* w = find_window(hwnd);
    while (w != nullptr && !is_top_level(*w)) w = find_window(w->parent);
    // 0 when the handle is unknown or the chain of parents breaks off.
    return w == nullptr ? 0 : w->handle;
}

bool visible_chain(HWND hwnd) {
    for (Window* w = find_window(hwnd); w != nullptr;
         w = is_top_level(*w) ? nullptr : find_window(w->parent)) {
        if ((w->style & WS_VISIBLE) == 0) return false;
    }
    // The loop also falls through for an unknown handle, which must not count as visible.
    return find_window(hwnd) != nullptr;
}

int rect_width(const RECT& r) { return r.right - r.left; }
int rect_height(const RECT& r) { return r.bottom - r.top; }
bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that only touch share nothing: 0..10 and 10..20 give left 10, right 10, which is
// empty and comes back as all zeros.
RECT rect_intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (rect_empty(r)) return RECT{};
    return r;
}

RECT rect_union(const RECT& a, const RECT& b) {
    // An empty rectangle adds nothing; otherwise a zeroed one would stretch the result to the
    // origin.
    if (rect_empty(a)) return b;
    if (rect_empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT rect_offset(const RECT& r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Right and bottom are exclusive, so a point on a shared edge belongs to one neighbour only.
bool rect_contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace platform::user

namespace platform {

using namespace platform::user;

ATOM RegisterClass(const WNDCLASS* wc) {
    // The control classes go in first, so their names are already taken when the program registers
    // its own.
    ensure_ready();
    if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpszClassName[0] == '\0' ||
        wc->lpfnWndProc == nullptr || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 ||
        wc->cbClsExtra > 0x7FFF || wc->cbWndExtra > 0x7FFF)
        return 0;
    if (find_class(wc->lpszClassName) != nullptr) return 0;  // a class is registered once
    WmState& s = state();
    auto c = std::make_unique<WindowClass>();
    c->name = wc->lpszClassName;
    c->atom = s.next_atom++;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->extra.assign(std::size_t(wc->cbClsExtra), 0);
    c->cb_wnd_extra = wc->cbWndExtra;
    // Read before the move below, which leaves c null.
    const ATOM atom = c->atom;
    s.classes.push_back(std::move(c));
    return atom;
}

int GetClassName(HWND hwnd, char* buffer, int max_count) {
    Window* w = find_window(hwnd);
    if (w == nullptr || buffer == nullptr || max_count <= 0) return 0;
    // One byte is kept for the terminator: a 6-letter name with max_count 4 copies 3 letters and
    // returns 3.
    const int n = std::min<int>(int(w->cls->name.size()), max_count - 1);
    std::memcpy(buffer, w->cls->name.data(), std::size_t(n));
    buffer[n] = '\0';
    return n;
}

}  // namespace platform
