// The replay script parser on arbitrary text. It either accepts the script, and then every
// step it hands on is one the device can carry out (a point on the screen, a wait of at most a
// day, a typeable text, named keys that make key events, a file name), or it refuses it with
// "SCRIPT:LINE: reason" naming a line that the text has.

#include "platform/screen/keys.h"
#include "platform/screen/script.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Prints the finding and aborts, which libFuzzer records as a crash together with the input. The
// checks below rely on it never returning, as none of them has an else branch.
[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "replay script: %s (%s)\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::screen;
    // Built from pointer and size, so a zero byte in the input stays part of the text instead of
    // ending it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Lines as getline sees them: a final line without its line feed still counts.
    const int line_count = static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
                           (text.empty() || text.back() == '\n' ? 0 : 1);

    Script script;
    std::string error;
    const bool ok = parse_script("fuzz.script", text, &script, &error);
    if (!ok) {
        const std::string prefix = "fuzz.script:";
        // compare clips the range to the error's length, so an error shorter than the prefix
        // counts as different and does not throw.
        if (error.compare(0, prefix.size(), prefix) != 0)
            fail("error without the script name", error);
        std::size_t at = prefix.size();
        int line = 0;
        // The bound on line keeps the sum inside an int: the largest value still multiplied is
        // 99,999,999, which gives at most 999,999,999. An error without digits leaves line at 0,
        // which the next check reports.
        while (at < error.size() && error[at] >= '0' && error[at] <= '9' && line < 100000000)
            line = line * 10 + (error[at++] - '0');
        // For an empty text line_count is 0, so a refusal of any kind fails here: the parser has
        // to accept an empty script.
        if (line < 1 || line > line_count)
            fail("error names a line the script does not have", error);
        // The digits may have run to the end of the error; at then equals its size, which compare
        // still accepts and finds different. The size test asks for at least one character of
        // reason after the colon and space.
        if (error.compare(at, 2, ": ") != 0 || error.size() <= at + 2)
            fail("error without a reason", error);
        return 0;
    }

    int previous = 0;
    for (const ScriptLine& l : script.lines) {
        if (l.number <= previous || l.number > line_count)
            fail("line numbers out of order", std::to_string(l.number));
        previous = l.number;
        if (l.steps.empty()) fail("a line with nothing to carry out", std::to_string(l.number));
        for (const Step& s : l.steps) {
            switch (s.kind) {
            case StepKind::Move:
            case StepKind::Click:
            case StepKind::DblClick:
            case StepKind::Press:
            case StepKind::Release:
                // The screen is 640 by 480 with both coordinates counted from 0, so 639 and 479
                // are the last ones that pass.
                if (s.x < 0 || s.x > 639 || s.y < 0 || s.y > 479)
                    fail("a point off the screen", std::to_string(l.number));
                break;
            case StepKind::Wait:
                // 24 * 60 * 60 * 1000 ms; a wait of exactly one day still passes.
                if (s.ms > 86'400'000u) fail("a wait beyond a day", std::to_string(s.ms));
                break;
            case StepKind::Type:
                if (s.text.empty()) fail("an empty text to type", std::to_string(l.number));
                for (char c : s.text) {
                    // Goes through unsigned char because a plain char may be signed: byte 0xE9 has
                    // to become 233, not a negative number that turns into a huge unsigned one.
                    const unsigned ch = static_cast<unsigned char>(c);
                    if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0))
                        fail("an untypeable character", std::to_string(ch));
                    KeyStroke k = key_for_char(static_cast<int>(ch));
                    if (press_events(k).empty())
                        fail("a character that makes no key event", std::to_string(ch));
                }
                break;
            case StepKind::Key:
            case StepKind::KeyDown:
            case StepKind::KeyUp:
                if (s.keys.empty()) fail("a key step without keys", std::to_string(l.number));
                // Only a Key step may name several keys; KeyDown and KeyUp take exactly one.
                if (s.kind != StepKind::Key && s.keys.size() != 1)
                    fail("keydown/keyup with several keys", std::to_string(l.number));
                for (const KeyStroke& k : s.keys) {
                    if (k.vk <= 0 || k.vk > 255)
                        fail("a key without a virtual key", std::to_string(k.vk));
                    const auto events = press_events(k);
                    // The key and each of its modifiers give one down and one up: a key with two
                    // modifiers makes 2 * (2 + 1) = 6 events.
                    if (events.size() != 2 * (k.modifiers.size() + 1))
                        fail("a press that is not downs and ups", std::to_string(events.size()));
                    // Compares counts only, so a difference in the order or content of the events
                    // is not noticed here.
                    if (down_events(k).size() + up_events(k).size() != events.size())
                        fail("downs and ups disagree", "");
                }
                break;
            case StepKind::Snapshot:
            case StepKind::Dump:
                if (s.text.empty())
                    fail("a snapshot or dump without a file", std::to_string(l.number));
                break;
            case StepKind::Cpu286:
                fail("'cpu 286' handed on as a step", std::to_string(l.number));
            }
        }
    }
    return 0;
}
