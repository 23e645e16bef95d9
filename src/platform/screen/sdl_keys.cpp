// Key code mapping for the live device.

#include "platform/screen/sdl_keys.h"

#include "platform/screen/keys.h"
#include "platform/types.h"

namespace platform::screen {

int vk_from_sdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    if (key >= SDLK_F13 && key <= SDLK_F16) return VK_F1 + 12 + (key - SDLK_F13);
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_CANCEL:
        return VK_CANCEL;
    case SDLK_SEMICOLON:
        return 0xBA;
    case SDLK_EQUALS:
        return 0xBB;
    case SDLK_COMMA:
        return 0xBC;
    case SDLK_MINUS:
        return 0xBD;
    case SDLK_PERIOD:
        return 0xBE;
    case SDLK_SLASH:
        return 0xBF;
    case SDLK_BACKQUOTE:
        return 0xC0;
    case SDLK_LEFTBRACKET:
        return 0xDB;
    case SDLK_BACKSLASH:
        return 0xDC;
    case SDLK_RIGHTBRACKET:
        return 0xDD;
    case SDLK_QUOTE:
        return 0xDE;
    default:
        return 0;
    }
}

int char_without_text(SDL_Keycode key, Uint16 mod) {
    return char_without_text(vk_from_sdl(key), (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                             (mod & KMOD_ALT) != 0);
}

// Right Alt held without Ctrl or the left Alt, and the key typed a character that is not its
// own (its character, or with Shift the one Shift puts on it): the layout's AltGr chose it.
// On a keyboard whose Right Alt is a plain Alt the key types its own character, and stays an
// Alt key for the dialog's mnemonics.
bool is_alt_gr_character(SDL_Keycode key, Uint16 mod, int ch) {
    if (!(mod & KMOD_RALT) || (mod & (KMOD_LALT | KMOD_CTRL)) || ch == 0) return false;
    if (static_cast<SDL_Keycode>(ch) == key) return false;
    const bool plain_key = key >= 0 && key <= 0x7F;
    return !(plain_key && ch == shifted(static_cast<int>(key)));
}

}  // namespace platform::screen
