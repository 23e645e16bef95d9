// Writing the window dump.

#include "platform/screen/dump.h"

#include "platform/gdi/surface.h"
#include "platform/kernel/kernel.h"
#include "platform/latin1.h"
#include "platform/user/user.h"

#include <nlohmann/json.hpp>

namespace platform::screen {

namespace {

using Json = nlohmann::ordered_json;

// Right and bottom edges become width and height: left 10, top 20, right 110, bottom 70 is written
// as [10, 20, 100, 50].
Json rect_json(const RECT& r) {
    return Json::array({r.left, r.top, r.right - r.left, r.bottom - r.top});
}

// Recurses through the children. Json keeps keys in the order they are first assigned, so moving a
// line here changes the dump's text.
Json window_json(const host::WindowInfo& w) {
    Json j;
    j["handle"] = w.handle;
    // The JSON library's dump() throws on invalid UTF-8, so Latin-1 text has to be converted
    // first.
    j["class"] = utf8_from_latin1(w.class_name);
    j["text"] = utf8_from_latin1(w.text);
    j["id"] = w.id;
    j["style"] = w.style;
    j["rect"] = rect_json(w.rect);
    j["client"] = rect_json(w.client);
    j["visible"] = w.visible;
    j["enabled"] = w.enabled;
    // -1 means the window has no check state, and the key is then left out.
    if (w.check != -1) j["check"] = w.check;
    Json children = Json::array();
    for (const host::WindowInfo& c : w.children) children.push_back(window_json(c));
    j["children"] = std::move(children);
    return j;
}

// An empty array counts as scalar, so a window without children gets [] on one line. A single
// object or array inside forces the multi-line form.
bool is_scalar_array(const Json& j) {
    if (!j.is_array() || j.empty()) return j.is_array();
    for (const Json& e : j)
        if (e.is_structured()) return false;
    return true;
}

// Objects one key a line, arrays of numbers (and empty arrays) on one line.
void write(const Json& j, int indent, std::string* out) {
    // The caller has already placed the start of the value, so just the lines after the first are
    // indented: inner for the members, pad for the closing bracket.
    std::string pad(std::size_t(indent), ' ');
    std::string inner(std::size_t(indent + 2), ' ');
    if (j.is_object()) {
        *out += "{\n";
        bool first = true;
        // Wrapping the key in Json lets dump() add its quotes and escapes.
        for (const auto& [key, value] : j.items()) {
            if (!first) *out += ",\n";
            first = false;
            *out += inner + Json(key).dump() + ": ";
            write(value, indent + 2, out);
        }
        *out += "\n" + pad + "}";
    } else if (is_scalar_array(j)) {
        *out += "[";
        for (std::size_t i = 0; i < j.size(); ++i) *out += (i ? ", " : "") + j[i].dump();
        *out += "]";
    } else if (j.is_array()) {
        *out += "[\n";
        for (std::size_t i = 0; i < j.size(); ++i) {
            *out += inner;
            write(j[i], indent + 2, out);
            *out += i + 1 < j.size() ? ",\n" : "\n";
        }
        *out += pad + "]";
    } else {
        *out += j.dump();
    }
}

}  // namespace

// Collects the live state into one value, so format_dump itself asks the platform for nothing that
// changes.
DumpState current_dump_state() {
    DumpState s;
    s.time = GetCurrentTime();
    s.beeps = host::beep_count();
    s.focus = GetFocus();
    s.active = GetActiveWindow();
    s.capture = GetCapture();
    s.windows = host::window_tree();
    return s;
}

std::string format_dump(const DumpState& state) {
    Json j;
    j["time"] = state.time;
    j["beeps"] = state.beeps;
    j["screen"] = Json::array({gdi::SCREEN_WIDTH, gdi::SCREEN_HEIGHT});
    j["focus"] = state.focus;
    j["active"] = state.active;
    j["capture"] = state.capture;
    Json windows = Json::array();
    for (const host::WindowInfo& w : state.windows) windows.push_back(window_json(w));
    j["windows"] = std::move(windows);
    std::string out;
    write(j, 0, &out);
    out += "\n";
    return out;
}

}  // namespace platform::screen
