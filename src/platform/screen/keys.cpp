// Key names of the replay script.

#include "platform/screen/keys.h"

#include <cctype>
#include <cstring>

namespace platform::screen {

namespace {

struct Named {
    const char* name;
    int vk;
    // The character typed without modifiers, or 0 for a key that types none.
    int ch;
};

// Names are compared exactly, case included.
constexpr Named NAMED[] = {
    {"Enter", VK_RETURN, '\r'},   {"Tab", VK_TAB, '\t'},
    {"Space", VK_SPACE, ' '},     {"Escape", VK_ESCAPE, 0x1B},
    {"Backspace", VK_BACK, 0x08}, {"Delete", VK_DELETE, 0},
    {"Insert", VK_INSERT, 0},     {"Home", VK_HOME, 0},
    {"End", VK_END, 0},           {"PageUp", VK_PRIOR, 0},
    {"PageDown", VK_NEXT, 0},     {"Left", VK_LEFT, 0},
    {"Right", VK_RIGHT, 0},       {"Up", VK_UP, 0},
    {"Down", VK_DOWN, 0},         {"Break", VK_CANCEL, 0},
    {"Shift", VK_SHIFT, 0},       {"Ctrl", VK_CONTROL, 0},
    {"Alt", VK_MENU, 0},
};

// Punctuation keys of a US keyboard: the character, its key, and whether Shift types it.
struct Punct {
    char ch;
    int vk;
};
// Both characters of a key share one code, and signs above the digits use the digit's code. Which
// of the two was meant is told by the stroke's ch alone.
constexpr Punct PUNCT[] = {
    {';', 0xBA}, {':', 0xBA}, {'=', 0xBB},  {'+', 0xBB}, {',', 0xBC}, {'<', 0xBC}, {'-', 0xBD},
    {'_', 0xBD}, {'.', 0xBE}, {'>', 0xBE},  {'/', 0xBF}, {'?', 0xBF}, {'`', 0xC0}, {'~', 0xC0},
    {'[', 0xDB}, {'{', 0xDB}, {'\\', 0xDC}, {'|', 0xDC}, {']', 0xDD}, {'}', 0xDD}, {'\'', 0xDE},
    {'"', 0xDE}, {'!', '1'},  {'@', '2'},   {'#', '3'},  {'$', '4'},  {'%', '5'},  {'^', '6'},
    {'&', '7'},  {'*', '8'},  {'(', '9'},   {')', '0'},
};

host::InputEvent key_event(host::InputKind kind, int vk, int ch) {
    host::InputEvent e;
    e.kind = kind;
    e.vk = vk;
    e.scan = host::scan_code_for(vk);
    // Key-up events carry no character, whatever the caller passes.
    e.ch = kind == host::InputKind::KeyDown ? ch : 0;
    return e;
}

bool has(const std::vector<int>& mods, int vk) {
    for (int m : mods)
        if (m == vk) return true;
    return false;
}

}  // namespace

// Adds no Shift to the stroke: 'a' and 'A' both give key 'A' and differ just in ch.
KeyStroke key_for_char(int ch) {
    KeyStroke k;
    k.ch = ch;
    if (ch >= 'a' && ch <= 'z')
        k.vk = ch - 'a' + 'A';
    else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
        k.vk = ch;
    else if (ch == ' ')
        k.vk = VK_SPACE;
    else {
        for (const Punct& p : PUNCT)
            if (p.ch == ch) k.vk = p.vk;
        // Characters no US key types (accented letters) still reach the program, on a key
        // that has no scan code.
        if (k.vk == 0) k.vk = 0xE5;
    }
    return k;
}

// The two strings run in parallel, so a character added to one needs its partner at the same index
// in the other: ';' at index 10 becomes ':'. Characters found in neither case pass through
// unchanged.
int shifted(int ch) {
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
    static constexpr char UNSHIFTED[] = "1234567890;=,-./`[\\]'";
    static constexpr char SHIFTED[] = "!@#$%^&*():+<_>?~{|}\"";
    if (const char* at = std::strchr(UNSHIFTED, ch); at != nullptr && ch != 0) {
        return SHIFTED[at - UNSHIFTED];
    }
    return ch;
}

// Strips modifier prefixes from the left, then tries the rest as a named key, a function key and a
// single character, in that order. On failure the reason is set and *key is left untouched.
bool parse_key(const std::string& name, KeyStroke* key, std::string* reason) {
    KeyStroke k;
    std::string rest = name;
    // Modifier prefixes; a lone "+" is the plus key, not an empty modifier.
    for (;;) {
        std::size_t plus = rest.find('+');
        // A plus at either end of the rest is not a separator. "Ctrl++" splits once and leaves
        // "+", while "Ctrl+" stays whole and is refused as an unknown key.
        if (plus == std::string::npos || plus == 0 || plus + 1 == rest.size()) break;
        std::string mod = rest.substr(0, plus);
        int vk = mod == "Shift"  ? VK_SHIFT
                 : mod == "Ctrl" ? VK_CONTROL
                 : mod == "Alt"  ? VK_MENU
                                 : 0;
        if (vk == 0) {
            *reason = "unknown modifier '" + mod + "' in key '" + name + "'";
            return false;
        }
        // A repeated modifier would be pressed and released twice by the event builders below.
        if (has(k.modifiers, vk)) {
            *reason = "modifier '" + mod + "' named twice in key '" + name + "'";
            return false;
        }
        k.modifiers.push_back(vk);
        rest = rest.substr(plus + 1);
    }
    bool shift = has(k.modifiers, VK_SHIFT), ctrl = has(k.modifiers, VK_CONTROL),
         alt = has(k.modifiers, VK_MENU);
    bool found = false;
    for (const Named& n : NAMED)
        if (rest == n.name) {
            k.vk = n.vk;
            k.ch = n.ch;
            found = true;
        }
    // A lone "F" is too short for this branch and is handled as a letter further down.
    if (!found && rest.size() >= 2 && rest[0] == 'F' &&
        std::isdigit(static_cast<unsigned char>(rest[1]))) {
        int n = 0;
        bool digits = rest.size() <= 3;
        for (std::size_t i = 1; i < rest.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(rest[i])))
                digits = false;
            else if (digits)
                n = n * 10 + (rest[i] - '0');  // a long run of digits is no key, not an overflow
        }
        // "F12" gives VK_F1 + 11; "F0" and "F17" fall through to the unknown key error.
        if (digits && n >= 1 && n <= 16) {
            k.vk = VK_F1 + n - 1;
            found = true;
        }
    }
    // Takes printable ASCII without the space, which has to be written as "Space".
    if (!found && rest.size() == 1 && rest[0] > ' ' && rest[0] < 0x7F) {
        KeyStroke c = key_for_char(static_cast<unsigned char>(rest[0]));
        k.vk = c.vk;
        k.ch = c.ch;
        // "Shift+1" becomes '!' on key '1' with Shift held; a plain "!" gives the same key and
        // character but no Shift press.
        if (shift) k.ch = shifted(k.ch);
        found = true;
    }
    if (!found) {
        *reason = "unknown key '" + rest + "'";
        return false;
    }
    // What the modifiers make of the character, as a keyboard driver would.
    if (ctrl && alt) {
        k.ch = 0;
    } else if (ctrl) {
        // Tests the key and not the character, so "Ctrl+c", "Ctrl+C" and "Ctrl+Shift+c" all type
        // 3. Escape and Tab keep their own character, and keys not named in this chain type
        // nothing with Ctrl.
        if (k.vk >= 'A' && k.vk <= 'Z')
            k.ch = k.vk - 'A' + 1;
        else if (k.vk == VK_RETURN)
            k.ch = '\n';
        else if (k.vk == VK_BACK)
            k.ch = 0x7F;
        else if (k.vk == VK_CANCEL)
            k.ch = 0x03;
        else if (k.vk != VK_ESCAPE && k.vk != VK_TAB)
            k.ch = 0;
    }
    *key = k;
    return true;
}

