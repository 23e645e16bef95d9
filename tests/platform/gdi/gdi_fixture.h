#pragma once
// A tiny window-like surface with a DC on it: the client area sits one pixel in from the
// surface's edges, so that drawing that escapes its clip shows up on the frame.

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"

#include <gtest/gtest.h>

#include <string>

namespace zepra_test {

constexpr std::uint32_t FRAME = 0x123456;  // what the surface holds outside the client area

class GdiTest : public ::testing::Test {
protected:
    void make(int client_w, int client_h, std::uint32_t fill = 0xFFFFFF) {
        platform::gdi::reset_all();
        surface = platform::gdi::Surface(client_w + 2, client_h + 2, FRAME);
        for (int y = 0; y < client_h; ++y)
            for (int x = 0; x < client_w; ++x) surface.at(x + 1, y + 1) = fill;
        w = client_w;
        h = client_h;
        dc = platform::gdi::create_dc(
            platform::gdi::Target{&surface, {1, 1}, {1, 1, client_w + 1, client_h + 1}});
    }
    void SetUp() override { make(16, 12); }
    void TearDown() override { platform::gdi::reset_all(); }

    // Client-coordinate pixel.
    std::uint32_t px(int x, int y) const { return surface.at(x + 1, y + 1); }
    bool frame_untouched() const {
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x) {
                bool client = x >= 1 && y >= 1 && x <= w && y <= h;
                if (!client && surface.at(x, y) != FRAME) return false;
            }
        return true;
    }
    // The client area as rows of characters: '#' where the pixel is `ink`, '.' elsewhere.
    std::string picture(std::uint32_t ink) const {
        std::string s;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) s += px(x, y) == ink ? '#' : '.';
            s += '\n';
        }
        return s;
    }

    platform::gdi::Surface surface;
    platform::HDC dc = 0;
    int w = 0;
    int h = 0;
};

}  // namespace zepra_test
