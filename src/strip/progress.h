#pragma once
// The progress line of a conversion on standard error: after the first second, how far the
// conversion has got ("zepra-strip: big.txt:  42%", or KiB and MiB of a source of unknown
// length), rewritten in place; "done" once the output is complete and in place.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace zepra::strip {

class ProgressLine {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The second before the first line is counted on `clock` from here on; the line goes to
    // `out`.
    ProgressLine(std::string name, bool enabled, Clock clock = std::chrono::steady_clock::now,
                 std::FILE* out = stderr);

    // `bytes` more were converted, of `length` in all (-1: not known).
    void step(std::uint64_t bytes, std::int64_t length);

    // Something else is about to be written to standard error: the line, when one is shown,
    // is ended first, so that the message stands on a line of its own.
    void interrupt();

    // The output is complete: a line that is shown says so (or says `what`) and ends.
    void done(const std::string& what = "done");

private:
    void show(const std::string& line);

    std::string m_name;
    bool m_enabled;
    Clock m_clock;
    std::FILE* m_out;
    std::chrono::steady_clock::time_point m_start;
    std::uint64_t m_done = 0;
    std::size_t m_shown = 0;  // length of the line on the terminal, 0: none yet
    bool m_open = false;      // a line is shown and not yet ended
    std::string m_last;
};

}  // namespace zepra::strip
