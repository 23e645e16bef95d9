// Painting: window surfaces, device contexts bound to windows, update regions, erasing and
// exposure, and the rectangle calls of USER.

#include "platform/gdi/gdi.h"
#include "platform/host.h"
#include "platform/user/wm_state.h"

#include <algorithm>

namespace platform::user {
namespace {

// Lists a window before its children. A hidden window ends the walk, so a child with WS_VISIBLE
// under a hidden parent is left out.
void collect_visible_tree(HWND hwnd, std::vector<HWND>& out) {
    Window* w = find_window(hwnd);
    if (w == nullptr || (w->style & WS_VISIBLE) == 0) return;
    out.push_back(hwnd);
    const std::vector<HWND> kids = w->children;
    for (HWND k : kids) collect_visible_tree(k, out);
}

// Takes hidden windows as well, because their DCs need a fresh target too. Only handles that
// find_window knows go into the list.
void collect_tree(HWND hwnd, std::vector<HWND>& out) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return;
    out.push_back(hwnd);
    for (HWND k : w->children) collect_tree(k, out);
}

// The part of `r` left when `cut` is taken away, as a bounding rectangle.
RECT subtract(const RECT& r, const RECT& cut) {
    // The result must stay one rectangle, so a cut counts only where it spans r from side to side.
    // From (0,0,100,100), a cut of (0,0,100,30) leaves (0,30,100,100), but a cut of (0,0,50,30)
    // takes only a corner and leaves r whole. Keeping too much costs an extra repaint; dropping
    // too much would lose one.
    const RECT hit = rect_intersect(r, cut);
    if (rect_empty(hit)) return r;
    RECT out = r;
    if (hit.left <= r.left && hit.right >= r.right) {
        if (hit.top <= r.top) out.top = std::min(r.bottom, hit.bottom);
        if (hit.bottom >= r.bottom) out.bottom = std::max(r.top, hit.top);
    }
    if (hit.top <= r.top && hit.bottom >= r.bottom) {
        if (hit.left <= r.left) out.left = std::min(r.right, hit.right);
        if (hit.right >= r.right) out.right = std::max(r.left, hit.left);
    }
    // When the cut covers all of r the edges cross, with top at 100 and bottom at 0 in the
    // example, and the result becomes the zero rectangle.
    return rect_empty(out) ? RECT{} : out;
}

// Pairs with done_with_erase_dc. A window with its own DC has that one retargeted; another gets a
// temporary DC, and its entry in common_dcs is what later marks it for destruction. The clip is in
// client coordinates, and null means the whole client area.
HDC erase_dc(HWND hwnd, const RECT* clip) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return 0;
    if (w->own_dc != 0) {
        gdi::set_target(w->own_dc, target_for(hwnd, clip));
        return w->own_dc;
    }
    const HDC dc = gdi::create_dc(target_for(hwnd, clip));
    state().common_dcs[dc] = hwnd;
    return dc;
}

void done_with_erase_dc(HWND hwnd, HDC dc) {
    WmState& s = state();
    // If release_window_dcs already dropped this DC while a message was handled, the lookup fails
    // and it is not destroyed a second time.
    auto it = s.common_dcs.find(dc);
    if (it != s.common_dcs.end()) {
        s.common_dcs.erase(it);
        gdi::destroy_dc(dc);
        return;
    }
    // An own DC outlives the call, so its clip is put back: the paint rectangle between BeginPaint
    // and EndPaint, otherwise the whole client area.
    Window* w = find_window(hwnd);
    if (w != nullptr && w->own_dc == dc)
        gdi::set_target(dc, target_for(hwnd, w->in_paint ? &w->paint_rect : nullptr));
}

