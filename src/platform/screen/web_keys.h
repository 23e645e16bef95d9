#pragma once
// The page's key events (the browser's KeyboardEvent: its `code`, its `key` and the modifiers)
// as the platform's raw input, with the live window's mapping: the same virtual key for the
// same key, the same character, the same AltGr and Break rules. Pure code, so that a test can
// hold it against the live window's table.

#include "platform/host.h"

#include <string>
#include <vector>

namespace platform::screen {

struct DomKeyEvent {
    bool down = true;
    std::string code;  // the key's place on the keyboard: "KeyA", "Enter", "ShiftLeft"
    std::string key;   // what it types (UTF-8, one character), or the key's name ("Enter")
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool alt_graph = false;  // the layout's AltGr is held
    bool repeat = false;
};

// The virtual key of a key: letters by what the layout types on them (as the live window
// gets them), every other key by its place. 0 for a key the platform has none for.
int vk_from_dom(const std::string& code, const std::string& key);

class DomKeys {
public:
    // The raw input events (without time stamps) of one key event; none for a key that the
    // platform does not have and that types nothing.
    std::vector<host::InputEvent> translate(const DomKeyEvent& event);

private:
    bool m_pause_is_break = false;  // the Pause key held went down with Ctrl
};

}  // namespace platform::screen
