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
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CANCEL: return VK_CANCEL;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
    }
}

int char_without_text(SDL_Keycode key, Uint16 mod) {
    bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0, shift = (mod & KMOD_SHIFT) != 0;
    switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return ctrl ? '\n' : '\r';
    case SDLK_TAB: return '\t';
    case SDLK_BACKSPACE: return ctrl ? 0x7F : 0x08;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_CANCEL: return ctrl ? 0x03 : 0;
    default: break;
    }
    if (key >= SDLK_a && key <= SDLK_z) {
        // Letters with Ctrl are control characters, with Alt the letter itself (a system
        // character that the dialog handling matches against "&" marks).
        if (ctrl && !alt) return 1 + (key - SDLK_a);
        if (alt && !ctrl) return (shift ? 'A' : 'a') + (key - SDLK_a);
    }
    return 0;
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

// Latin-1 value of the first character of UTF-8 text, or 0 when it has none.
int latin1_from_utf8(const char* text) {
    auto c0 = static_cast<unsigned char>(text[0]);
    if (c0 == 0) return 0;
    if (c0 < 0x80) return c0;
    auto c1 = static_cast<unsigned char>(text[1]);
    if ((c0 & 0xE0) == 0xC0 && (c1 & 0xC0) == 0x80) {
        int cp = ((c0 & 0x1F) << 6) | (c1 & 0x3F);
        return cp <= 0xFF ? cp : 0;
    }
    return 0;
}

// The platform's texts are Latin-1; the desktop's are UTF-8.
std::string utf8_from_latin1(const std::string& text) {
    std::string utf8;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8.push_back(c);
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (b >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return utf8;
}

// Nothing when the text holds a character that Latin-1 lacks, or a broken sequence: a field
// would get another text than the one copied (and '?' or '*' in a path is a wildcard).
std::optional<std::string> latin1_from_utf8_text(const char* text) {
    std::string latin1;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        if (*p < 0x80) {
            latin1.push_back(static_cast<char>(*p++));
            continue;
        }
        // The lead byte tells the sequence's length; its continuation bytes are skipped.
        int length = (*p & 0xE0) == 0xC0 ? 2 : (*p & 0xF0) == 0xE0 ? 3 : (*p & 0xF8) == 0xF0 ? 4 : 1;
        int cp = latin1_from_utf8(reinterpret_cast<const char*>(p));
        int taken = 1;
        while (taken < length && (p[taken] & 0xC0) == 0x80) ++taken;
        if (cp == 0 || taken != length) return std::nullopt;
        latin1.push_back(static_cast<char>(cp));
        p += taken;
    }
    return latin1;
}

}  // namespace platform::screen
