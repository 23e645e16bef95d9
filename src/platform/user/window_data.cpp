// What a window holds and where it is: window longs and words (extra bytes included), its
// text, its rectangles and the points under the cursor.

#include "platform/state.h"
#include "platform/user/wm_state.h"

#include <cstring>

namespace platform::user {
namespace {

// The sign test comes first, so a negative index never reaches the cast, where it would wrap to a
// huge offset. With 4 extra bytes a long fits only at index 0, a word at 0 to 2.
bool extra_range(const Window& w, int index, int size) {
    return index >= 0 && std::size_t(index) + std::size_t(size) <= w.extra.size();
}

// Bytes lie low byte first and are gathered from the top down: 0x34, 0x12 read with size 2 give
// 0x1234. There is no bounds check here; callers ask extra_range first.
DWORD read_extra(const Window& w, int index, int size) {
    DWORD v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | w.extra[std::size_t(index + i)];
    return v;
}

// Stores in the order read_extra expects, so a long written at index 0 can be read back as its low
// word at 0 and its high word at 2.
void write_extra(Window& w, int index, int size, DWORD v) {
    for (int i = 0; i < size; ++i) {
        w.extra[std::size_t(index + i)] = BYTE(v & 0xFF);
        v >>= 8;
    }
}

// Window procedures that GWL_WNDPROC hands out, by number: a 32-bit long cannot hold a
// pointer of ours. Number 0 is no procedure.
std::vector<WNDPROC>& proc_table() { return platform_state().part<std::vector<WNDPROC>>(); }

// A procedure met before gets its old number again, and a new one is appended. Entries must not be
// removed or reordered, or numbers that programs hold would name other procedures.
LONG proc_number(WNDPROC proc) {
    auto& t = proc_table();
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == proc) return LONG(i + 1);
    }
    t.push_back(proc);
    return LONG(t.size());
}

WNDPROC proc_from_number(LONG n) {
    auto& t = proc_table();
    // Numbers start at 1, so number 1 is entry 0. Zero, negative and too large numbers give
    // nullptr, which SetWindowLong takes as a refusal.
    if (n <= 0 || std::size_t(n) > t.size()) return nullptr;
    return t[std::size_t(n - 1)];
}

// A window that picks the point, walking down from `hwnd` (which contains it): the first
// child in z-order that is visible, enabled, contains it and does not call itself
// transparent there.
HWND descend(HWND hwnd, POINT pt) {
    for (;;) {
        Window* w = find_window(hwnd);
        if (w == nullptr) return 0;
        // A point on the frame belongs to the window itself; its children are not searched.
        if (!rect_contains(client_screen_rect(hwnd), pt)) return hwnd;
        // A copy, because the hit test below runs window procedures, which may create, destroy or
        // reorder children during the loop. A handle that has died since is skipped by the lookup.
        const std::vector<HWND> kids = w->children;
        HWND next = 0;
        for (HWND k : kids) {
            Window* c = find_window(k);
            // A disabled child is passed over, so the point falls to a sibling beneath it or,
            // failing that, to the parent.
            if (c == nullptr || (c->style & WS_VISIBLE) == 0 || (c->style & WS_DISABLED)) continue;
            if (!rect_contains(screen_rect(k), pt)) continue;
            const LRESULT hit =
                send_internal(k, WM_NCHITTEST, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y)));
            if (hit == HTTRANSPARENT) continue;
            next = k;
            break;
        }
        if (next == 0) return hwnd;
        hwnd = next;
    }
}

}  // namespace

// Tries the top-level windows from the front of the list and returns the window under the point,
// with its hit code in `hit_out` if that is not null. Unlike the children in descend, a disabled
// top-level window is still found.
HWND window_at(POINT pt, LRESULT* hit_out) {
    const std::vector<HWND> tops = state().top_levels;
    for (HWND t : tops) {
        Window* w = find_window(t);
        if (w == nullptr || (w->style & WS_VISIBLE) == 0) continue;
        if (!rect_contains(screen_rect(t), pt)) continue;
        const LRESULT top_hit =
            send_internal(t, WM_NCHITTEST, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y)));
        if (top_hit == HTTRANSPARENT) continue;
        // Any answer but HTCLIENT, such as a caption or border, settles the matter at the
        // top-level window without a search of its children.
        if (top_hit != HTCLIENT) {
            if (hit_out) *hit_out = top_hit;
            return t;
        }
        const HWND h = descend(t, pt);
        // The code must be that of the window returned. descend does not hand back the answer a
        // child gave it, so the child is asked again; the top-level window's answer is already
        // known.
        if (hit_out) {
            *hit_out = h == t
                           ? top_hit
                           : send_internal(h, WM_NCHITTEST, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y)));
        }
        return h;
    }
    if (hit_out) *hit_out = HTNOWHERE;
    return 0;
}

}  // namespace platform::user

namespace platform {

using namespace platform::user;

LONG GetWindowLong(HWND hwnd, int index) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return 0;
    switch (index) {
    case GWL_WNDPROC:
        return proc_number(w->proc);
    case GWL_STYLE:
        return LONG(w->style);
    case GWL_EXSTYLE:
        return LONG(w->ex_style);
    case GWW_ID:
    case GWW_HINSTANCE:
    case GWW_HWNDPARENT:
        return GetWindowWord(hwnd, index);
    default:
        // Indexes without a case of their own, unknown negative ones included, end here and read 0
        // unless all four bytes lie inside the extra bytes.
        return extra_range(*w, index, 4) ? LONG(read_extra(*w, index, 4)) : 0;
    }
}

