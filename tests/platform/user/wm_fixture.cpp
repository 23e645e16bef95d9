#include "wm_fixture.h"

#include "platform/gdi/surface.h"

namespace zepra_test {

Recorder& recorder() {
    static Recorder r;
    return r;
}

LRESULT record_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Recorder& r = recorder();
    // Logged before the hook runs, so messages that the hook itself causes come later in the log.
    r.seen.push_back(Seen{hwnd, message, wParam, lParam, InSendMessage()});
    LRESULT answer = 0;
    if (r.hook && r.hook(hwnd, message, wParam, lParam, &answer)) return answer;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void WmTest::SetUp() {
    host::set_device(nullptr);
    host::reset_platform();
    kernel::use_virtual_clock(1000);
    recorder() = Recorder{};
    struct ClassDef {
        const char* name;
        UINT style;
    };
    for (ClassDef c : {ClassDef{"rec", CS_DBLCLKS}, ClassDef{"plain", 0},
                       ClassDef{"saver", CS_SAVEBITS}, ClassDef{"owndc", CS_OWNDC}}) {
        WNDCLASS wc;
        wc.style = c.style;
        wc.lpfnWndProc = record_proc;
        wc.cbWndExtra = 8;
        // A class brush given as a colour index is offset by one, so that index 0 is not taken for
        // no brush.
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = c.name;
        ASSERT_NE(RegisterClass(&wc), 0);
    }
}

void WmTest::TearDown() {
    // A hook may hold references to locals of the finished test, so it is dropped before the reset
    // can cause a call to the procedure.
    recorder() = Recorder{};
    host::reset_platform();
}

HWND WmTest::top(int x, int y, int w, int h, DWORD style, const char* cls, const char* text) {
    HWND hwnd = CreateWindow(cls, text, style, x, y, w, h, 0, 0, 0, nullptr);
    // A failure is recorded but the test goes on with handle 0.
    EXPECT_NE(hwnd, 0);
    return hwnd;
}

HWND WmTest::child(HWND parent, int id, int x, int y, int w, int h, DWORD style, const char* cls) {
    // For a child window the menu argument carries the control id.
    HWND hwnd = CreateWindow(cls, "", style | WS_CHILD, x, y, w, h, parent, HMENU(id), 0, nullptr);
    EXPECT_NE(hwnd, 0);
    return hwnd;
}

void WmTest::key(int vk, int ch, bool down) {
    host::InputEvent e;
    e.kind = down ? host::InputKind::KeyDown : host::InputKind::KeyUp;
    e.vk = vk;
    e.scan = host::scan_code_for(vk);
    e.ch = down ? ch : 0;
    // Each event is 10 later than the last, so input times strictly increase.
    clock += 10;
    e.time = clock;
    host::post_input(e);
}

void WmTest::type_key(int vk, int ch) {
    key(vk, ch, true);
    key(vk, 0, false);
}

void WmTest::mouse(host::InputKind kind, int x, int y, int button) {
    host::InputEvent e;
    e.kind = kind;
    e.pt = POINT{x, y};
    e.button = button;
    clock += 10;
    e.time = clock;
    host::post_input(e);
}

void WmTest::click(int x, int y) {
    mouse(host::InputKind::ButtonDown, x, y);
    mouse(host::InputKind::ButtonUp, x, y);
}

std::vector<MSG> WmTest::drain(HWND filter, UINT first, UINT last, bool dispatch) {
    std::vector<MSG> out;
    MSG m;
    // The guard ends the loop after 200 messages if handling them keeps producing new ones.
    for (int guard = 0; guard < 200 && PeekMessage(&m, filter, first, last, PM_REMOVE); ++guard) {
        out.push_back(m);
        if (dispatch) {
            DispatchMessage(&m);
        } else if (m.message == WM_PAINT) {
            // WM_PAINT is generated as long as an area is invalid; without validation the next
            // peek would return it again.
            ValidateRect(m.hwnd, nullptr);
        }
    }
    return out;
}

gdi::Surface WmTest::screen() {
    gdi::Surface s(gdi::SCREEN_WIDTH, gdi::SCREEN_HEIGHT);
    host::compose(s);
    return s;
}

std::uint32_t WmTest::screen_px(int x, int y) { return screen().at(x, y); }

const char* message_name(UINT m) {
    switch (m) {
    case WM_PAINT:
        return "WM_PAINT";
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_KEYUP:
        return "WM_KEYUP";
    case WM_CHAR:
        return "WM_CHAR";
    case WM_SYSKEYDOWN:
        return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
        return "WM_SYSKEYUP";
    case WM_MOUSEMOVE:
        return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
        return "WM_LBUTTONDBLCLK";
    case WM_USER:
        return "WM_USER";
    case WM_QUIT:
        return "WM_QUIT";
    default:
        return "other";
    }
}

}  // namespace zepra_test
