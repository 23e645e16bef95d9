/*
 * Composes the windows into the shared screen surface and tracks when that picture goes stale.
 * Each composition records the caret's place, visibility and next blink time, which the due test,
 * the sleep length and the in-place blink then read. Row comparison and title lookup keep no
 * state.
 */
#include "platform/screen/presenting.h"

#include "platform/host.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

#include <algorithm>

namespace platform::screen {

namespace {
constexpr int W = gdi::SCREEN_WIDTH;
constexpr int H = gdi::SCREEN_HEIGHT;
}  // namespace

gdi::Surface& ComposedScreen::compose() {
    gdi::Surface& screen = gdi::screen_surface();
    host::compose(screen);
    m_dirty = false;
    m_composed = true;
    note_caret(screen);
    return screen;
}

// A caret that blinks on an idle screen changes a few pixels: toggling them costs a fraction
// of composing every window again and finding what changed.
gdi::Surface& ComposedScreen::compose(RECT* changed) {
    gdi::Surface& screen = gdi::screen_surface();
    // Blinking in place needs the surface to hold an earlier composition, so pending drawing or a
    // first call composes everything.
    if (!m_dirty && m_composed && host::blink_caret(screen, m_caret_at, m_caret_drawn, changed)) {
        note_caret(screen);
        return screen;
    }
    compose();
    *changed = RECT{0, 0, screen.width, screen.height};
    return screen;
}

void ComposedScreen::note_caret(const gdi::Surface& screen) {
    m_caret_at = host::caret_on_screen(screen, &m_caret_drawn);
    const int blink = host::ms_until_caret_blink();
    m_blink_due = blink < 0 ? std::nullopt : std::optional<DWORD>(GetCurrentTime() + DWORD(blink));
}

bool ComposedScreen::needs_present() const {
    // Unsigned subtraction survives the clock's wrap: due at 0xFFFFFFF0, now 0x10 gives 0x20, so
    // the blink is due.
    return m_dirty || (m_blink_due && DWORD(GetCurrentTime() - *m_blink_due) < 0x80000000u);
}

int ComposedScreen::sleep_ms(int longest) const {
    if (!m_blink_due) return longest;
    // Signed, so a blink 40 ms overdue gives -40, which the clamp raises to 1.
    const auto left = std::int32_t(*m_blink_due - GetCurrentTime());
    return std::clamp(left, 1, longest);
}

Rows changed_rows(std::span<const std::uint32_t> now, std::span<const std::uint32_t> shown) {
    if (shown.size() != now.size()) return Rows{0, H};
    const auto row_same = [&](int y) {
        const auto from = now.begin() + std::ptrdiff_t(y) * W;
        return std::equal(from, from + W, shown.begin() + std::ptrdiff_t(y) * W);
    };
    int top = 0;
    while (top < H && row_same(top)) ++top;
    if (top == H) return Rows{H, H};
    // Row `top` is known to differ, so the upward scan stops there at the latest and needs no
    // bound.
    int bottom = H;
    while (row_same(bottom - 1)) --bottom;
    return Rows{top, bottom};
}

std::string active_title(const std::string& none) {
    if (HWND active = GetActiveWindow()) {
        char text[256] = {};
        if (GetWindowText(active, text, sizeof text) > 0) return text;
    }
    return none;
}

}  // namespace platform::screen
