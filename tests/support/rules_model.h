#pragma once
// A second, deliberately plain account of what one START does to an input file: the filter's
// four rules byte by byte as they read, which of them fired, the end-of-file rule (a single
// Ctrl-Z as the very last byte is not read) and the meter's steps. The differential tests, the
// fault tests, the monkey sessions and the fuzzers check the program's files and variables
// against it; it shares no code with the program. Header only, so that the monkey and the
// fuzz targets take it without the test support library.

#include <cstdint>
#include <string>

namespace zepra::model {

// How often each rule fired.
struct Fired {
    std::uint64_t line_ends = 0;    // rule 1: the byte was the line-end byte
    std::uint64_t soft_breaks = 0;  // rule 2: a space past the margin became the line end
    std::uint64_t hard_breaks = 0;  // rule 3: a line end forced after 80 characters
    std::uint64_t copied = 0;       // rule 4 copied the byte
    std::uint64_t dropped = 0;      // rule 4 dropped it
};

// The filter's variables and the rules over them.
struct Filter {
    std::int32_t car = 10;     // L_CAR
    std::int32_t margin = 60;  // L_C1
    std::int32_t last = 79;    // L_LAST
    std::int32_t sp = 32;      // L_SP
    std::int32_t big = 127;    // L_BIG
    std::int32_t count = 0;    // L_COUNT, carried from run to run
    std::int32_t grab = 0;     // L_GRAB
    std::int32_t flag = 0;     // L_FLAG
    Fired fired;

    void filter(std::uint8_t b, std::string& out) {
        auto put = [&](std::int32_t v) { out.push_back(static_cast<char>(v & 0xFF)); };
        grab = b;
        if (grab == car) {
            put(car);
            count = 0;
            ++fired.line_ends;
        }
        if (margin < count && grab == sp) {
            grab = 255;
            put(car);
            count = 0;
            ++fired.soft_breaks;
        }
        if (last < count) {
            put(car);
            count = 0;
            ++fired.hard_breaks;
        }
        if (grab < sp || grab > big) {
            flag = 1;
            ++fired.dropped;
        } else {
            put(grab);
            ++count;
            flag = 0;
            ++fired.copied;
        }
    }

    std::string filter(const std::string& bytes) {
        std::string out;
        for (const char ch : bytes) filter(static_cast<std::uint8_t>(ch), out);
        return out;
    }
};

// The bytes of a file that a conversion reads: all but a single Ctrl-Z at its very end.
inline std::string data_of(const std::string& file) {
    if (!file.empty() && static_cast<std::uint8_t>(file.back()) == 26)
        return file.substr(0, file.size() - 1);
    return file;
}

struct Run {
    std::string output;             // the bytes the run writes
    std::int64_t key_wait_at = -1;  // bytes converted when the meter reached 100 % (-1: never)
};

struct Conversion : Filter {
    std::int64_t meter_count = 0;  // bytes since the last meter step, carried too

    // One whole run over `input` (the file's bytes; its length is what the meter divides).
    Run run(const std::string& input) {
        Run r;
        const std::int64_t div = static_cast<std::int64_t>(input.size() / 10);
        const std::string data = data_of(input);
        int percent = 0;
        for (std::size_t i = 0; i < data.size(); ++i) {
            filter(static_cast<std::uint8_t>(data[i]), r.output);
            ++meter_count;
            if (meter_count > div - 10 && percent < 100) {
                percent += 10;
                meter_count = 0;
                if (percent == 100) r.key_wait_at = static_cast<std::int64_t>(i + 1);
            }
        }
        return r;
    }
};

// The output of one run from the start-up state with the given settings.
inline std::string convert(const std::string& input, std::int32_t car = 10,
                           std::int32_t margin = 60) {
    Conversion c;
    c.car = car;
    c.margin = margin;
    return c.run(input).output;
}

}  // namespace zepra::model
