#pragma once
// The live device: an SDL2 window showing the 640 x 480 screen at the largest whole scale that
// fits the desktop, nearest-neighbour, with mouse and keys fed to the platform's input queue.

#include "platform/host.h"
#include "platform/screen/beeper.h"
#include "platform/screen/presenting.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::screen {

class LiveDevice : public host::Device {
public:
    LiveDevice() = default;
    ~LiveDevice() override;
    LiveDevice(const LiveDevice&) = delete;
    LiveDevice& operator=(const LiveDevice&) = delete;

    bool open(std::string* reason);
    void set_icon(const std::uint32_t* argb);

    void idle() override;
    void wait() override;
    void drawn() override;
    void beep() override { m_beeper.beep(); }
    bool read_clipboard(std::string* text) override;
    bool write_clipboard(const std::string& text) override;

private:
    void pump(int timeout_ms);
    // Sleeps until the display has input, a shut-down signal comes or `timeout_ms` pass.
    void sleep_for_input(int timeout_ms);
    void handle(const SDL_Event& e, const SDL_Event* next, bool* next_used);
    void present();
    SDL_Rect changed_rect(std::span<const std::uint32_t> pixels) const;  // against m_shown
    void update_title();
    POINT to_screen(int x, int y) const;
    bool attach_surface(std::string* reason);
    // Scales the changed rectangle of the screen's pixels into the window's surface.
    void show(const SDL_Rect& changed, std::span<const std::uint32_t> pixels);

    SDL_Window* m_window = nullptr;
    SDL_Surface* m_surface = nullptr;  // the window's; null until had again after a resize
    int m_scale = 1;                   // window pixels per screen pixel
    SDL_Point m_origin{0, 0};          // where the screen's top-left corner is in the window
    std::vector<std::uint32_t> m_row;  // one row of changed pixels, scaled
    Beeper m_beeper;
    ComposedScreen m_screen;
    bool m_exposed = true;               // the window needs its whole picture again
    bool m_pause_is_break = false;       // the Pause key held went down with Ctrl
    std::vector<std::uint32_t> m_shown;  // the screen as last presented
    double m_budget_ms = 25.0;           // what presents may still cost now (see drawn())
    Uint64 m_budget_at = 0;
    std::string m_title;
    std::vector<SDL_Event> m_events;
    int m_x_fd = -1;  // the X connection's socket, where the window is on X
};

}  // namespace platform::screen
