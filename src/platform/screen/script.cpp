// Parsing the replay script.

#include "platform/screen/script.h"

#include "platform/latin1.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform::screen {

namespace {

// Eight digits, so it passes the length limit of parse_number and fits the unsigned field of a
// step.
constexpr unsigned MAX_WAIT_MS = 86'400'000;  // one day of virtual time in one step

// Runs of white space count as one gap and leading blanks vanish, so a caller that cares about
// exact spaces must look at the text itself.
std::vector<std::string> split_words(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Takes plain digits alone: a sign, a blank or a decimal point fails. *out is written only on
// success.
bool parse_number(const std::string& s, long long max, long long* out) {
    // Twelve digits at most keep the sum below 10^12, so it cannot overflow before the comparison
    // with `max`. Leading zeros count towards the twelve.
    if (s.empty() || s.size() > 12) return false;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > max) return false;
    *out = v;
    return true;
}

// The script is UTF-8; the platform's characters are single bytes (Latin-1), and only the
// printable ones can be typed.
bool to_latin1(const std::string& utf8, std::string* out, std::string* reason) {
    // A NUL would end the text for the conversion: it is one more character that cannot be typed.
    const std::optional<std::string> text =
        utf8.find('\0') == std::string::npos ? latin1_from_utf8_text(utf8.c_str()) : std::nullopt;
    // Besides the ASCII control codes this refuses 0x7F and 0x80 to 0x9F, so a tab inside a text
    // is an error; it has to be sent as a key.
    const auto typeable = [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0);
    };
    if (!text || !std::all_of(text->begin(), text->end(), typeable)) {
        *reason = "a character of the text cannot be typed (only Latin-1 characters can)";
        return false;
    }
    *out = *text;
    return true;
}

// Everything after the verb and one space: texts and file names keep their spaces.
std::string rest_after_verb(const std::string& step, const std::string& verb) {
    // "type  hi" with two spaces gives " hi", while "type" and "type " both give an empty string,
    // which the callers refuse.
    return step.size() > verb.size() + 1 ? step.substr(verb.size() + 1) : std::string();
}

bool parse_point(const std::vector<std::string>& words, Step* step, std::string* reason) {
    if (words.size() != 3) {
        *reason = "'" + words[0] + "' needs X and Y";
        return false;
    }
    long long x = 0, y = 0;
    // parse_number refuses a minus sign, so 0 needs no test as the lower bound. "move 639 479" is
    // the last valid point; "move 640 0" fails.
    if (!parse_number(words[1], 639, &x) || !parse_number(words[2], 479, &y)) {
        *reason = "'" + words[0] + "' needs a point on the 640 x 480 screen (X 0-639, Y 0-479)";
        return false;
    }
    step->x = static_cast<int>(x);
    step->y = static_cast<int>(y);
    return true;
}

// Chooses the branch by the first word and fills the fields that this kind of step uses. On
// failure the step may be half filled, so the caller must drop it; the reason carries no position,
// which parse_script puts in front.
bool parse_step(const std::string& text, Step* step, std::string* reason) {
    std::vector<std::string> words = split_words(text);
    if (words.empty()) {
        *reason = "empty step";
        return false;
    }
    const std::string& verb = words[0];
    // split_words skips leading blanks, so a text that begins with one does not match its verb
    // here. rest_after_verb counts from the start of the text and would cut in the wrong place.
    if (text.compare(0, verb.size(), verb) != 0) {
        *reason = "a step may not start with a space";
        return false;
    }
    struct Mouse {
        const char* name;
        StepKind kind;
    };
    static constexpr Mouse MOUSE[] = {{"move", StepKind::Move},
                                      {"click", StepKind::Click},
                                      {"dblclick", StepKind::DblClick},
                                      {"press", StepKind::Press},
                                      {"release", StepKind::Release}};
    for (const Mouse& m : MOUSE)
        if (verb == m.name) {
            step->kind = m.kind;
            return parse_point(words, step, reason);
        }
    if (verb == "type") {
        step->kind = StepKind::Type;
        // Taken from the raw text and not from `words`, which would lose repeated spaces.
        std::string chars = rest_after_verb(text, verb);
        if (chars.empty()) {
            *reason = "'type' needs a text";
            return false;
        }
        return to_latin1(chars, &step->text, reason);
    }
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
        step->kind = verb == "key"       ? StepKind::Key
                     : verb == "keydown" ? StepKind::KeyDown
                                         : StepKind::KeyUp;
        if (words.size() < 2) {
            *reason = "'" + verb + "' needs a key name";
            return false;
        }
        // `key` may list several keys, pressed one after another; the other two take exactly one,
        // because the replay reads just the first entry of `keys`.
        if (verb != "key" && words.size() != 2) {
            *reason = "'" + verb + "' takes one key name";
            return false;
        }
        for (std::size_t i = 1; i < words.size(); ++i) {
            KeyStroke k;
            if (!parse_key(words[i], &k, reason)) return false;
            step->keys.push_back(k);
        }
        return true;
    }
    if (verb == "wait") {
        step->kind = StepKind::Wait;
        long long ms = 0;
        if (words.size() != 2 || !parse_number(words[1], MAX_WAIT_MS, &ms)) {
            *reason =
                "'wait' needs a number of milliseconds from 0 to " + std::to_string(MAX_WAIT_MS);
            return false;
        }
        step->ms = static_cast<unsigned>(ms);
        return true;
    }
    if (verb == "snapshot" || verb == "dump") {
        step->kind = verb == "snapshot" ? StepKind::Snapshot : StepKind::Dump;
        // The name keeps the bytes of the script, without the Latin-1 conversion that typed text
        // goes through.
        step->text = rest_after_verb(text, verb);
        if (step->text.empty()) {
            *reason = "'" + verb + "' needs a file name";
            return false;
        }
        return true;
    }
    if (verb == "cpu") {
        step->kind = StepKind::Cpu286;
        if (words.size() != 2 || words[1] != "286") {
            *reason = "'cpu' knows only 286";
            return false;
        }
        return true;
    }
    *reason = "unknown step '" + verb + "'";
    return false;
}

}  // namespace

