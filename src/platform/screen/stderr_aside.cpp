/*
 * Points descriptor 2 at a temporary file, so that text written straight to the descriptor is
 * caught as well; take() puts the old one back and reads the file.
 */
#include "platform/screen/stderr_aside.h"

#include <unistd.h>

namespace platform::screen {

StderrAside::StderrAside() {
    std::fflush(stderr);
    m_file = std::tmpfile();
    m_saved = m_file != nullptr ? ::dup(2) : -1;
    if (m_saved >= 0) ::dup2(::fileno(m_file), 2);
}

std::string StderrAside::take() {
    std::string text;
    if (m_saved >= 0) {
        // Flushed while descriptor 2 is still the file; later, buffered text would reach the real
        // standard error.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        // Makes a second take(), such as the destructor's, return an empty text.
        m_saved = -1;
        std::rewind(m_file);
        char buf[512];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0) text.append(buf, n);
    }
    if (m_file != nullptr) std::fclose(m_file);
    m_file = nullptr;
    return text;
}

std::string first_line(const std::string& text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

}  // namespace platform::screen
