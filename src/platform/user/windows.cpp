// Creating, showing, moving and destroying windows.

#include "platform/gdi/gdi.h"
#include "platform/host.h"
#include "platform/user/wm_state.h"

#include <algorithm>

namespace platform::user {
namespace {

// Goes on from the last handle given out and wraps from LAST_HWND to FIRST_HWND, so a freed handle
// is not reused until the counter comes round to it. Returns 0 when every handle in the range is
// taken.
HWND allocate_handle() {
    WmState& s = state();
    // Brings a counter that lies outside the range, such as one not yet set, to the first handle.
    if (s.next_handle < FIRST_HWND || s.next_handle > LAST_HWND) s.next_handle = FIRST_HWND;
    for (int tries = 0; tries <= LAST_HWND - FIRST_HWND; ++tries) {
        const HWND h = s.next_handle;
        s.next_handle = h >= LAST_HWND ? FIRST_HWND : HWND(h + 1);
        if (s.windows.count(h) == 0) return h;
    }
    return 0;
}

// The window and its descendants, parents before children.
void collect_tree(HWND hwnd, std::vector<HWND>& out) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return;
    out.push_back(hwnd);
    const std::vector<HWND> kids = w->children;
    for (HWND c : kids) collect_tree(c, out);
}

// Takes the window out of the list that holds it, the top-level list or its parent's children, but
// leaves it in the window table. A child's parent must still be in the table for this to find the
// list.
void unlink(Window& w) {
    WmState& s = state();
    if (is_top_level(w)) {
        s.top_levels.erase(std::remove(s.top_levels.begin(), s.top_levels.end(), w.handle),
                           s.top_levels.end());
    } else if (Window* p = find_window(w.parent)) {
        p->children.erase(std::remove(p->children.begin(), p->children.end(), w.handle),
                          p->children.end());
    }
}

// The area a window leaves when it is hidden, destroyed or moved: what lies beneath it must
// be painted again, unless its class saved the pixels under it.
void expose_area_of(HWND hwnd, const RECT& screen_area) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return;
    if (is_top_level(*w)) {
        if ((w->cls->style & CS_SAVEBITS) == 0) expose_below(hwnd, screen_area);
        return;
    }
    HWND parent = w->parent;
    // With the parent not on show there is nothing on the screen to repair.
    if (!visible_chain(parent)) return;
    const RECT pc = client_screen_rect(parent);
    // Cut to the parent's client area, then shifted into its coordinates: with the client area
    // starting at (100, 50), the screen area (110, 60)-(150, 90) becomes (10, 10)-(50, 40).
    RECT local = rect_offset(rect_intersect(screen_area, pc), -pc.left, -pc.top);
    if (rect_empty(local)) return;
    invalidate_client(parent, &local, true);
    // Siblings that the window covered (those after it in z-order) are uncovered too, even
    // when the parent clips its children.
    Window* p = find_window(parent);
    const std::vector<HWND> kids = p->children;
    for (HWND k : kids) {
        if (k == hwnd || !visible_chain(k)) continue;
        const RECT kr = screen_rect(k);
        RECT hit = rect_intersect(kr, screen_area);
        if (rect_empty(hit)) continue;
        const RECT kc = client_screen_rect(k);
        RECT kl = rect_offset(rect_intersect(hit, kc), -kc.left, -kc.top);
        // The frame is marked even when only the sibling's border was touched and no part of its
        // client area needs painting.
        if (Window* kw = find_window(k)) kw->frame_pending = true;
        if (!rect_empty(kl)) invalidate_client(k, &kl, true);
    }
}

