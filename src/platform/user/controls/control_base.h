#pragma once
// What the three standard controls share: their state kept per window beside the platform's
// window record (made at WM_NCCREATE with the creation text, dropped at WM_NCDESTROY), and the
// messages that each of them answers the same way.

#include "platform/gdi/gdi.h"
#include "platform/user/controls/draw.h"
#include "platform/user/user.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::user {

// State must have `std::string text` and `HFONT font`.
template <class State>
class StateTable {
public:
    State* find(HWND hwnd) {
        auto it = m_states.find(hwnd);
        return it == m_states.end() ? nullptr : it->second.get();
    }
    State& create(HWND hwnd, LPARAM create_lparam) {
        auto state = std::make_unique<State>();
        state->text = creation_text(create_lparam);
        State& made = *state;
        m_states[hwnd] = std::move(state);
        return made;
    }
    void erase(HWND hwnd) { m_states.erase(hwnd); }
    // Follows a control's life through its messages: the state is made at WM_NCCREATE and
    // dropped at WM_NCDESTROY (both then left to DefWindowProc, as is every message of a
    // window that has none: nullptr); any other message gets the window's state.
    State* track(HWND hwnd, UINT message, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            create(hwnd, lParam);
            return nullptr;
        }
        if (message == WM_NCDESTROY) {
            erase(hwnd);
            return nullptr;
        }
        return find(hwnd);
    }
    void clear() { m_states.clear(); }

private:
    std::map<HWND, std::unique_ptr<State>> m_states;
};

// Paints through `paint(hwnd, dc, state)` between BeginPaint and EndPaint, with the DC's
// selections restored afterwards.
template <class State, class Paint>
LRESULT paint_control(HWND hwnd, State& state, Paint paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc != 0) {
        int saved = SaveDC(dc);
        paint(hwnd, dc, state);
        RestoreDC(dc, saved);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

// The answers to the font and text queries and the enable change, the same for every control;
// nothing for other messages. WM_SETFONT and WM_SETTEXT, which each control follows up in its
// own way, are not among them.
template <class State>
std::optional<LRESULT> common_answer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     const State& state) {
    switch (message) {
    case WM_GETFONT:
        return state.font;
    case WM_GETTEXT:
        return copy_text_out(state.text, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(state.text.size());
    case WM_ENABLE:
        invalidate_control(hwnd);
        return 0;
    default:
        return std::nullopt;
    }
}

// WM_SETFONT and WM_SETTEXT for a control that only has to be painted again afterwards (the
// button and the label; the edit field also moves its caret and tells its parent).
template <class State>
std::optional<LRESULT> plain_set_answer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        State& state) {
    switch (message) {
    case WM_SETFONT:
        state.font = static_cast<HFONT>(wParam);
        if (LOWORD(static_cast<DWORD>(lParam)) != 0) invalidate_control(hwnd);
        return 0;
    case WM_SETTEXT:
        state.text = text_of_lparam(lParam);
        DefWindowProc(hwnd, message, wParam, lParam);
        invalidate_control(hwnd);
        return TRUE;
    default:
        return std::nullopt;
    }
}

}  // namespace platform::user