// Sends WM_ERASEBKGND with a DC limited to `clip`; true when the window erased.
bool send_erase(HWND hwnd, const RECT* clip) {
    const HDC dc = erase_dc(hwnd, clip);
    if (dc == 0) return false;
    LRESULT r = 0;
    // A window procedure may throw; the DC is given back before the exception goes on, or it would
    // stay in common_dcs.
    try {
        r = send_internal(hwnd, WM_ERASEBKGND, dc, 0);
    } catch (...) {
        done_with_erase_dc(hwnd, dc);
        throw;
    }
    done_with_erase_dc(hwnd, dc);
    return r != 0;
}

}  // namespace

// Children under `r` (the parent's client coordinates) are painted over by the parent and
// must paint again after it. Our clipping is one rectangle per DC, so a parent with
// WS_CLIPCHILDREN would paint over them too: they are invalidated in either case.
void invalidate_children(HWND hwnd, const RECT& r, bool erase) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return;
    // Loops over a copy and looks each child up again, so a change to the parent's list on the way
    // cannot break the iteration.
    const std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
        Window* c = find_window(k);
        if (c == nullptr || (c->style & WS_VISIBLE) == 0) continue;
        const RECT hit = rect_intersect(r, c->rect);
        if (rect_empty(hit)) continue;
        c->frame_pending = true;
        const Insets in = frame_insets(*c);
        // The child's rectangle is in its parent's client coordinates, so taking off its position
        // and its frame gives its own client coordinates. With the child at left 20 and a frame of
        // 3, a hit at 30 becomes 7.
        RECT local = rect_intersect(
            rect_offset(hit, -c->rect.left - in.left, -c->rect.top - in.top), client_rect_of(*c));
        // Only its frame was hit: it still needs a paint, for the frame is drawn at BeginPaint.
        if (rect_empty(local)) local = client_rect_of(*c);
        // Without a client area there can be no update region and so no BeginPaint to draw the
        // frame; it is drawn at once.
        if (rect_empty(local)) {
            draw_frame(k);
            continue;
        }
        // invalidate_client calls back into this function, which carries the damage down to the
        // grandchildren.
        invalidate_client(k, &local, erase);
    }
}

// No window is ever seen larger than this on a 640 x 480 screen; a window made larger keeps
// pixels for this much of it, so that its size cannot exhaust memory.
constexpr int MAX_SURFACE_SIDE = 2048;

// The old pixels are lost and the new surface starts in the window colour. An existing Surface
// object is assigned to, not replaced, so the pointers that DC targets hold to it still point to
// it.
void make_top_surface(Window& w) {
    const int width = std::min(rect_width(w.rect), MAX_SURFACE_SIDE);
    const int height = std::min(rect_height(w.rect), MAX_SURFACE_SIDE);
    if (!w.surface) w.surface = std::make_unique<gdi::Surface>();
    *w.surface = gdi::Surface(width, height, sys_pixel(COLOR_WINDOW));
}

// Works out where a DC for the window draws: on the surface of its top-level window, with origin
// and clip counted from that window's outer corner. Without a surface the target stays at its
// defaults.
gdi::Target target_for(HWND hwnd, const RECT* client_clip) {
    gdi::Target t;
    const HWND top = top_level_of(hwnd);
    Window* tw = find_window(top);
    if (tw == nullptr || !tw->surface) return t;
    t.surface = tw->surface.get();
    const RECT client = client_screen_rect(hwnd);
    RECT clip = client;
    bool hidden = false;
    // Each step up cuts the clip to the parent's client area, and one hidden window on the way
    // empties it. The loop stops before the top-level window, so that one's own WS_VISIBLE is not
    // tested here.
    for (Window* a = find_window(hwnd); a != nullptr && !is_top_level(*a);
         a = find_window(a->parent)) {
        if ((a->style & WS_VISIBLE) == 0) hidden = true;
        clip = rect_intersect(clip, client_screen_rect(a->parent));
    }
    if (client_clip != nullptr)
        clip = rect_intersect(clip, rect_offset(*client_clip, client.left, client.top));
    if (hidden) clip = RECT{};
    // A client area at screen (110,140) in a top-level window at (100,100) gets origin (10,40).
    t.origin = POINT{client.left - tw->rect.left, client.top - tw->rect.top};
    t.clip = rect_empty(clip) ? RECT{} : rect_offset(clip, -tw->rect.left, -tw->rect.top);
    return t;
}

