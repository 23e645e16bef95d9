#pragma once
// A second, deliberately plain account of what one START does to an input file: the filter's
// four rules byte by byte, the end-of-file rule (a single Ctrl-Z as the very last byte is not
// read) and the meter's steps. The monkey sessions and the fault tests check the program's
// files against it; it shares no code with the program.

#include <cstdint>
#include <string>

namespace zepra::model {

struct Run {
    std::string output;             // the bytes the run writes
    std::int64_t key_wait_at = -1;  // bytes converted when the meter reached 100 % (-1: never)
};

struct Conversion {
    std::int32_t car = 10;  // line-end byte
    std::int32_t margin = 60;
    std::int32_t count = 0;        // column count, carried from run to run
    std::int64_t meter_count = 0;  // bytes since the last meter step, carried too

    void filter(std::uint8_t b, std::string& out) {
        std::int32_t grab = b;
        auto put = [&](std::int32_t v) { out.push_back(static_cast<char>(v & 0xFF)); };
        if (grab == car) {
            put(car);
            count = 0;
        }
        if (margin < count && grab == 32) {
            grab = 255;
            put(car);
            count = 0;
        }
        if (79 < count) {
            put(car);
            count = 0;
        }
        if (grab >= 32 && grab <= 127) {
            put(grab);
            ++count;
        }
    }

    // One whole run over `input` (the file's bytes; its length is what the meter divides).
    Run run(const std::string& input) {
        Run r;
        const std::int64_t div = static_cast<std::int64_t>(input.size() / 10);
        std::size_t n = input.size();
        if (n > 0 && static_cast<std::uint8_t>(input[n - 1]) == 26) --n;
        int percent = 0;
        for (std::size_t i = 0; i < n; ++i) {
            filter(static_cast<std::uint8_t>(input[i]), r.output);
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
