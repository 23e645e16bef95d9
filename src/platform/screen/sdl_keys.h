#pragma once
// SDL key codes to the platform's virtual keys, the character a key types when SDL sends no
// text for it (Enter, Tab, Backspace, Escape, Ctrl+letter, Alt+letter), and texts between the
// desktop's UTF-8 and the platform's Latin-1.

#include <SDL.h>

#include <optional>
#include <string>

namespace platform::screen {

int vk_from_sdl(SDL_Keycode key);
int char_without_text(SDL_Keycode key, Uint16 mod);
// Whether the character that a key typed came from AltGr (Right Alt on layouts that have it).
bool is_alt_gr_character(SDL_Keycode key, Uint16 mod, int ch);

// The platform's texts are Latin-1, the desktop's UTF-8 (typed text, captions, the clipboard).
int latin1_from_utf8(const char* text);  // the first character, or 0 when it has none
std::string utf8_from_latin1(const std::string& text);
std::optional<std::string> latin1_from_utf8_text(const char* text);  // see sdl_keys.cpp

}  // namespace platform::screen