// A DC keeps the target it was last given, so a change in position, size or visibility under `top`
// reaches it only when the target is computed again. Windows being painted keep their paint
// rectangle as clip.
void refresh_dc_targets(HWND top) {
    std::vector<HWND> tree;
    collect_tree(top, tree);
    WmState& s = state();
    for (HWND h : tree) {
        Window* w = find_window(h);
        if (w->own_dc != 0)
            gdi::set_target(w->own_dc, target_for(h, w->in_paint ? &w->paint_rect : nullptr));
    }
    for (auto& [dc, owner] : s.common_dcs) {
        if (std::find(tree.begin(), tree.end(), owner) == tree.end()) continue;
        Window* w = find_window(owner);
        gdi::set_target(dc, target_for(owner, w->in_paint ? &w->paint_rect : nullptr));
    }
}

void release_window_dcs(HWND hwnd) {
    WmState& s = state();
    Window* w = find_window(hwnd);
    if (w != nullptr && w->own_dc != 0) {
        gdi::destroy_dc(w->own_dc);
        w->own_dc = 0;
    }
    // Covers this window only, not its children. erase returns the next iterator, which is why
    // only the other branch steps forward.
    for (auto it = s.common_dcs.begin(); it != s.common_dcs.end();) {
        if (it->second == hwnd) {
            gdi::destroy_dc(it->first);
            it = s.common_dcs.erase(it);
        } else {
            ++it;
        }
    }
}

void erase_now(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (w == nullptr || !visible_chain(hwnd)) return;
    send_internal(hwnd, WM_NCPAINT, 0, 0);
    // The WM_NCPAINT handler may have destroyed the window, so the old pointer cannot be used.
    w = find_window(hwnd);
    if (w == nullptr) return;
    // Both flags go down before the erase is sent, so the next BeginPaint does not repeat the
    // work. The update region still becomes the whole client area, and a WM_PAINT is due.
    w->frame_pending = false;
    w->erase_pending = false;
    w->update = rect_union(w->update, client_rect_of(*w));
    w->has_update = !rect_empty(w->update);  // a window without a client area never paints
    send_erase(hwnd, nullptr);
}

void erase_tree_now(HWND hwnd) {
    std::vector<HWND> tree;
    collect_visible_tree(hwnd, tree);
    // The whole tree is marked before the first message goes out. No window can vanish during this
    // loop, so the lookup needs no null check.
    for (HWND h : tree) {
        Window* w = find_window(h);
        w->update = client_rect_of(*w);
        w->has_update = !rect_empty(w->update);
        w->erase_pending = true;
        w->frame_pending = true;
    }
    for (HWND h : tree) {
        // A handler that ran for an earlier window may have destroyed this one or already had it
        // painted; the flag then is down and it is skipped.
        if (Window* w = find_window(h); w != nullptr && w->erase_pending) erase_now(h);
    }
}

// A null rect means the whole client area. Nothing is recorded for a window that is hidden or has
// a hidden ancestor.
void invalidate_client(HWND hwnd, const RECT* rect, bool erase) {
    Window* w = find_window(hwnd);
    if (w == nullptr || !visible_chain(hwnd)) return;
    const RECT client = client_rect_of(*w);
    const RECT r = rect != nullptr ? rect_intersect(*rect, client) : client;
    if (rect_empty(r)) return;
    // The region is one bounding rectangle: (0,0,10,10) and then (90,90,100,100) give
    // (0,0,100,100). An erase once asked for stays pending even if later calls do not ask for it.
    w->update = w->has_update ? rect_union(w->update, r) : r;
    w->has_update = true;
    if (erase) w->erase_pending = true;
    invalidate_children(hwnd, r, erase);
}

