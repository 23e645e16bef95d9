#pragma once
// Pixel access for one drawing call: logical coordinates in, clipped surface writes out.

#include "platform/gdi/gdi_state.h"

#include <algorithm>

namespace platform::gdi {

class Raster {
public:
    explicit Raster(DeviceContext& dc)
        : m_dc(dc), m_clip(effective_clip(dc)), m_origin(dc.target.origin) {}

    bool inside(int x, int y) const {
        int sx = x + m_origin.x;
        int sy = y + m_origin.y;
        return sx >= m_clip.left && sx < m_clip.right && sy >= m_clip.top && sy < m_clip.bottom;
    }
    void put(int x, int y, std::uint32_t px) {
        if (inside(x, y)) m_dc.target.surface->at(x + m_origin.x, y + m_origin.y) = px;
    }
    std::uint32_t get(int x, int y) const {
        return m_dc.target.surface->at(x + m_origin.x, y + m_origin.y);
    }
    void invert(int x, int y) {
        if (inside(x, y)) m_dc.target.surface->at(x + m_origin.x, y + m_origin.y) ^= 0xFFFFFF;
    }
    // Row span [x0, x1) of row y, cut to the clip.
    void span(int y, int x0, int x1, std::uint32_t px) {
        int sy = y + m_origin.y;
        if (sy < m_clip.top || sy >= m_clip.bottom) return;
        int a = std::max(x0 + m_origin.x, m_clip.left);
        int b = std::min(x1 + m_origin.x, m_clip.right);
        if (a < b) std::fill_n(&m_dc.target.surface->at(a, sy), b - a, px);
    }
    // Logical rectangle of the clip, for bounding loops.
    RECT logical_clip() const {
        return RECT{m_clip.left - m_origin.x, m_clip.top - m_origin.y, m_clip.right - m_origin.x,
                    m_clip.bottom - m_origin.y};
    }
    bool empty() const { return m_clip.right <= m_clip.left || m_clip.bottom <= m_clip.top; }
    DeviceContext& dc() { return m_dc; }

private:
    DeviceContext& m_dc;
    RECT m_clip;
    POINT m_origin;
};

}  // namespace platform::gdi