std::vector<host::InputEvent> down_events(const KeyStroke& key) {
    std::vector<host::InputEvent> out;
    // Modifiers go down first, in the order they were named, so they are already held when the key
    // itself arrives.
    for (int m : key.modifiers) out.push_back(key_event(host::InputKind::KeyDown, m, 0));
    out.push_back(key_event(host::InputKind::KeyDown, key.vk, key.ch));
    return out;
}

std::vector<host::InputEvent> up_events(const KeyStroke& key) {
    std::vector<host::InputEvent> out;
    out.push_back(key_event(host::InputKind::KeyUp, key.vk, 0));
    // Releases in reverse order: "Ctrl+Shift+x" goes down as Ctrl, Shift, X and comes up as X,
    // Shift, Ctrl.
    for (auto it = key.modifiers.rbegin(); it != key.modifiers.rend(); ++it)
        out.push_back(key_event(host::InputKind::KeyUp, *it, 0));
    return out;
}

std::vector<host::InputEvent> press_events(const KeyStroke& key) {
    std::vector<host::InputEvent> out = down_events(key);
    // The key goes up before the modifiers.
    std::vector<host::InputEvent> ups = up_events(key);
    out.insert(out.end(), ups.begin(), ups.end());
    return out;
}

// Works out a character from the key and the modifier state alone. Ctrl with Enter, Backspace or a
// letter gives the same codes as parse_key, so a change to one belongs in the other too.
int char_without_text(int vk, bool shift, bool ctrl, bool alt) {
    switch (vk) {
    case VK_RETURN:
        return ctrl ? '\n' : '\r';
    case VK_TAB:
        return '\t';
    case VK_BACK:
        return ctrl ? 0x7F : 0x08;
    case VK_ESCAPE:
        return 0x1B;
    case VK_CANCEL:
        return 0x03;
    default:
        break;
    }
    if (vk >= 'A' && vk <= 'Z') {
        // Letters with Ctrl are control characters, with Alt the letter itself (a system
        // character that the dialog handling matches against "&" marks).
        if (ctrl && !alt) return 1 + (vk - 'A');
        // Alt+F gives 'f' and Alt+Shift+F gives 'F'.
        if (alt && !ctrl) return (shift ? 'A' : 'a') + (vk - 'A');
    }
    // Letters with neither Ctrl nor Alt, or with both, end here too, as do digits and punctuation.
    return 0;
}

}  // namespace platform::screen
