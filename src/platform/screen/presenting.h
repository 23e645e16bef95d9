#pragma once
// What the two devices that show the screen to a person (the live window and the page) share:
// composing the screen and knowing when the caret blinks next, so that the device sleeps until
// then; the rows of the screen that changed since it was last shown; and the active window's
// caption as the title of the window or page.

#include "platform/gdi/surface.h"
#include "platform/types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::screen {

class ComposedScreen {
public:
    // Composes the windows into the screen surface and returns it; what was drawn is shown.
    gdi::Surface& compose();
    // The same, except where nothing was drawn since the last composition and only the caret's
    // blink is due: the caret is then shown or hidden in place. `changed` is what may differ
    // from the last composition: the whole screen, the caret's rectangle, or nothing.
    gdi::Surface& compose(RECT* changed);
    void mark_drawn() { m_dirty = true; }
    bool drawn() const { return m_dirty; }
    // Something was drawn, or the caret's blink is due.
    bool needs_present() const;
    // Milliseconds to sleep before the caret blinks next: 1 to `longest`.
    int sleep_ms(int longest) const;

private:
    void note_caret(const gdi::Surface& screen);

    bool m_dirty = true;
    bool m_composed = false;
    std::optional<DWORD> m_blink_due;  // when the caret shown last blinks by itself
    RECT m_caret_at{};                 // where the last composition put it
    bool m_caret_drawn = false;        // and whether it showed
};

// The rows [top, bottom) in which `now` differs from `shown` (top == bottom: none); all of
// them when `shown` has another size.
struct Rows {
    int top = 0;
    int bottom = 0;
};
Rows changed_rows(std::span<const std::uint32_t> now, std::span<const std::uint32_t> shown);

// The active window's text, or `none` when no window is active or it has no text.
std::string active_title(const std::string& none);

}  // namespace platform::screen
