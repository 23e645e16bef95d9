#pragma once
// SDL key codes to the platform's virtual keys, and the character a key types when SDL sends
// no text for it (Enter, Tab, Backspace, Escape, Ctrl+letter, Alt+letter).

#include <SDL.h>

namespace platform::screen {

int vk_from_sdl(SDL_Keycode key);
int char_without_text(SDL_Keycode key, Uint16 mod);

}  // namespace platform::screen
