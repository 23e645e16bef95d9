// PC keyboard scan codes (set 1, make codes) for the virtual keys the devices produce.

#include "platform/host.h"

namespace platform::host {

// Takes a virtual key, not a character, so a lower-case letter misses the letter range below. The
// live device calls this for key downs and ups alike, and the result carries no release bit.
int scan_code_for(int vk) {
    // Letters and digits by their rows on the keyboard.
    static constexpr unsigned char LETTERS[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // The table is in alphabetical order because vk - 'A' indexes it; the range test keeps that
    // index within 0 to 25.
    if (vk >= 'A' && vk <= 'Z') return LETTERS[vk - 'A'];
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    // The 0 key follows 9 on the keyboard: '9' gives 0x02 + 8 = 0x0A, so this is 0x0B. The formula
    // above would give 0x01, which is Escape.
    if (vk == '0') return 0x0B;
    // The run ends with F10 at 0x3B + 9 = 0x44. F11 would land on 0x45, the code for Pause, so
    // later function keys have their own cases.
    if (vk >= VK_F1 && vk <= VK_F1 + 9) return 0x3B + (vk - VK_F1);  // F1..F10
    switch (vk) {
    case VK_F1 + 10:
        return 0x57;  // F11
    case VK_F1 + 11:
        return 0x58;  // F12
    case VK_F1 + 12:
        return 0x64;  // F13..F16 on 122-key boards
    case VK_F1 + 13:
        return 0x65;
    case VK_F1 + 14:
        return 0x66;
    case VK_F1 + 15:
        return 0x67;
    case VK_ESCAPE:
        return 0x01;
    case VK_BACK:
        return 0x0E;
    case VK_TAB:
        return 0x0F;
    case VK_RETURN:
        return 0x1C;
    case VK_CONTROL:
        return 0x1D;
    case VK_SHIFT:
        return 0x2A;
    case VK_MENU:
        return 0x38;
    case VK_SPACE:
        return 0x39;
    case VK_CAPITAL:
        return 0x3A;
    case VK_CANCEL:
        return 0x46;  // Break shares the Scroll Lock key's code
    case VK_PAUSE:
        return 0x45;
    // These are also the numeric keypad's codes; set 1 tells the separate keys apart by an E0
    // prefix, which this result leaves out.
    case VK_HOME:
        return 0x47;
    case VK_UP:
        return 0x48;
    case VK_PRIOR:
        return 0x49;
    case VK_LEFT:
        return 0x4B;
    case VK_RIGHT:
        return 0x4D;
    case VK_END:
        return 0x4F;
    case VK_DOWN:
        return 0x50;
    case VK_NEXT:
        return 0x51;
    case VK_INSERT:
        return 0x52;
    case VK_DELETE:
        return 0x53;
    case 0xBA:
        return 0x27;  // ;:
    case 0xBB:
        return 0x0D;  // =+
    case 0xBC:
        return 0x33;  // ,<
    case 0xBD:
        return 0x0C;  // -_
    case 0xBE:
        return 0x34;  // .>
    case 0xBF:
        return 0x35;  // /?
    case 0xC0:
        return 0x29;  // `~
    case 0xDB:
        return 0x1A;  // [{
    case 0xDC:
        return 0x2B;  // \|
    case 0xDD:
        return 0x1B;  // ]}
    case 0xDE:
        return 0x28;  // '"
    default:
        return 0;
    }
}

}  // namespace platform::host
