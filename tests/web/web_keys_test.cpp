// The page's keys map as the live window's do: the same virtual key for the same key, the same
// character, the same AltGr and Break rules.

#include "platform/screen/web_keys.h"

#include "platform/screen/keys.h"
#include "platform/screen/sdl_keys.h"
#include "platform/types.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::host::InputEvent;
using platform::host::InputKind;
using platform::screen::DomKeyEvent;
using platform::screen::DomKeys;

struct SameKey {
    const char* code;  // the page's KeyboardEvent.code
    const char* key;   // and its .key, unshifted
    SDL_Keycode sdl;   // the same key as SDL names it to the live window
};

void PrintTo(const SameKey& k, std::ostream* os) { *os << k.code << " '" << k.key << "'"; }

class PageKeys : public ::testing::TestWithParam<SameKey> {};

TEST_P(PageKeys, SameVirtualKeyAndCharacterAsTheLiveWindow) {
    const SameKey& k = GetParam();
    const int vk = platform::screen::vk_from_dom(k.code, k.key);
    EXPECT_EQ(vk, platform::screen::vk_from_sdl(k.sdl));
    for (int mods = 0; mods < 8; ++mods) {
        const bool shift = mods & 1, ctrl = mods & 2, alt = mods & 4;
        Uint16 sdl_mod =
            (shift ? KMOD_LSHIFT : 0) | (ctrl ? KMOD_LCTRL : 0) | (alt ? KMOD_LALT : 0);
        EXPECT_EQ(platform::screen::char_without_text(vk, shift, ctrl, alt),
                  platform::screen::char_without_text(k.sdl, sdl_mod))
            << "shift " << shift << " ctrl " << ctrl << " alt " << alt;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PageKeys,
    ::testing::Values(
        SameKey{"KeyA", "a", SDLK_a}, SameKey{"KeyZ", "z", SDLK_z},
        SameKey{"KeyQ", "a", SDLK_a},  // a French layout's A
        SameKey{"Digit0", "0", SDLK_0}, SameKey{"Digit7", "7", SDLK_7},
        SameKey{"F1", "F1", SDLK_F1}, SameKey{"F12", "F12", SDLK_F12},
        SameKey{"F13", "F13", SDLK_F13}, SameKey{"F16", "F16", SDLK_F16},
        SameKey{"Enter", "Enter", SDLK_RETURN}, SameKey{"NumpadEnter", "Enter", SDLK_KP_ENTER},
        SameKey{"Tab", "Tab", SDLK_TAB}, SameKey{"Space", " ", SDLK_SPACE},
        SameKey{"Escape", "Escape", SDLK_ESCAPE}, SameKey{"Backspace", "Backspace", SDLK_BACKSPACE},
        SameKey{"Delete", "Delete", SDLK_DELETE}, SameKey{"Insert", "Insert", SDLK_INSERT},
        SameKey{"Home", "Home", SDLK_HOME}, SameKey{"End", "End", SDLK_END},
        SameKey{"PageUp", "PageUp", SDLK_PAGEUP}, SameKey{"PageDown", "PageDown", SDLK_PAGEDOWN},
        SameKey{"ArrowLeft", "ArrowLeft", SDLK_LEFT},
        SameKey{"ArrowRight", "ArrowRight", SDLK_RIGHT}, SameKey{"ArrowUp", "ArrowUp", SDLK_UP},
        SameKey{"ArrowDown", "ArrowDown", SDLK_DOWN}, SameKey{"ShiftLeft", "Shift", SDLK_LSHIFT},
        SameKey{"ShiftRight", "Shift", SDLK_RSHIFT}, SameKey{"ControlLeft", "Control", SDLK_LCTRL},
        SameKey{"ControlRight", "Control", SDLK_RCTRL}, SameKey{"AltLeft", "Alt", SDLK_LALT},
        SameKey{"AltRight", "Alt", SDLK_RALT}, SameKey{"CapsLock", "CapsLock", SDLK_CAPSLOCK},
        SameKey{"Pause", "Pause", SDLK_PAUSE}, SameKey{"Semicolon", ";", SDLK_SEMICOLON},
        SameKey{"Equal", "=", SDLK_EQUALS}, SameKey{"Comma", ",", SDLK_COMMA},
        SameKey{"Minus", "-", SDLK_MINUS}, SameKey{"Period", ".", SDLK_PERIOD},
        SameKey{"Slash", "/", SDLK_SLASH}, SameKey{"Backquote", "`", SDLK_BACKQUOTE},
        SameKey{"BracketLeft", "[", SDLK_LEFTBRACKET}, SameKey{"Backslash", "\\", SDLK_BACKSLASH},
        SameKey{"BracketRight", "]", SDLK_RIGHTBRACKET}, SameKey{"Quote", "'", SDLK_QUOTE},
        SameKey{"Numpad1", "1", SDLK_KP_1}, SameKey{"AltRight", "AltGraph", SDLK_MODE}),
    [](const auto& p) { return std::string(p.param.code) + "_" + std::to_string(p.index); });

DomKeyEvent down(const char* code, const char* key, bool shift = false, bool ctrl = false,
                 bool alt = false, bool alt_graph = false) {
    DomKeyEvent e;
    e.code = code;
    e.key = key;
    e.shift = shift;
    e.ctrl = ctrl;
    e.alt = alt;
    e.alt_graph = alt_graph;
    return e;
}

DomKeyEvent up(DomKeyEvent e) {
    e.down = false;
    return e;
}

// What a press gives, as "down VK CH" and "up VK" words.
std::string events(const std::vector<InputEvent>& list) {
    std::string out;
    for (const InputEvent& e : list) {
        if (!out.empty()) out += ", ";
        out += (e.kind == InputKind::KeyDown ? "down " : "up ") + std::to_string(e.vk);
        if (e.kind == InputKind::KeyDown) out += " " + std::to_string(e.ch);
    }
    return out;
}

TEST(PageKeyEvents, TextCommandsAndKeysWithoutCodes) {
    DomKeys keys;
    EXPECT_EQ(events(keys.translate(down("KeyA", "A", true))), "down 65 65");
    EXPECT_EQ(events(keys.translate(down("KeyA", "a", false, true))), "down 65 1");  // Ctrl+A
    EXPECT_EQ(events(keys.translate(down("KeyY", "y", false, false, true))),
              "down 89 121");  // Alt+y
    EXPECT_EQ(events(keys.translate(down("Enter", "Enter", false, true))), "down 13 10");
    EXPECT_EQ(events(keys.translate(down("Semicolon", "\xc3\xa9"))), "down 186 233");  // é, Latin-1
    EXPECT_EQ(events(keys.translate(down("KeyE", "\xe2\x82\xac"))), "down 69 0");      // € is not
    EXPECT_EQ(events(keys.translate(up(down("KeyA", "a")))), "up 65");
    // A numeric keypad digit, or a layout's extra key: the text on a key without a code.
    EXPECT_EQ(events(keys.translate(down("Numpad1", "1"))), "down 229 49, up 229");
    EXPECT_EQ(events(keys.translate(up(down("Numpad1", "1")))), "");
    EXPECT_EQ(events(keys.translate(down("AltRight", "AltGraph"))), "");
}

// AltGr is Ctrl+Alt on the platform's keyboard: the character comes between a Ctrl down and
// up, so that it is typed text and no mnemonic.
TEST(PageKeyEvents, AltGrTypesBetweenCtrlDownAndUp) {
    DomKeys keys;
    EXPECT_EQ(events(keys.translate(down("KeyQ", "@", false, false, false, true))),
              "down 17 0, down 81 64, up 17");
    // Where the browser also reports Ctrl and Alt for AltGr.
    EXPECT_EQ(events(keys.translate(down("Digit8", "[", false, true, true, true))),
              "down 17 0, down 56 91, up 17");
}

// Ctrl+Pause is Break, decided by the first press: its repeats and its release stay Break
// when Ctrl comes up first.
TEST(PageKeyEvents, BreakIsDecidedByTheFirstPress) {
    DomKeys keys;
    EXPECT_EQ(events(keys.translate(down("Pause", "Cancel", false, true))), "down 3 3");
    DomKeyEvent repeat = down("Pause", "Pause");
    repeat.repeat = true;
    EXPECT_EQ(events(keys.translate(repeat)), "down 3 3");
    EXPECT_EQ(events(keys.translate(up(down("Pause", "Pause")))), "up 3");
    EXPECT_EQ(events(keys.translate(down("Pause", "Pause"))), "down 19 0");
    EXPECT_EQ(events(keys.translate(up(down("Pause", "Pause")))), "up 19");
}

}  // namespace
