#pragma once
// A fresh platform per test, a window class whose procedure records every message it gets,
// and input fed through host::post_input exactly as a device feeds it.

#include "platform/gdi/gdi.h"
#include "platform/host.h"
#include "platform/kernel/kernel.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zepra_test {

using namespace platform;

struct Seen {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    BOOL in_send = FALSE;
};

// What the recording procedure saw, and what a test wants it to do besides.
struct Recorder {
    std::vector<Seen> seen;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;  // true: answered

    std::vector<UINT> messages_of(HWND h) const {
        std::vector<UINT> out;
        for (const Seen& s : seen)
            if (s.hwnd == h) out.push_back(s.message);
        return out;
    }
    int count(HWND h, UINT m) const {
        int n = 0;
        for (const Seen& s : seen)
            if (s.hwnd == h && s.message == m) ++n;
        return n;
    }
    // Index of the first message `m` to `h` in `seen`, or -1.
    int index_of(HWND h, UINT m) const {
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (seen[i].hwnd == h && seen[i].message == m) return int(i);
        return -1;
    }
};

Recorder& recorder();
LRESULT record_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class WmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Classes registered by every test: "rec" (CS_DBLCLKS, white background), "plain"
    // (no double clicks), "saver" (CS_SAVEBITS), "owndc" (CS_OWNDC).
    HWND top(int x, int y, int w, int h, DWORD style = WS_VISIBLE | WS_POPUP | WS_BORDER,
             const char* cls = "rec", const char* text = "");
    HWND child(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_VISIBLE | WS_CHILD,
               const char* cls = "rec");

    void key(int vk, int ch = 0, bool down = true);
    void type_key(int vk, int ch = 0);  // down and up
    void mouse(host::InputKind kind, int x, int y, int button = 0);
    void click(int x, int y);

    // Takes (and validates or dispatches) messages until none is left; returns them.
    std::vector<MSG> drain(HWND filter = 0, UINT first = 0, UINT last = 0, bool dispatch = false);

    // The screen as it stands, composed once for the reads of one check.
    gdi::Surface screen();
    std::uint32_t screen_px(int x, int y);  // composes the screen for this one pixel

    DWORD clock = 0;
};

const char* message_name(UINT m);

}  // namespace zepra_test
