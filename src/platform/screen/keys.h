#pragma once
// Keys as a replay script names them ("Enter", "Shift+Tab", "Alt+y", "F5", "x") and the raw
// input events a press of one gives.

#include "platform/host.h"

#include <string>
#include <vector>

namespace platform::screen {

struct KeyStroke {
    std::vector<int> modifiers;  // VK_SHIFT, VK_CONTROL, VK_MENU, in the order named
    int vk = 0;
    int ch = 0;  // the character the press types, 0 for none
};

// Parses one key name; false and a reason when it names no key.
bool parse_key(const std::string& name, KeyStroke* key, std::string* reason);

// The key that types character `ch` (32 to 255) on its own, without modifiers.
KeyStroke key_for_char(int ch);

// What Shift makes of a character on a US keyboard: the other character on the same key
// ('a' gives 'A', '1' gives '!'). A character that Shift already types stays as it is.
int shifted(int ch);

// The character a key press types when the device reports no text for it (Enter, Tab,
// Backspace, Escape, Break, Ctrl+letter, Alt+letter); 0 for none. The live window and the
// page both ask it.
int char_without_text(int vk, bool shift, bool ctrl, bool alt);

// Modifiers down, the key down and up, modifiers up (in reverse order).
std::vector<host::InputEvent> press_events(const KeyStroke& key);
// Only the downs (modifiers first), or only the ups (the key first).
std::vector<host::InputEvent> down_events(const KeyStroke& key);
std::vector<host::InputEvent> up_events(const KeyStroke& key);

}  // namespace platform::screen
