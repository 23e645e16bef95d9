#pragma once
// What libraries print on standard error while SDL starts a subsystem (Xlib's "Authorization
// required ...", ALSA's "cannot find card") is taken aside, for the caller to give as its own
// reason, pass on, or drop.

#include <cstdio>
#include <string>

namespace platform::screen {

class StderrAside {
public:
    StderrAside();
    ~StderrAside() { take(); }
    StderrAside(const StderrAside&) = delete;
    StderrAside& operator=(const StderrAside&) = delete;

    // Restores standard error and returns what was printed meanwhile.
    std::string take();

private:
    std::FILE* m_file = nullptr;
    int m_saved = -1;
};

// The first line of the text that is not blank, without its line end.
std::string first_line(const std::string& text);

}  // namespace platform::screen
