#pragma once
// SDL key codes to the platform's virtual keys, and the character a key types when SDL sends
// no text for it (Enter, Tab, Backspace, Escape, Ctrl+letter, Alt+letter).

#include <SDL.h>

namespace platform::screen {

int vk_from_sdl(SDL_Keycode key);
// The character a key typed without a text event: char_without_text of its virtual key.
int char_without_text(SDL_Keycode key, Uint16 mod);
// Whether the character that a key typed came from AltGr (Right Alt on layouts that have it).
bool is_alt_gr_character(SDL_Keycode key, Uint16 mod, int ch);

}  // namespace platform::screen
