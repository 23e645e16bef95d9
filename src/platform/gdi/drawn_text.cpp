// The texts a surface shows: each TextOut is remembered with a hash of the pixels it left, and
// counts as shown for as long as those pixels are unchanged. No other drawing call needs to
// know: whatever paints over a text (a fill, a line, another text) changes its pixels.

#include "platform/gdi/surface.h"

#include <algorithm>

namespace platform::gdi {

namespace {

// More than any window of the system draws at once; the oldest go first beyond it.
constexpr std::size_t MOST_TEXTS = 64;

std::uint64_t look_of(const Surface& s, const RECT& r) {
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the pixels, row by row
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            h ^= s.at(x, y);
            h *= 0x100000001b3ull;
        }
    return h;
}

bool still_shown(const Surface& s, const DrawnText& t) { return look_of(s, t.rect) == t.look; }

}  // namespace

void note_drawn_text(Surface& surface, RECT rect, const std::string& text) {
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, surface.width);
    rect.bottom = std::min(rect.bottom, surface.height);
    // A text painted over is gone; one drawn again in its place (the same text, the same
    // pixels) is the new one. Texts that touch without changing each other's pixels both stay.
    std::erase_if(surface.texts, [&](const DrawnText& t) {
        return (t.rect.left == rect.left && t.rect.top == rect.top) || !still_shown(surface, t);
    });
    if (rect.left >= rect.right || rect.top >= rect.bottom || text.empty()) return;
    if (surface.texts.size() >= MOST_TEXTS) surface.texts.erase(surface.texts.begin());
    surface.texts.push_back(DrawnText{rect, text, look_of(surface, rect)});
}

std::vector<DrawnText> shown_texts(const Surface& surface) {
    std::vector<DrawnText> out;
    for (const DrawnText& t : surface.texts)
        if (still_shown(surface, t)) out.push_back(t);
    return out;
}

}  // namespace platform::gdi