void hide_window(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (w == nullptr || (w->style & WS_VISIBLE) == 0) return;
    // Both values are taken before the style bit goes, since afterwards the window no longer
    // counts as shown and the area to repair would be lost.
    const bool was_shown = visible_chain(hwnd);
    const RECT area = screen_rect(hwnd);
    w->style &= ~WS_VISIBLE;
    // A hidden window owes no painting; show_window_now erases it afresh when it appears again.
    w->has_update = false;
    w->erase_pending = false;
    refresh_dc_targets(top_level_of(hwnd));
    if (was_shown) {
        expose_area_of(hwnd, area);
        // What lay beneath shows again, also where nothing is drawn anew (saved bits).
        host::notify_drawn();
    }
}

}  // namespace

// Shows a hidden window: it is erased at once and keeps an update region whose erase is
// done, so that drawing made through GetDC before its first WM_PAINT survives that paint.
void show_window_now(HWND hwnd, bool activate_it) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return;
    const bool was_visible = (w->style & WS_VISIBLE) != 0;
    if (!was_visible) {
        w->style |= WS_VISIBLE;
        refresh_dc_targets(top_level_of(hwnd));
        if (find_window(hwnd) == nullptr) return;
        send_internal(hwnd, WM_SHOWWINDOW, TRUE, 0);
        // The procedure may have destroyed the window or hidden it again while handling
        // WM_SHOWWINDOW, so the old pointer cannot be used and the style is tested once more.
        w = find_window(hwnd);
        if (w == nullptr || (w->style & WS_VISIBLE) == 0) return;
        if (is_top_level(*w)) bring_to_front(hwnd);
    }
    // Also reached for a window that was already visible, so showing it again can still activate
    // it. Children, disabled windows and the window already active are left out.
    if (activate_it && is_top_level(*w) && (w->style & WS_DISABLED) == 0 && state().active != hwnd)
        activate(hwnd, WA_ACTIVE);
    // Asked by handle, as activation may have run window procedures. A child shown inside a hidden
    // parent is not erased here.
    if (!was_visible && visible_chain(hwnd)) erase_tree_now(hwnd);
}

}  // namespace platform::user

namespace platform {

using namespace platform::user;

HWND CreateWindow(const char* class_name, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, class_name, title, style, x, y, width, height, parent, menu, instance,
                          param);
}

HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param) {
    ensure_ready();
    WindowClass* cls = find_class(class_name);
    if (cls == nullptr) return 0;
    const bool child = (style & WS_CHILD) != 0;
    // A child needs a living parent. A top-level window may do without one, but a handle that
    // names no window is refused there too.
    if (child && find_window(parent) == nullptr) return 0;
    if (!child && parent != 0 && find_window(parent) == nullptr) return 0;
    const HWND h = allocate_handle();
    if (h == 0) return 0;

    WmState& s = state();
    auto owned = std::make_unique<Window>();
    // The reference stays good after the pointer moves into the table below, because the move
    // passes on ownership and leaves the Window object where it is.
    Window& w = *owned;
    w.handle = h;
    w.cls = cls;
    w.proc = cls->proc;
    w.style = style & ~WS_VISIBLE;  // shown once created
    w.ex_style = ex_style;
    w.instance = instance;
    w.text = title != nullptr ? title : "";
    // A negative size counts as zero: x 10 with width -5 gives left 10 and right 10, so the
    // rectangle never turns inside out.
    w.rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w.extra.assign(std::size_t(cls->cb_wnd_extra), 0);
    if (child) {
        w.parent = parent;
        w.id = menu;
    } else {
        // The owner is a top-level window even if the caller passes a control as parent: the
        // window that contains the control is taken.
        w.owner = top_level_of(parent);
    }
    s.windows.emplace(h, std::move(owned));
    if (child) {
        // The back of the list is the bottom of the z-order, so children created earlier lie above
        // later ones until BringWindowToTop changes that.
        find_window(parent)->children.push_back(h);
    } else {
        s.top_levels.push_back(h);  // hidden windows sit below the shown ones until shown
        make_top_surface(w);
    }
    if (cls->style & CS_OWNDC) w.own_dc = gdi::create_dc(gdi::Target{});
    refresh_dc_targets(top_level_of(h));

    // Holds what the caller asked for, with WS_VISIBLE still in the style and the sizes as given.
    // It lives on this stack frame, so a procedure may use the pointer only while it handles the
    // two messages.
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = LONG(style);
    cs.lpszName = title;
    cs.lpszClass = class_name;
    // The two messages refuse in different ways: WM_NCCREATE with 0, WM_CREATE with -1. The window
    // is already in the table and in its list, so either refusal goes through DestroyWindow, which
    // also sends it WM_DESTROY and WM_NCDESTROY.
    if (send_internal(h, WM_NCCREATE, 0, lparam_from_pointer(&cs)) == 0) {
        DestroyWindow(h);
        return 0;
    }
    // A procedure may destroy its own window during any message sent here, so the handle is looked
    // up again after each one before work goes on.
    if (find_window(h) == nullptr) return 0;
    if (send_internal(h, WM_CREATE, 0, lparam_from_pointer(&cs)) == -1) {
        DestroyWindow(h);
        return 0;
    }
    Window* made = find_window(h);
    if (made == nullptr) return 0;
    made->created = true;
    RECT client{};
    GetClientRect(h, &client);
    // Carries the size of the client area, not the width and height the caller gave for the outer
    // rectangle.
    send_internal(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
    if (find_window(h) == nullptr) return 0;
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    // WM_MOVE gives the client area's origin: in the parent's client coordinates for a child, in
    // screen coordinates for a top-level window.
    if (child) ScreenToClient(parent, &origin);
    send_internal(h, WM_MOVE, 0, MAKELPARAM(WORD(origin.x), WORD(origin.y)));
    if (find_window(h) == nullptr) return 0;
    // Tests the caller's style, as the window's own copy had the bit removed. A top-level window
    // is activated as it appears, a child is not.
    if (style & WS_VISIBLE) show_window_now(h, !child);
    return find_window(h) != nullptr ? h : 0;
}

// Destroys owned windows, then hides the window, passes activation on, sends the two farewell
// messages to the whole tree and only then frees anything. Each step needs the tables as the one
// before left them, so the order must stay.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = find_window(hwnd);
    // A procedure that calls DestroyWindow again on a window already going down gets FALSE instead
    // of starting over.
    if (w == nullptr || w->destroying) return FALSE;
    WmState& s = state();

    // Windows it owns go first, as they would be useless without it.
    if (is_top_level(*w)) {
        // Collected first, because each destruction changes the top-level list. The recursive
        // calls take the windows owned by those windows in turn.
        std::vector<HWND> owned;
        for (HWND t : s.top_levels) {
            Window* o = find_window(t);
            if (o != nullptr && o->owner == hwnd) owned.push_back(t);
        }
        for (HWND o : owned) DestroyWindow(o);
        // The procedures of the owned windows have run and may have destroyed this one.
        w = find_window(hwnd);
        if (w == nullptr || w->destroying) return FALSE;
    }

    std::vector<HWND> tree;
    collect_tree(hwnd, tree);
    // The whole tree is marked before any message goes out, so no procedure can start a second
    // destruction of a part of it.
    for (HWND t : tree) find_window(t)->destroying = true;

    const bool top = is_top_level(*w);
    // Noted now, before the steps below can change which window is active.
    const bool was_active = top && s.active == hwnd;
    hide_window(hwnd);
    for (HWND t : tree) forget_window_input(t);
    if (was_active) activate_next_after(hwnd);

    // WM_DESTROY goes to parents before children, so a parent can still reach its controls.
    // WM_NCDESTROY runs the other way, and a parent's is the last of its tree.
    for (HWND t : tree) {
        if (find_window(t) != nullptr) send_internal(t, WM_DESTROY, 0, 0);
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        if (find_window(*it) != nullptr) send_internal(*it, WM_NCDESTROY, 0, 0);
    }
    // Removal waits until all messages are sent, so the procedures could still look up any window
    // of the tree. Children go first, so that unlink finds each one's parent.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        Window* d = find_window(*it);
        if (d == nullptr) continue;
        release_window_dcs(*it);
        drop_messages_for(*it);
        // Done a second time, because the procedures called since the first time may have taken
        // focus or capture again.
        forget_window_input(*it);
        // Must come before the erase, which frees the Window that `d` points to.
        unlink(*d);
        s.windows.erase(*it);
    }
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    const BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    if (command == SW_HIDE) {
        if (!was) return was;
        const bool was_active = state().active == hwnd;
        // Sent while the window is still visible; a window already hidden gets no message.
        send_internal(hwnd, WM_SHOWWINDOW, FALSE, 0);
        hide_window(hwnd);
        HWND f = state().focus;
        // Focus must not stay inside a hidden window: from a hidden child or its descendants it
        // moves to the top-level window around it.
        if (f != 0 && is_descendant(hwnd, f)) {
            if (is_top_level(*w)) {
                // Focus leaves with the activation below.
            } else {
                SetFocus(top_level_of(hwnd));
            }
        }
        if (was_active) activate_next_after(hwnd);
        return was;
    }
    // Commands other than SW_HIDE are all handled as a plain show, and only SW_SHOWNOACTIVATE
    // leaves the activation alone.
    show_window_now(hwnd, command != SW_SHOWNOACTIVATE);
    return was;
}

