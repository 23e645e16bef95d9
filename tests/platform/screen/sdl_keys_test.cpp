// The live window's keys: which typed characters came from AltGr, so that they reach the focus
// as text, and which Right Alt presses stay Alt keys (a US keyboard's Right Alt, the mnemonics).

#include "platform/screen/sdl_keys.h"

#include <gtest/gtest.h>

namespace {

struct AltGrCase {
    SDL_Keycode key;
    Uint16 mod;
    int ch;  // the text SDL sent with the key
    bool alt_gr;
};

TEST(SdlKeys, AltGrCharactersAreToldFromAltKeys) {
    const AltGrCase cases[] = {
        {SDLK_q, KMOD_RALT, '@', true},     // German layout, AltGr+Q
        {SDLK_8, KMOD_RALT, '[', true},     // AltGr+8
        {SDLK_PLUS, KMOD_RALT, '~', true},  // AltGr on a punctuation key
        {SDLK_q, KMOD_RALT, 'q', false},    // a Right Alt that types the key's own letter
        {SDLK_q, KMOD_RALT | KMOD_LSHIFT, 'Q', false},
        {SDLK_7, KMOD_RALT, '7', false},
        {SDLK_1, KMOD_RALT | KMOD_LSHIFT, '!', false},  // Shift's own character on the key
        {SDLK_SEMICOLON, KMOD_RALT | KMOD_LSHIFT, ':', false},
        {SDLK_q, KMOD_LALT, '@', false},  // the left Alt is never AltGr
        {SDLK_q, KMOD_RALT | KMOD_LCTRL, '@', false},
        {SDLK_q, KMOD_NONE, '@', false},
        {SDLK_q, KMOD_RALT, 0, false},  // no text at all
    };
    for (const AltGrCase& c : cases) {
        EXPECT_EQ(platform::screen::is_alt_gr_character(c.key, c.mod, c.ch), c.alt_gr)
            << "key " << c.key << " mod " << c.mod << " ch " << c.ch;
    }
}

}  // namespace