// Returns the previous value. A refusal returns 0 too, so a caller cannot tell it from an old
// value of 0.
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return 0;
    LONG old = 0;
    switch (index) {
    case GWL_WNDPROC: {
        // `value` must be a number that GetWindowLong handed out earlier, not a pointer. An
        // unknown number leaves the procedure as it was.
        WNDPROC proc = proc_from_number(value);
        if (proc == nullptr) return 0;
        // The old procedure gets its number before it is replaced, so the caller can store it and
        // put it back later.
        old = proc_number(w->proc);
        w->proc = proc;
        return old;
    }
    case GWL_STYLE:
        old = LONG(w->style);
        // Visibility changes only through ShowWindow, and a window stays a child or a
        // top-level window for its life; the rest of the style is the caller's.
        w->style = (DWORD(value) & ~(WS_VISIBLE | WS_CHILD)) | (w->style & (WS_VISIBLE | WS_CHILD));
        return old;
    case GWL_EXSTYLE:
        old = LONG(w->ex_style);
        w->ex_style = DWORD(value);
        return old;
    case GWW_ID:
    case GWW_HINSTANCE:
    case GWW_HWNDPARENT:
        return SetWindowWord(hwnd, index, WORD(value));
    default:
        if (!extra_range(*w, index, 4)) return 0;
        old = LONG(read_extra(*w, index, 4));
        write_extra(*w, index, 4, DWORD(value));
        return old;
    }
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return 0;
    switch (index) {
    case GWW_ID:
        // Only a child has a control id; CreateWindowEx leaves it unset for a top-level window.
        return is_top_level(*w) ? 0 : w->id;
    case GWW_HINSTANCE:
        return w->instance;
    case GWW_HWNDPARENT:
        // One index serves two relations: the owner of a top-level window, the parent of a child.
        return is_top_level(*w) ? w->owner : w->parent;
    default:
        return extra_range(*w, index, 2) ? WORD(read_extra(*w, index, 2)) : 0;
    }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return 0;
    WORD old = 0;
    switch (index) {
    case GWW_ID:
        if (is_top_level(*w)) return 0;
        old = w->id;
        w->id = value;
        return old;
    case GWW_HINSTANCE:
        old = w->instance;
        w->instance = value;
        return old;
    case GWW_HWNDPARENT:
        if (!is_top_level(*w)) return 0;  // children do not change parents here
        old = w->owner;
        // A handle that names no window clears the owner. DestroyWindow goes by this field when it
        // destroys owned windows along with their owner.
        w->owner = find_window(value) != nullptr ? value : 0;
        return old;
    default:
        if (!extra_range(*w, index, 2)) return 0;
        old = WORD(read_extra(*w, index, 2));
        write_extra(*w, index, 2, value);
        return old;
    }
}

int GetWindowText(HWND hwnd, char* buffer, int max_count) {
    if (buffer == nullptr || max_count <= 0) return 0;
    // Emptied first, so the caller has a valid string even if the window is gone or its procedure
    // writes nothing.
    buffer[0] = '\0';
    if (find_window(hwnd) == nullptr) return 0;
    // Keeps the count within 16 bits: 70000 is passed on as 65535.
    const int max = max_count > 0xFFFF ? 0xFFFF : max_count;
    return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(max), lparam_from_pointer(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (find_window(hwnd) == nullptr) return 0;
    return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

void SetWindowText(HWND hwnd, const char* text) {
    if (find_window(hwnd) == nullptr) return;
    // A null text is sent as an empty string, since a null pointer would become the token 0 and
    // reach the procedure as nullptr.
    SendMessage(hwnd, WM_SETTEXT, 0, lparam_from_pointer(text != nullptr ? text : ""));
}

void GetClientRect(HWND hwnd, RECT* rect) {
    if (rect == nullptr) return;
    if (hwnd == DESKTOP_HWND) {
        *rect = RECT{0, 0, gdi::SCREEN_WIDTH, gdi::SCREEN_HEIGHT};
        return;
    }
    // An unknown window gives an empty rectangle, so the caller's variable is written in either
    // case.
    Window* w = find_window(hwnd);
    *rect = w == nullptr ? RECT{} : client_rect_of(*w);
}

void GetWindowRect(HWND hwnd, RECT* rect) {
    if (rect == nullptr) return;
    if (hwnd == DESKTOP_HWND) {
        *rect = RECT{0, 0, gdi::SCREEN_WIDTH, gdi::SCREEN_HEIGHT};
        return;
    }
    *rect = find_window(hwnd) == nullptr ? RECT{} : screen_rect(hwnd);
}

void ClientToScreen(HWND hwnd, POINT* point) {
    if (point == nullptr || find_window(hwnd) == nullptr) return;
    // With the client area at (100, 50) on the screen, (5, 5) becomes (105, 55). For an unknown
    // window the point stays unchanged.
    const RECT c = client_screen_rect(hwnd);
    point->x += c.left;
    point->y += c.top;
}

void ScreenToClient(HWND hwnd, POINT* point) {
    if (point == nullptr || find_window(hwnd) == nullptr) return;
    const RECT c = client_screen_rect(hwnd);
    point->x -= c.left;
    point->y -= c.top;
}

HWND WindowFromPoint(POINT screen_point) { return window_at(screen_point, nullptr); }

// Looks one level down only and sends no hit test, so hidden, disabled and transparent children
// count as well. A point outside the client area gives 0, one on no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT client_point) {
    Window* p = find_window(parent);
    if (p == nullptr) return 0;
    const RECT client = client_rect_of(*p);
    if (!rect_contains(client, client_point)) return 0;
    for (HWND k : p->children) {
        // Child rectangles are in the parent's client coordinates, so they compare directly. The
        // lookup is not checked: the list must hold live handles only, which is why DestroyWindow
        // unlinks a window before erasing it.
        if (rect_contains(find_window(k)->rect, client_point)) return k;
    }
    return parent;
}

}  // namespace platform
