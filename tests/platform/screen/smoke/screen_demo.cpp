// A small window for exercising the screens: it draws a filled shape, an outline and a line of
// text, marks every click with a green square and shows what is typed. "!" draws a blue square
// 40 pixels right of the last click and then computes without taking messages, as a long
// conversion does: for 5 seconds, or, where SCREEN_DEMO_BUSY_UNTIL names a file, until that
// file is there (at most a minute). Escape ends it; so does a platform shut-down. On the way out it
// prints what was typed and where it was clicked.
//
//   screen_demo           in a desktop window
//   screen_demo SCRIPT    headless, driven by a replay script

#include "platform/platform.h"
#include "platform/screen/screen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct DemoState {
    std::string typed;
    std::vector<POINT> clicks;
    bool quit_by_escape = false;
};

DemoState g_demo;

void mark(HDC dc, POINT p) {
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ old = SelectObject(dc, green);
    PatBlt(dc, p.x - 4, p.y - 4, 9, 9, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(green);
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, red);
    const POINT shape[] = {{20, 20}, {120, 20}, {140, 70}, {20, 70}};
    Polygon(dc, shape, 4);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 160, 20, 280, 70);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(red);
    DeleteObject(pen);
    SetBkMode(dc, TRANSPARENT);
    const char* label = "Click and type:";
    TextOut(dc, 20, 90, label, int(std::strlen(label)));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 0));
    TextOut(dc, 20, 112, g_demo.typed.c_str(), int(g_demo.typed.size()));
    for (const POINT& p : g_demo.clicks) mark(dc, p);
    EndPaint(hwnd, &ps);
}

// Draws, then keeps the thread away from the platform for a while.
void busy_drawing(HWND hwnd) {
    POINT at = g_demo.clicks.empty() ? POINT{150, 60} : g_demo.clicks.back();
    HDC dc = GetDC(hwnd);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dc, blue);
    PatBlt(dc, at.x + 30, at.y - 10, 20, 20, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(blue);
    ReleaseDC(hwnd, dc);
    const char* release = std::getenv("SCREEN_DEMO_BUSY_UNTIL");
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::seconds(release != nullptr ? 60 : 5);
    auto look = start;
    volatile unsigned long spin = 0;
    for (auto now = start; now < until; now = std::chrono::steady_clock::now()) {
        spin = spin + 1;
        if (release != nullptr && now >= look) {
            if (std::FILE* f = std::fopen(release, "r")) {
                std::fclose(f);
                break;
            }
            look = now + std::chrono::milliseconds(10);
        }
    }
    std::printf("busy done\n");
    std::fflush(stdout);
}

LRESULT demo_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_LBUTTONDOWN: {
        POINT p{static_cast<std::int16_t>(LOWORD(DWORD(lp))),
                static_cast<std::int16_t>(HIWORD(DWORD(lp)))};
        g_demo.clicks.push_back(p);
        HDC dc = GetDC(hwnd);
        mark(dc, p);
        ReleaseDC(hwnd, dc);
        return 0;
    }
    case WM_CHAR:
        if (wp == '!') {
            busy_drawing(hwnd);
        } else if (wp >= 32 && wp < 256) {
            g_demo.typed.push_back(static_cast<char>(wp));
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_ESCAPE) {
            g_demo.quit_by_escape = true;
            DestroyWindow(hwnd);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wp, lp);
    }
}

int demo_program() {
    HINSTANCE instance = InitTask();
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = demo_proc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ScreenDemo";
    if (!RegisterClass(&wc)) return 3;
    HWND hwnd = CreateWindow("ScreenDemo", "Screen demo", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                             100, 80, 320, 180, 0, 0, instance, nullptr);
    if (!hwnd) return 4;
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    std::printf("typed: %s\n", g_demo.typed.c_str());
    for (const POINT& p : g_demo.clicks) std::printf("click: %d %d\n", p.x, p.y);
    std::printf("ended by: %s\n", g_demo.quit_by_escape ? "escape" : "shutdown");
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: screen_demo [SCRIPT]\n");
        return 2;
    }
    if (argc == 2) return platform::screen::run_replay(argv[1], demo_program);
    return platform::screen::run_live(demo_program);
}
