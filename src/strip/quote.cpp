#include "strip/quote.h"

#include <cstdio>

namespace zepra::strip {

namespace {

bool control(unsigned char c) { return c < 32 || c == 127; }

}  // namespace

std::string quote_name(const std::string& name, bool always) {
    bool needs = always || (!name.empty() && (name.front() == ' ' || name.back() == ' '));
    for (unsigned char c : name) needs = needs || control(c);
    if (!needs) return name;
    std::string q = "'";
    for (unsigned char c : name) {
        if (c == '\'') {
            q += "'\\''";
        } else if (control(c)) {
            // Out of the quotes, into the shell's $'...' form for this one byte, and back.
            const char* named = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : nullptr;
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            q += "'$'";
            q += named ? named : octal;
            q += "''";
        } else {
            q += static_cast<char>(c);
        }
    }
    q += "'";
    // "'a'$'\n'''" ends, and "''$'\n''b'" starts, with an empty pair of quotes; coreutils
    // leaves them out.
    if (q.size() >= 4 && q.compare(q.size() - 3, 3, "'''") == 0) q.resize(q.size() - 2);
    if (q.size() >= 4 && q.compare(0, 3, "''$") == 0) q.erase(0, 2);
    return q;
}

}  // namespace zepra::strip
