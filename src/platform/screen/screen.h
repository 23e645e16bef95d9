#pragma once
// The two screens a program can run on. Both run the program on the calling thread; the device
// does its work when the platform reports the program idle or waiting (host::Device).
//
//   int main() { return platform::screen::run_live([] { return zepra_main(); }); }
//   int main(int argc, char** argv) { return platform::screen::run_replay(argv[1], program); }

#include <cstdint>
#include <functional>
#include <string>

namespace platform::screen {

// Runs `program` on the headless screen, fed by the replay script at `script_path`, with a
// virtual clock from 0. Returns the program's exit code; 125 when the script ended while the
// program still ran (the platform then shut it down); 2 when the script cannot be read or has
// a bad line ("SCRIPT:LINE: reason" on standard error, the program is not started) or when a
// snapshot or dump could not be written.
int run_replay(const std::string& script_path, const std::function<int()>& program);

// Runs `program` in a desktop window (SDL2) that shows the 640 x 480 screen, with real time.
// Closing the window, SIGTERM, SIGINT and SIGHUP shut the program down. Returns the program's
// exit code, or 1 with a message on standard error when no window can be opened.
int run_live(const std::function<int()>& program);

// Whether a live window could be opened here (a display is reachable); the reason when not.
bool live_display_available(std::string* reason);

// The live window's icon, 32 x 32 pixels 0xAARRGGBB; kept for a window opened later.
void set_window_icon(const std::uint32_t* argb);

// The platform's own say at start-up: a missing system font, in plain words.
void report_font_problems();

}  // namespace platform::screen