// `area` is in screen coordinates. top_levels runs from front to back, so the search starts just
// after hwnd, which must still be in the list; otherwise nothing is exposed.
void expose_below(HWND hwnd, const RECT& area) {
    const std::vector<HWND> tops = state().top_levels;
    auto it = std::find(tops.begin(), tops.end(), hwnd);
    if (it == tops.end()) return;
    for (++it; it != tops.end(); ++it) {
        Window* w = find_window(*it);
        if (w == nullptr || (w->style & WS_VISIBLE) == 0) continue;
        const RECT c = client_screen_rect(*it);
        const RECT hit = rect_intersect(area, c);
        if (rect_empty(hit)) continue;
        const RECT local = rect_offset(hit, -c.left, -c.top);
        invalidate_client(*it, &local, true);
    }
}

namespace {

// Whether `owner` owns `t`, directly or through windows that it owns.
bool owns(HWND owner, HWND t) {
    for (const Window* w = find_window(t); w != nullptr && w->owner != 0;
         w = find_window(w->owner)) {
        if (w->owner == owner) return true;
    }
    return false;
}

// What goes to the front with `hwnd`: its shown owned windows, in their order, and it.
std::vector<HWND> front_group(HWND hwnd) {
    // Owned windows come first and hwnd last, so they stay in front of their owner. hwnd is added
    // even when it is hidden.
    std::vector<HWND> group;
    for (HWND t : state().top_levels) {
        const Window* w = find_window(t);
        if (w != nullptr && (w->style & WS_VISIBLE) != 0 && owns(hwnd, t)) group.push_back(t);
    }
    group.push_back(hwnd);
    return group;
}

}  // namespace

void bring_to_front(HWND hwnd) {
    WmState& s = state();
    const std::vector<HWND> group = front_group(hwnd);
    // The other windows keep their order. If D is owned by C, bringing C forward turns A, C, B, D
    // into D, C, A, B.
    std::erase_if(s.top_levels,
                  [&](HWND t) { return std::find(group.begin(), group.end(), t) != group.end(); });
    s.top_levels.insert(s.top_levels.begin(), group.begin(), group.end());
}

void raise_top_level(HWND hwnd) {
    // The old order tells which windows covered which, so the exposed parts are worked out before
    // bring_to_front changes it.
    const std::vector<HWND> tops = state().top_levels;
    if (std::find(tops.begin(), tops.end(), hwnd) == tops.end()) return;
    const std::vector<HWND> group = front_group(hwnd);
    const auto in_group = [&](HWND t) {
        return std::find(group.begin(), group.end(), t) != group.end();
    };
    // Every window that comes forward is exposed where a window that stays behind covered it.
    for (HWND m : group) {
        if (!visible_chain(m)) continue;
        const auto at = std::find(tops.begin(), tops.end(), m);
        const RECT outer = screen_rect(m);
        const RECT c = client_screen_rect(m);
        for (auto above = tops.begin(); above != at; ++above) {
            Window* a = find_window(*above);
            // A window of the group moves forward too and goes on covering what it covered, so it
            // exposes nothing.
            if (a == nullptr || (a->style & WS_VISIBLE) == 0 || in_group(*above)) continue;
            const RECT hit = rect_intersect(outer, screen_rect(*above));
            if (rect_empty(hit)) continue;
            const RECT inside = rect_intersect(hit, c);
            Window* w = find_window(m);
            if (w == nullptr) break;
            // If the covered part reaches beyond the client area, some of the frame was hidden and
            // must be drawn again.
            const bool frame_hit = inside.left != hit.left || inside.top != hit.top ||
                                   inside.right != hit.right || inside.bottom != hit.bottom;
            if (frame_hit) w->frame_pending = true;
            if (rect_empty(inside)) continue;
            // Until the window handles its paint it shows what its surface holds; the paint
            // erases these parts first.
            const RECT local = rect_offset(inside, -c.left, -c.top);
            invalidate_client(m, &local, true);
        }
    }
    bring_to_front(hwnd);
    host::notify_drawn();
}