BOOL BringWindowToTop(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    if (!is_top_level(*w)) {
        // A child goes to the top of its siblings: the front of the list.
        Window* p = find_window(w->parent);
        auto& kids = p->children;
        kids.erase(std::remove(kids.begin(), kids.end(), hwnd), kids.end());
        kids.insert(kids.begin(), hwnd);
        // Parts that siblings covered hold their pixels, so the frame and the whole client area
        // are painted again.
        if (visible_chain(hwnd)) {
            w->frame_pending = true;
            invalidate_client(hwnd, nullptr, true);
        }
        return TRUE;
    }
    // A hidden or disabled window is raised in the order without being activated.
    if ((w->style & WS_VISIBLE) && (w->style & WS_DISABLED) == 0) {
        activate(hwnd, WA_ACTIVE);
    }
    raise_top_level(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    const bool shown = visible_chain(hwnd);
    // The old place is measured before the rectangle changes, as expose_area_of needs it
    // afterwards.
    const RECT old_screen = screen_rect(hwnd);
    const RECT old = w->rect;
    const RECT now{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // From (10, 10) sized 100 x 50 to (20, 10) sized 100 x 50 is moved but not resized: WM_MOVE
    // follows, WM_SIZE does not. When neither holds, no message is sent, even if `repaint` is set.
    const bool resized = rect_width(old) != rect_width(now) || rect_height(old) != rect_height(now);
    const bool moved = old.left != now.left || old.top != now.top;
    if (!resized && !moved) return TRUE;
    w->rect = now;
    if (is_top_level(*w) && resized) make_top_surface(*w);
    refresh_dc_targets(top_level_of(hwnd));

    if (shown) {
        expose_area_of(hwnd, old_screen);
        host::notify_drawn();
        w = find_window(hwnd);
        if (w == nullptr) return TRUE;
        // A top-level window carries its own pixels when it only moves; a resized one, or a
        // child (which lives in its parent's pixels), is painted again.
        const bool redraw = resized || !is_top_level(*w) || repaint;
        // So `repaint` matters only for a top-level window that keeps its size; in the other cases
        // FALSE does not prevent painting.
        if (redraw) {
            std::vector<HWND> tree;
            collect_tree(hwnd, tree);
            for (HWND t : tree) {
                if (Window* d = find_window(t)) d->frame_pending = true;
            }
            // A resized top-level window has just been given a new surface, so it is erased at
            // once; otherwise marking the client area for painting is enough.
            if (resized && is_top_level(*w)) {
                erase_tree_now(hwnd);
            } else {
                invalidate_client(hwnd, nullptr, true);
            }
        }
    }
    if (resized) {
        RECT client{};
        GetClientRect(hwnd, &client);
        send_internal(hwnd, WM_SIZE, SIZE_RESTORED,
                      MAKELPARAM(WORD(client.right), WORD(client.bottom)));
    }
    // WM_SIZE goes first, and its handler may have destroyed the window.
    if (moved && find_window(hwnd) != nullptr) {
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        if (Window* m = find_window(hwnd); m != nullptr && !is_top_level(*m))
            ScreenToClient(m->parent, &origin);
        send_internal(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(origin.x), WORD(origin.y)));
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return hwnd == DESKTOP_HWND || find_window(hwnd) != nullptr ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) { return visible_chain(hwnd) ? TRUE : FALSE; }

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    const BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Nothing to do if the window is already in the wanted state: `enable` nonzero with
    // `was_disabled` FALSE returns here, so WM_ENABLE is sent only on a real change.
    if ((enable != FALSE) == (was_disabled == FALSE)) return was_disabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        WmState& s = state();
        // A disabled window must not keep the mouse, nor may a window inside it. Focus is left
        // where it is.
        if (s.capture != 0 && is_descendant(hwnd, s.capture)) s.capture = 0;
    }
    send_internal(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

HWND GetParent(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return 0;
    if (!is_top_level(*w)) return w->parent;
    // Only a popup reports its owner as parent. Another owned top-level window gives 0 here, while
    // GetWindow with GW_OWNER still names the owner.
    return (w->style & WS_POPUP) ? w->owner : 0;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    WmState& s = state();
    if (hwnd == DESKTOP_HWND) {
        // The top-level windows count as the desktop's children, the frontmost being the first.
        // Other relations of the desktop give 0.
        if (relation == GW_CHILD && !s.top_levels.empty()) return s.top_levels.front();
        return 0;
    }
    Window* w = find_window(hwnd);
    if (w == nullptr) return 0;
    // A pointer to the live list will do, as nothing here sends a message that could change it.
    // The front is the top of the z-order, so GW_HWNDNEXT moves down and GW_HWNDPREV up.
    const std::vector<HWND>* siblings = &s.top_levels;
    if (!is_top_level(*w)) siblings = &find_window(w->parent)->children;
    auto it = std::find(siblings->begin(), siblings->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings->empty() ? 0 : siblings->front();
    case GW_HWNDLAST:
        return siblings->empty() ? 0 : siblings->back();
    case GW_HWNDNEXT:
        return (it == siblings->end() || it + 1 == siblings->end()) ? 0 : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings->begin() || it == siblings->end()) ? 0 : *(it - 1);
    case GW_OWNER:
        return is_top_level(*w) ? w->owner : 0;
    case GW_CHILD:
        return w->children.empty() ? 0 : w->children.front();
    default:
        return 0;
    }
}

HWND GetDesktopWindow() { return DESKTOP_HWND; }

HWND GetDlgItem(HWND dialog, int id) {
    Window* d = find_window(dialog);
    if (d == nullptr) return 0;
    for (HWND c : d->children) {
        // Only direct children are searched, and ids compare as 16 bits: -1 finds a control whose
        // id is 65535. With equal ids the one nearer the front of the list wins.
        if (find_window(c)->id == WORD(id)) return c;
    }
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w == nullptr || is_top_level(*w) ? 0 : w->id;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    Window* w = find_window(hwnd);
    // `bar` indexes the two arrays below, so anything but the two scroll bar codes has to be
    // turned away first.
    if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
    w->scroll_min[bar] = min;
    w->scroll_max[bar] = max;
    if (redraw && visible_chain(hwnd)) draw_frame(hwnd);
    return TRUE;
}

}  // namespace platform
