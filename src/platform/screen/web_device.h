#pragma once
// The page's device: the composed 640 x 480 screen on the page's <canvas>, the page's key and
// mouse events as raw input, beeps through the page's audio. The program runs on the page's
// one thread; where it waits for input, or has drawn for a frame's time, the device gives the
// thread back to the browser until input arrives (the build makes those calls yields).
//
// The page (web/zepra-page.js) provides Module.zepraPage: the event queue, the canvas, the
// sleep that input cuts short, the beep and the title.

#include "platform/host.h"
#include "platform/screen/presenting.h"
#include "platform/screen/web_keys.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::screen {

class WebDevice : public host::Device {
public:
    void idle() override;
    void wait() override;
    void drawn() override;
    void beep() override;
    // Shows the screen as it is now (also once the program has ended: the bare desktop).
    void present();

private:
    void take_input();
    void sleep(int ms);  // until input arrives or ms have passed; 0 only lets the browser run
    void update_title();
    // Tells the page what the screen holds, when that has changed since it was last told:
    // every window with its class, text, check state and drawn texts, and the focus.
    void tell_screen();

    DomKeys m_keys;
    ComposedScreen m_screen;
    std::vector<std::uint32_t> m_shown;  // the screen as last shown on the canvas
    std::vector<std::uint8_t> m_rgba;    // the canvas's pixels, 4 bytes each
    double m_yielded_at = 0;             // when the browser last had the thread (ms)
    std::string m_title;
    std::string m_told;  // what the page was last told of the screen
};

// Runs `program` on the page's device with real time; returns the program's exit code.
int run_web(const std::function<int()>& program);

// Shows the program's icon (32 x 32 pixels 0xAARRGGBB) as the page's icon.
void set_page_icon(const std::uint32_t* argb);

// Tells the page that the program has ended with `code` (its files stay for download).
void tell_page_ended(int code);

}  // namespace platform::screen
