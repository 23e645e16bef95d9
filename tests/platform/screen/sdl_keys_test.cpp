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
        {SDLK_q, KMOD_RALT, '@', true},             // German layout, AltGr+Q
        {SDLK_8, KMOD_RALT, '[', true},             // AltGr+8
        {SDLK_PLUS, KMOD_RALT, '~', true},          // AltGr on a punctuation key
        {SDLK_q, KMOD_RALT, 'q', false},            // a Right Alt that types the key's own letter
        {SDLK_q, KMOD_RALT | KMOD_LSHIFT, 'Q', false},
        {SDLK_7, KMOD_RALT, '7', false},
        {SDLK_1, KMOD_RALT | KMOD_LSHIFT, '!', false},   // Shift's own character on the key
        {SDLK_SEMICOLON, KMOD_RALT | KMOD_LSHIFT, ':', false},
        {SDLK_q, KMOD_LALT, '@', false},            // the left Alt is never AltGr
        {SDLK_q, KMOD_RALT | KMOD_LCTRL, '@', false},
        {SDLK_q, KMOD_NONE, '@', false},
        {SDLK_q, KMOD_RALT, 0, false},              // no text at all
    };
    for (const AltGrCase& c : cases) {
        EXPECT_EQ(platform::screen::is_alt_gr_character(c.key, c.mod, c.ch), c.alt_gr)
            << "key " << c.key << " mod " << c.mod << " ch " << c.ch;
    }
}

// Texts cross between the desktop's UTF-8 and the platform's Latin-1 whole, or not at all.
TEST(SdlKeys, TextsConvertBetweenUtf8AndLatin1) {
    using platform::screen::latin1_from_utf8_text;
    using platform::screen::utf8_from_latin1;
    EXPECT_EQ(latin1_from_utf8_text("/tmp/in.txt"), std::optional<std::string>("/tmp/in.txt"));
    EXPECT_EQ(latin1_from_utf8_text("caf\xc3\xa9 \xc3\xbf"), std::optional<std::string>("caf\xe9 \xff"));
    EXPECT_EQ(latin1_from_utf8_text(""), std::optional<std::string>(""));
    for (const char* outside : {"na\xc3\xafve\xe2\x82\xac", "x\xf0\x9f\x98\x80", "\xc3", "\x80x", "\xc3("}) {
        EXPECT_EQ(latin1_from_utf8_text(outside), std::nullopt) << outside;
    }
    EXPECT_EQ(utf8_from_latin1("caf\xe9 \xff"), "caf\xc3\xa9 \xc3\xbf");
    EXPECT_EQ(utf8_from_latin1("ZEPRA 1.00S"), "ZEPRA 1.00S");
}

}  // namespace