// Searches from the front window back and takes parents before children, so a child paints over
// its parent. The region is left alone: the same window is found again until BeginPaint or
// ValidateRect clears it. Returns 0 when nothing is due.
HWND find_paint_window(HWND filter) {
    const std::vector<HWND> tops = state().top_levels;
    for (HWND t : tops) {
        std::vector<HWND> tree;
        collect_visible_tree(t, tree);
        for (HWND h : tree) {
            Window* w = find_window(h);
            if (!w->has_update) continue;
            if (filter != 0 && !is_descendant(filter, h)) continue;
            return h;
        }
    }
    return 0;
}

}  // namespace platform::user

namespace platform {

using namespace platform::user;

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // For the whole screen the rectangle is ignored, and every top-level window is invalidated in
    // full with its frame.
    if (hwnd == 0 || hwnd == DESKTOP_HWND) {
        const std::vector<HWND> tops = state().top_levels;
        for (HWND t : tops) {
            if (Window* w = find_window(t)) w->frame_pending = true;
            invalidate_client(t, nullptr, erase != FALSE);
        }
        return;
    }
    invalidate_client(hwnd, rect, erase != FALSE);
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = find_window(hwnd);
    if (w == nullptr || !w->has_update) return;
    if (rect == nullptr) {
        w->has_update = false;
        w->erase_pending = false;
        w->update = RECT{};
        return;
    }
    // Only a strip across the full width or height shrinks the region; see subtract. A pending
    // erase is dropped only when nothing is left.
    w->update = subtract(w->update, *rect);
    if (rect_empty(w->update)) {
        w->has_update = false;
        w->erase_pending = false;
        w->update = RECT{};
    }
}

