#pragma once
// The seam between GDI and the window manager (user/) and the screen devices (screen/):
// 32-bit surfaces and device contexts bound to a part of a surface. Not for the system's code.

#include "platform/types.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace platform::gdi {

// A text drawn on a surface with TextOut, kept for as long as its pixels stay as they were
// drawn: what a screen reader is told the surface shows.
struct DrawnText {
    RECT rect{};  // surface coordinates, cut to the clip it was drawn with
    std::string text;
    std::uint64_t look = 0;  // a hash of rect's pixels just after the text was drawn
};

// Pixel memory from calloc, whose large blocks are fresh pages that the kernel hands out
// zeroed: a surface made black costs nothing until it is drawn on. The screen's is made at
// start-up and first written by a composition, which a headless session may never need.
// Sizing without a value (`Pixels(n)`) leaves the elements as calloc gave them, zero; that
// holds only for fresh memory, so pixels are never resized without a value.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept {
        return true;
    }
};
using Pixels = std::vector<std::uint32_t, ZeroedAllocator<std::uint32_t>>;

// A picture of width x height pixels, each 0x00RRGGBB, rows top to bottom.
struct Surface {
    int width = 0;
    int height = 0;
    Pixels pixels;
    std::vector<DrawnText> texts;  // see shown_texts

    Surface() = default;
    Surface(int w, int h, std::uint32_t fill = 0) : width(w), height(h) {
        const std::size_t n = std::size_t(w > 0 ? w : 0) * std::size_t(h > 0 ? h : 0);
        pixels = fill == 0 ? Pixels(n) : Pixels(n, fill);
    }
    std::uint32_t at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    std::uint32_t& at(int x, int y) {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    void resize(int w, int h, std::uint32_t fill = 0);
};

// Remembers that `text` was just drawn into `rect` of `surface` (surface coordinates): it
// takes the place of the texts it overlaps.
void note_drawn_text(Surface& surface, RECT rect, const std::string& text);
// The texts of `surface` whose pixels are still as drawn (a text painted over, in part or in
// whole, is gone), in the order they were drawn.
std::vector<DrawnText> shown_texts(const Surface& surface);

constexpr std::uint32_t to_pixel(COLORREF rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
constexpr COLORREF from_pixel(std::uint32_t px) {
    return RGB(BYTE((px >> 16) & 0xFF), BYTE((px >> 8) & 0xFF), BYTE(px & 0xFF));
}

// Where a DC draws: logical (0,0) lands on `origin` of the surface, and nothing outside
// `clip` (surface coordinates) is touched. The window manager moves a window's DCs with it.
struct Target {
    Surface* surface = nullptr;
    POINT origin{};
    RECT clip{};  // surface coordinates, right/bottom exclusive
};

// A DC for a window or the screen. A DC made here keeps its selections until destroyed,
// as a window's own DC must.
HDC create_dc(const Target& target);
void set_target(HDC dc, const Target& target);
Target get_target(HDC dc);
void reset_dc(HDC dc);  // back to the default pen, brush, font, palette, colours and mode
void destroy_dc(HDC dc);
bool is_dc(HDC dc);

// Draws 32-bit pixels with an alpha byte (0xAARRGGBB; alpha 0 is transparent) at (x, y) of
// the DC, clipped as any drawing. Used for icons and the caret.
void draw_argb(HDC dc, int x, int y, int width, int height, const std::uint32_t* argb);
// Inverts a rectangle (the caret, focus marks).
void invert_rect(HDC dc, const RECT& rect);

// The screen surface that the devices show and the compositor fills (640 x 480).
Surface& screen_surface();
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

// The system font, from the glyph table the build made. Returns false and a reason when no
// font could be loaded.
bool load_system_font(std::string* reason);

// Forgets every GDI object, DC and the font cache; for tests that build a fresh platform.
void reset_all();

}  // namespace platform::gdi
