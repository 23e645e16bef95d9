// The alert box built for real on the headless platform from arbitrary text, labels, type and
// default button, then answered by arbitrary keys and clicks: long lines, hundreds of lines,
// labels far wider than the screen, escapes and a trailing backslash all reach the window
// manager, the controls and the text drawing. Beyond no crash and no access outside a
// buffer: the result is -1 (every label empty, nothing built), 0, a button's number or the id
// of the key's command; the box is gone afterwards and the mouse is no longer captured.

#include "frame/events/alert.h"
#include "frame/events/startup.h"
#include "frame/events/window_proc.h"
#include "frame/task/task.h"
#include "platform/gdi/surface.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "program/program.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

using namespace platform;

// Feeds the fuzzer's input events when the box idles; with none left it presses Escape, and a
// box that still does not end is shut down with the platform.
class FuzzDevice final : public host::Device {
public:
    std::deque<host::InputEvent> events;
    int idles = 0;

    void idle() override { next(); }
    void wait() override { next(); }

private:
    void next() {
        ++idles;
        if (!events.empty()) {
            host::InputEvent e = events.front();
            events.pop_front();
            e.time = GetCurrentTime();
            host::post_input(e);
            return;
        }
        if (!m_escaped) {
            m_escaped = true;
            for (host::InputKind kind : {host::InputKind::KeyDown, host::InputKind::KeyUp}) {
                host::InputEvent e;
                e.kind = kind;
                e.vk = VK_ESCAPE;
                e.scan = host::scan_code_for(VK_ESCAPE);
                e.ch = kind == host::InputKind::KeyDown ? 27 : 0;
                e.time = GetCurrentTime();
                host::post_input(e);
            }
            return;
        }
        if (++m_after_escape > 50) host::request_shutdown(host::ShutdownReason::ScriptEnded);
    }
    bool m_escaped = false;
    int m_after_escape = 0;
};

struct QuietBox : zepra::ErrorBox {
    void show(const std::string&) override {}
};

[[noreturn]] void fail(const char* what, int value) {
    std::fprintf(stderr, "alert box: %s (%d)\n", what, value);
    std::abort();
}

void add_events(FuzzDevice& device, const std::uint8_t* p, std::size_t n) {
    static constexpr int KEYS[] = {VK_RETURN, VK_SPACE, VK_ESCAPE, VK_TAB, VK_LEFT,
                                   VK_RIGHT,  'Y',      'N',       'A',    '1'};
    for (std::size_t i = 0; i + 2 < n && device.events.size() < 24; i += 3) {
        host::InputEvent e;
        if (p[i] & 1) {
            // A press or release somewhere on the screen.
            e.kind = (p[i] & 2) ? host::InputKind::ButtonDown : host::InputKind::ButtonUp;
            e.pt = POINT{p[i + 1] * 640 / 256, p[i + 2] * 480 / 256};
            host::InputEvent move = e;
            move.kind = host::InputKind::MouseMove;
            device.events.push_back(move);
            device.events.push_back(e);
        } else {
            const int vk = KEYS[p[i + 1] % 10];
            e.kind = host::InputKind::KeyDown;
            e.vk = vk;
            e.scan = host::scan_code_for(vk);
            e.ch = vk == VK_TAB || vk == VK_LEFT || vk == VK_RIGHT
                       ? 0
                       : (vk == VK_RETURN   ? 13
                          : vk == VK_ESCAPE ? 27
                                            : (vk >= 'A' && vk <= 'Z' ? vk + 32 : vk));
            device.events.push_back(e);
            e.kind = host::InputKind::KeyUp;
            e.ch = 0;
            device.events.push_back(e);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 6000) return 0;
    const int type = static_cast<std::int8_t>(data[0]);
    const int default_button = static_cast<std::int8_t>(data[1]) % 12;
    const std::size_t event_bytes = data[2] % 48;
    if (size < 3 + event_bytes) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 3 + event_bytes),
                           size - 3 - event_bytes);
    const std::size_t zero = rest.find('\0');
    const std::string text = rest.substr(0, zero);
    const std::string buttons =
        zero == std::string::npos ? std::string("OK") : rest.substr(zero + 1);

    host::reset_platform();
    kernel::use_virtual_clock(0);
    FuzzDevice device;
    add_events(device, data + 3, event_bytes);
    host::set_device(&device);
    QuietBox box;
    {
        zepra::Task task;
        task.error_box = &box;
        if (!zepra::start_up(task)) std::abort();
        const std::size_t before = host::window_tree().size();
        bool ended = false;
        int result = 0;
        try {
            result = zepra::ALERT(task, type, text, default_button, buttons);
        } catch (const zepra::ProcessExit&) {
            ended = true;  // the platform shut the program down while the box was open
        }
        if (!ended) {
            const auto layout = zepra::layout_alert(type, text, buttons, zepra::AlertMetrics{});
            const bool ok = layout.built;
            if (!ok && result != -1) fail("a box without labels gave", result);
            if (ok &&
                !(result == 0 || result == 2 || (result >= 1 && result <= layout.button_count)))
                fail("a result that no button or key gives", result);
            if (host::window_tree().size() != before)
                fail("windows left behind", static_cast<int>(host::window_tree().size()));
            if (GetCapture() != 0) fail("the mouse still captured", GetCapture());
            gdi::Surface screen(640, 480);
            host::compose(screen);
        }
    }
    host::set_device(nullptr);
    host::reset_platform();
    return 0;
}