// A wait counts as input although it sends no event, so `cpu 286` after a wait is refused, while
// after a snapshot it is still accepted.
bool is_input_step(StepKind kind) {
    return kind != StepKind::Snapshot && kind != StepKind::Dump && kind != StepKind::Cpu286;
}

// Builds the result in `out` and moves it to *script at the very end, so a failure leaves the
// caller's script as it was. The first bad line ends the parsing.
bool parse_script(const std::string& path, const std::string& text, Script* script,
                  std::string* error) {
    Script out;
    out.path = path;
    bool input_seen = false;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so that messages name the line an editor shows.
        ++number;
        // getline removes just the "\n"; with CRLF line ends the "\r" left over would become part
        // of a typed text or a file name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        auto fail = [&](const std::string& reason) {
            *error = path + ":" + std::to_string(number) + ": " + reason;
            return false;
        };
        if (first != 0) return fail("a step may not start with a space");
        ScriptLine sl;
        sl.number = number;
        std::size_t start = 0;
        for (;;) {
            // The spaces belong to the separator: "type a;b" types three characters, but "type a ;
            // b" is cut into "type a" and the unknown step "b". A typed text therefore cannot
            // contain " ; ".
            std::size_t sep = line.find(" ; ", start);
            std::string piece =
                line.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
            Step step;
            std::string reason;
            if (!parse_step(piece, &step, &reason)) return fail(reason);
            // This sets a flag for the whole script and adds no step, so a line holding nothing
            // else is not kept in `lines`.
            if (step.kind == StepKind::Cpu286) {
                if (input_seen) return fail("'cpu 286' must come before the first input step");
                out.cpu286 = true;
            } else {
                if (is_input_step(step.kind)) input_seen = true;
                sl.steps.push_back(std::move(step));
            }
            if (sep == std::string::npos) break;
            // Skips the three characters of the separator. If the line ends there, the next piece
            // is empty and parse_step refuses it.
            start = sep + 3;
        }
        if (!sl.steps.empty()) out.lines.push_back(std::move(sl));
    }
    *script = std::move(out);
    return true;
}

bool load_script(const std::string& path, Script* script, std::string* error) {
    auto cannot_read = [&](int why) {
        *error = path + ": cannot read the script: " + std::strerror(why);
        return false;
    };
    // A folder opens as a stream that reads nothing; it is no script.
    std::error_code ec;
    // With `ec` the check does not throw; for a path that cannot be examined it gives false, and
    // opening the file below reports the reason.
    if (std::filesystem::is_directory(path, ec)) return cannot_read(EISDIR);
    std::ifstream in(path, std::ios::binary);
    if (!in) return cannot_read(errno);
    std::ostringstream text;
    // An empty file is an empty script; copying an empty stream sets failbit on `text`.
    if (in.peek() != std::ifstream::traits_type::eof()) text << in.rdbuf();
    // A stream failure need not set errno; EIO then stands in, so that the message does not give
    // success as its reason.
    if (in.bad() || text.fail()) return cannot_read(errno != 0 ? errno : EIO);
    return parse_script(path, text.str(), script, error);
}

}  // namespace platform::screen
