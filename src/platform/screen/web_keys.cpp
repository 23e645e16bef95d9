// The page's key events as raw input.

#include "platform/screen/web_keys.h"

#include "platform/latin1.h"
#include "platform/screen/keys.h"
#include "platform/types.h"

namespace platform::screen {

namespace {

struct CodeKey {
    const char* code;
    int vk;
};

constexpr CodeKey CODES[] = {
    {"Enter", VK_RETURN},
    {"NumpadEnter", VK_RETURN},
    {"Tab", VK_TAB},
    {"Space", VK_SPACE},
    {"Escape", VK_ESCAPE},
    {"Backspace", VK_BACK},
    {"Delete", VK_DELETE},
    {"Insert", VK_INSERT},
    {"Home", VK_HOME},
    {"End", VK_END},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"ArrowLeft", VK_LEFT},
    {"ArrowRight", VK_RIGHT},
    {"ArrowUp", VK_UP},
    {"ArrowDown", VK_DOWN},
    {"ShiftLeft", VK_SHIFT},
    {"ShiftRight", VK_SHIFT},
    {"ControlLeft", VK_CONTROL},
    {"ControlRight", VK_CONTROL},
    {"AltLeft", VK_MENU},
    {"AltRight", VK_MENU},
    {"CapsLock", VK_CAPITAL},
    {"Pause", VK_PAUSE},
    {"Semicolon", 0xBA},
    {"Equal", 0xBB},
    {"Comma", 0xBC},
    {"Minus", 0xBD},
    {"Period", 0xBE},
    {"Slash", 0xBF},
    {"Backquote", 0xC0},
    {"BracketLeft", 0xDB},
    {"Backslash", 0xDC},
    {"BracketRight", 0xDD},
    {"Quote", 0xDE},
};

// A key with no code of the platform's that types text (a numeric keypad digit, a layout's
// extra key): the text arrives on this key, as text without a key does in the live window.
constexpr int TEXT_ONLY_KEY = 0xE5;

// Whether UTF-8 text is exactly one character.
bool one_character(const std::string& text) {
    int starts = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++starts;
    return starts == 1;
}

host::InputEvent key_event(host::InputKind kind, int vk, int ch) {
    host::InputEvent e;
    e.kind = kind;
    e.vk = vk;
    e.scan = host::scan_code_for(vk);
    e.ch = ch;
    return e;
}

}  // namespace

int vk_from_dom(const std::string& code, const std::string& key) {
    // The layout decides which letter a key is (a French keyboard's A is where "KeyQ" sits).
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z')))
        return key[0] & ~0x20;
    if (key == "AltGraph") return 0;  // a shift key of the layout's, not an Alt key
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return code[3];
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
        return code[5];
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int n = 0;
        for (std::size_t i = 1; i < code.size(); ++i) {
            if (code[i] < '0' || code[i] > '9') return 0;
            n = n * 10 + (code[i] - '0');
        }
        return n >= 1 && n <= 16 ? VK_F1 + n - 1 : 0;
    }
    for (const CodeKey& c : CODES)
        if (code == c.code) return c.vk;
    return 0;
}

std::vector<host::InputEvent> DomKeys::translate(const DomKeyEvent& e) {
    using host::InputKind;
    int vk = vk_from_dom(e.code, e.key);
    if (vk == VK_PAUSE) {
        // Ctrl+Pause is Break. The first press decides, and its repeats and its release
        // follow it, also when Ctrl came up first: else Break would stay down for good.
        if (e.down && !e.repeat) m_pause_is_break = e.ctrl;
        if (m_pause_is_break) vk = VK_CANCEL;
    }
    // Text comes with the key unless Ctrl or Alt is held for a command (AltGr is no command).
    const bool command = !e.alt_graph && (e.ctrl || e.alt);
    const int text =
        e.down && !command && one_character(e.key) ? latin1_from_utf8(e.key.c_str()) : 0;
    if (vk == 0) {
        if (text == 0) return {};
        return {key_event(InputKind::KeyDown, TEXT_ONLY_KEY, text),
                key_event(InputKind::KeyUp, TEXT_ONLY_KEY, 0)};
    }
    if (!e.down) return {key_event(InputKind::KeyUp, vk, 0)};
    if (text != 0 && e.alt_graph) {
        // The platform's keyboard has AltGr as Ctrl+Alt, so the key is no system key and the
        // character reaches the focus as typed text, not as a menu or mnemonic key.
        return {key_event(InputKind::KeyDown, VK_CONTROL, 0),
                key_event(InputKind::KeyDown, vk, text),
                key_event(InputKind::KeyUp, VK_CONTROL, 0)};
    }
    const int ch = text != 0 ? text : char_without_text(vk, e.shift, e.ctrl, e.alt);
    return {key_event(InputKind::KeyDown, vk, ch)};
}

}  // namespace platform::screen
