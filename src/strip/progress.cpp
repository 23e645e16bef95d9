/*
 * Counts converted bytes and keeps one terminal line rewritten with the share or amount reached.
 * Each step adds to the total and, once a second has passed, hands changed text to show, which
 * marks the line open. Ending or interrupting acts only on an open line, so a quick conversion
 * prints nothing.
 */
#include "strip/progress.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace zepra::strip {

ProgressLine::ProgressLine(std::string name, bool enabled, Clock clock, std::FILE* out)
    : m_name(std::move(name)), m_enabled(enabled), m_clock(std::move(clock)), m_out(out),
      m_start(m_clock()) {}

void ProgressLine::show(const std::string& line) {
    // Spaces cover what a longer line before it left behind.
    std::fprintf(m_out, "\r%s%*s", line.c_str(),
                 static_cast<int>(m_shown > line.size() ? m_shown - line.size() : 0), "");
    // Keeps the widest length so far: 1 MiB after 1023 KiB gets three covering spaces.
    m_shown = std::max(m_shown, line.size());
    m_open = true;
}

void ProgressLine::step(std::uint64_t bytes, std::int64_t length) {
    // Counted before the early return, so the first figure includes the first second's bytes.
    m_done += bytes;
    if (!m_enabled || m_clock() - m_start < std::chrono::seconds(1)) {
        return;
    }
    char figure[32];
    // A length of 0 also takes the byte figures, which avoids dividing by zero.
    if (length > 0) {
        const auto whole = static_cast<std::uint64_t>(length);
        std::snprintf(figure, sizeof figure, "%3d%%",
                      static_cast<int>(std::min<std::uint64_t>(100, m_done * 100 / whole)));
    } else if (m_done < (1u << 20)) {
        std::snprintf(figure, sizeof figure, "%llu KiB",
                      static_cast<unsigned long long>(m_done >> 10));
    } else {
        std::snprintf(figure, sizeof figure, "%llu MiB",
                      static_cast<unsigned long long>(m_done >> 20));
    }
    std::string line = "zepra-strip: " + m_name + ": " + figure;
    if (line != m_last) show(line);  // the terminal already shows it otherwise
    m_last = std::move(line);
}

void ProgressLine::interrupt() {
    if (!m_open) return;
    std::fputc('\n', m_out);
    m_open = false;
}

void ProgressLine::done(const std::string& what) {
    if (!m_open) return;
    show("zepra-strip: " + m_name + ": " + what);
    interrupt();
}

}  // namespace zepra::strip
