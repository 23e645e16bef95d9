#include "strip/quote.h"

#include <cstdio>
#include <vector>

namespace zepra::strip {

namespace {

// The length of the UTF-8 sequence that starts at `at`, or 0 where the byte there starts none
// (a stray continuation byte, an overlong form, a surrogate, a cut sequence, beyond U+10FFFF).
std::size_t utf8_length(const std::string& s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(at);
    if (c < 0x80) return 1;
    std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    const unsigned char d = byte(at + 1);
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) ||
        (c == 0xF4 && d > 0x8F))
        return 0;
    return n;
}

// Which bytes of the name are written as escapes: control characters (C0, DEL, and the C1
// range U+0080 to U+009F, which a terminal may act on) and bytes that are no part of UTF-8,
// which a terminal would show as something else or not at all.
std::vector<bool> escaped_bytes(const std::string& name) {
    std::vector<bool> escaped(name.size(), false);
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const std::size_t n = utf8_length(name, i);
        const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0;
        if (n == 0 || c1 || c < 32 || c == 127) {
            const std::size_t run = n == 0 ? 1 : n;
            for (std::size_t k = 0; k < run; ++k) escaped[i + k] = true;
            i += run;
        } else {
            i += n;
        }
    }
    return escaped;
}

}  // namespace

std::string quote_name(const std::string& name, bool always) {
    const std::vector<bool> escaped = escaped_bytes(name);
    // An empty name is shown as the shell would take it, so that it shows at all.
    bool needs = always || name.empty() || name.front() == ' ' || name.back() == ' ';
    for (bool e : escaped) needs = needs || e;
    if (!needs) return name;
    std::string q = "'";
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '\'') {
            q += "'\\''";
        } else if (escaped[i]) {
            // Out of the quotes, into the shell's $'...' form for this byte, and back; a run of
            // such bytes shares one $'...'.
            const char* named = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : nullptr;
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            if (i > 0 && escaped[i - 1])
                q.resize(q.size() - 2);
            else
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