void UpdateWindow(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (w == nullptr || !w->has_update || !visible_chain(hwnd)) return;
    // The message goes straight to the window without passing through the queue. Children with
    // regions of their own are not painted by this call.
    send_internal(hwnd, WM_PAINT, 0, 0);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
    Window* w = find_window(hwnd);
    if (w == nullptr || !w->has_update) {
        if (rect != nullptr) *rect = RECT{};
        return FALSE;
    }
    if (rect != nullptr) *rect = w->update;
    if (erase && w->erase_pending) {
        // Cleared before sending, so BeginPaint will not erase again. The region is copied because
        // the handler may change it or destroy the window.
        w->erase_pending = false;
        const RECT clip = w->update;
        send_erase(hwnd, &clip);
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    PAINTSTRUCT local;
    if (ps == nullptr) ps = &local;
    *ps = PAINTSTRUCT{};
    Window* w = find_window(hwnd);
    if (w == nullptr) return 0;
    if (w->frame_pending) {
        w->frame_pending = false;
        send_internal(hwnd, WM_NCPAINT, 0, 0);
        w = find_window(hwnd);
        if (w == nullptr) return 0;
    }
    const RECT rc = w->has_update ? rect_intersect(w->update, client_rect_of(*w)) : RECT{};
    const bool erase = w->erase_pending;
    // The region is emptied before the erase and the painting, so whatever is invalidated
    // meanwhile starts a new region and is not wiped out with the old one.
    w->has_update = false;
    w->erase_pending = false;
    w->update = RECT{};
    // While these are set, a DC retargeted in the middle of the paint keeps its clip.
    w->in_paint = true;
    w->paint_rect = rc;
    // Children made since the region was invalidated lie under this paint as well.
    if (!rect_empty(rc)) invalidate_children(hwnd, rc, erase);
    const HDC dc = erase_dc(hwnd, &rc);
    ps->hdc = dc;
    ps->rcPaint = rc;
    if (erase && !rect_empty(rc)) {
        const LRESULT r = send_internal(hwnd, WM_ERASEBKGND, dc, 0);
        // A handler that returns 0 did not erase, and fErase tells the caller that the background
        // is still to be done.
        ps->fErase = r == 0 ? TRUE : FALSE;
    }
    return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    Window* w = find_window(hwnd);
    if (w != nullptr) {
        // Reset before the DC is given back, or an own DC would keep the clip of the finished
        // paint.
        w->in_paint = false;
        w->paint_rect = RECT{};
    }
    if (ps != nullptr && ps->hdc != 0) done_with_erase_dc(hwnd, ps->hdc);
}

HDC GetDC(HWND hwnd) {
    if (hwnd == 0 || hwnd == DESKTOP_HWND) return GetScreenDC();
    Window* w = find_window(hwnd);
    if (w == nullptr) return 0;
    if (w->own_dc != 0) return w->own_dc;
    // This DC lives until ReleaseDC, or until release_window_dcs runs for its window.
    const HDC dc = gdi::create_dc(target_for(hwnd, nullptr));
    if (dc != 0) state().common_dcs[dc] = hwnd;
    return dc;
}

int ReleaseDC(HWND hwnd, HDC dc) {
    if (dc == 0) return 0;
    if (dc == GetScreenDC()) return 1;
    WmState& s = state();
    auto it = s.common_dcs.find(dc);
    if (it != s.common_dcs.end()) {
        s.common_dcs.erase(it);
        gdi::destroy_dc(dc);
        return 1;
    }
    Window* w = find_window(hwnd);
    // An own DC is not destroyed here; the call only reports success if it belongs to this window.
    return w != nullptr && w->own_dc == dc ? 1 : 0;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr || rect_empty(*rect)) return 0;
    // Small values stand for a system colour plus one, so COLOR_WINDOW + 1 picks the brush of
    // COLOR_WINDOW.
    if (brush >= 1 && brush <= COLOR_BTNHIGHLIGHT + 1) brush = GetSysColorBrush(brush - 1);
    const HGDIOBJ old = SelectObject(dc, brush);
    if (old == 0) return 0;
    PatBlt(dc, rect->left, rect->top, rect_width(*rect), rect_height(*rect), PATCOPY);
    SelectObject(dc, old);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr || rect_empty(*rect)) return 0;
    if (brush >= 1 && brush <= COLOR_BTNHIGHLIGHT + 1) brush = GetSysColorBrush(brush - 1);
    const HGDIOBJ old = SelectObject(dc, brush);
    if (old == 0) return 0;
    const RECT& r = *rect;
    // Right and bottom lie outside the rectangle, so the last lines sit one pixel in: (0,0,10,10)
    // gets rows and columns 0 and 9.
    PatBlt(dc, r.left, r.top, rect_width(r), 1, PATCOPY);
    PatBlt(dc, r.left, r.bottom - 1, rect_width(r), 1, PATCOPY);
    PatBlt(dc, r.left, r.top, 1, rect_height(r), PATCOPY);
    PatBlt(dc, r.right - 1, r.top, 1, rect_height(r), PATCOPY);
    SelectObject(dc, old);
    return 1;
}

void DrawFocusRect(HDC dc, const RECT* rect) {
    if (rect == nullptr || rect_empty(*rect)) return;
    const RECT& r = *rect;
    // Every other pixel of the outline is inverted, so a second call takes it away again.
    auto dot = [dc](int x, int y) { gdi::invert_rect(dc, RECT{x, y, x + 1, y + 1}); };
    // A pixel is inverted when its distances from left and top add up to an even number, which
    // carries the dots evenly round the corners. A 4 by 3 rectangle gets 0 and 2 in the top and
    // bottom rows and the right pixel of the middle row.
    for (int x = r.left; x < r.right; ++x) {
        if (((x - r.left) & 1) == 0) dot(x, r.top);
        // In a rectangle one row high this would invert the top row again and wipe it out. The
        // column loop has the same guard for a width of one, and it leaves out the corners, which
        // are already done.
        if (r.bottom - 1 > r.top && ((x - r.left + r.bottom - 1 - r.top) & 1) == 0)
            dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        if (((y - r.top) & 1) == 0) dot(r.left, y);
        if (r.right - 1 > r.left && ((y - r.top + r.right - 1 - r.left) & 1) == 0)
            dot(r.right - 1, y);
    }
}

}  // namespace platform
