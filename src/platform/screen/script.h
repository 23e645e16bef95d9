#pragma once
// The replay script: one step a line, several on a line joined by " ; " (type-ahead).
// Parsing checks every line before anything runs, so a bad script never starts the program.

#include "platform/screen/keys.h"

#include <string>
#include <vector>

namespace platform::screen {

enum class StepKind {
    Type,
    Key,
    KeyDown,
    KeyUp,
    Move,
    Click,
    DblClick,
    Press,
    Release,
    Wait,
    Snapshot,
    Dump,
    Cpu286
};

struct Step {
    StepKind kind = StepKind::Wait;
    std::string text;             // type: the characters (Latin-1); snapshot, dump: the file
    std::vector<KeyStroke> keys;  // key: each key; keydown, keyup: one
    int x = 0, y = 0;             // mouse steps
    unsigned ms = 0;              // wait
};

struct ScriptLine {
    int number = 0;  // 1-based line number in the file
    std::vector<Step> steps;
};

struct Script {
    std::string path;
    std::vector<ScriptLine> lines;  // only lines with steps to carry out
    bool cpu286 = false;            // a `cpu 286` before the first input step
};

// Parses script text; on a bad line returns false with "PATH:LINE: reason".
bool parse_script(const std::string& path, const std::string& text, Script* script,
                  std::string* error);
// Reads and parses the file; an unreadable file is "PATH: cannot read the script: reason".
bool load_script(const std::string& path, Script* script, std::string* error);

bool is_input_step(StepKind kind);

}  // namespace platform::screen
