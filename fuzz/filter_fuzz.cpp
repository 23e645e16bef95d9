// The character filter fed through the real file channels: arbitrary input bytes, line-end
// byte, margin, column count left by an earlier run, buffer capacity and meter stepping. The
// output file of the fast byte loop and of the per-byte loop must both equal, byte for byte,
// what a deliberately plain model of the rules writes, and the filter's variables must end
// the same. The input is converted in two runs on one task, as two STARTs would.

#include "frame/channels/channels.h"
#include "frame/task/channel_state.h"
#include "frame/task/fpu.h"
#include "program/byte_loop.h"
#include "program/program_state.h"
#include "strip/strip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The rules, one byte at a time, as plainly as they read.
struct Model {
    std::int32_t car = 10, margin = 60, count = 0, flag = 0, grab = 0;
    static constexpr std::int32_t LAST = 79, SP = 32, BIG = 127;
    std::string out;

    void put(std::int32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }

    void byte(std::uint8_t b) {
        grab = b;
        if (grab == car) {
            put(car);
            count = 0;
        }
        if (margin < count && grab == SP) {
            grab = 255;
            put(car);
            count = 0;
        }
        if (LAST < count) {
            put(car);
            count = 0;
        }
        if (grab < SP || grab > BIG) {
            flag = 1;
        } else {
            put(grab);
            ++count;
            flag = 0;
        }
    }

    // A single Ctrl-Z as the input's very last byte is the end of the file, not data.
    void file(const std::string& in) {
        std::size_t n = in.size();
        if (n > 0 && static_cast<std::uint8_t>(in[n - 1]) == 26) --n;
        for (std::size_t i = 0; i < n; ++i) byte(static_cast<std::uint8_t>(in[i]));
    }
};

struct Box : zepra::ErrorBox {
    void show(const std::string& text) override {
        std::fprintf(stderr, "unexpected run-time error: %s\n", text.c_str());
        std::abort();
    }
};

struct Scratch {
    std::string dir;
    Scratch() {
        dir = "/dev/shm/zepra-filter-fuzz-" + std::to_string(::getpid());
        if (!std::filesystem::is_directory("/dev/shm"))
            dir = "/tmp/zepra-filter-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Settings {
    std::int32_t car = 10;
    std::int32_t margin = 60;
    std::int32_t count = 0;
    std::uint32_t capacity = 2048;
    std::uint64_t chunk = UINT64_MAX;  // bytes per convert_bytes call (the meter's steps)
    std::size_t split = 0;             // the first run converts this many input bytes
};

[[noreturn]] void differ(const char* what, const std::string& got, const std::string& want) {
    std::fprintf(stderr, "%s: output %zu bytes, model %zu bytes\n", what, got.size(), want.size());
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    std::fprintf(stderr, "first difference at byte %zu\n", i);
    std::abort();
}

// One run on the task: channel #1 from `in`, channel #2 to a new file; returns its bytes.
std::string run(zepra::Program& task, const Scratch& s, const std::string& in, const Settings& st,
                bool fast, int n) {
    using namespace zepra::conversion;
    std::string in_path = s.dir + "/in" + std::to_string(n);
    std::string out_path = s.dir + "/out" + std::to_string(n);
    spit(in_path, in);
    OPEN(task, "i", INPUT_CHANNEL, in_path, 128);
    OPEN(task, "o", 2, out_path, 128);
    for (;;) {
        ConvertResult r =
            fast ? convert_bytes(task, st.chunk) : convert_bytes_per_byte(task, st.chunk);
        if (r.bytes > st.chunk) std::abort();
        if (r.at_end) break;
        if (r.bytes == 0) {
            std::fprintf(stderr, "the byte loop made no progress before the end\n");
            std::abort();
        }
    }
    CLOSE(task, INPUT_CHANNEL);
    CLOSE(task, 2);
    return slurp(out_path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    Settings st;
    // Byte 0: the line-end byte; mostly the program's 10 and 13, but any value is legal to the
    // rules (and one outside 0..255 never matches an input byte).
    switch (data[0] >> 6) {
    case 0:
        st.car = 10;
        break;
    case 1:
        st.car = 13;
        break;
    case 2:
        st.car = data[0] & 0x3F ? data[1] : 32;
        break;
    default:
        st.car = (data[0] & 1) ? -1 : 256 + data[1];
        break;
    }
    // Bytes 1-4: the margin; small values near the interesting edges mostly.
    std::int32_t raw;
    std::memcpy(&raw, data + 1, 4);
    st.margin = (data[5] & 0x80) ? raw : static_cast<std::int8_t>(data[2]);
    st.count = data[5] % 81;
    static constexpr std::uint32_t CAPACITIES[] = {2048, 2048, 16, 61,
                                                   2048, 4096, 2,  zepra::strip::STRIP_CAPACITY};
    st.capacity = CAPACITIES[data[6] & 7];
    st.chunk = (data[6] & 0x80) ? UINT64_MAX : 1 + (data[6] >> 3 & 0x0F) * 37;
    std::string input(reinterpret_cast<const char*>(data + 8), size - 8);
    st.split = input.empty() ? 0 : data[7] % (input.size() + 1);

    static Scratch scratch;
    std::string first = input.substr(0, st.split), second = input.substr(st.split);

    Model m;
    m.car = st.car;
    m.margin = st.margin;
    m.count = st.count;
    Model m1 = m;
    m1.file(first);
    Model m2 = m1;
    m2.out.clear();
    m2.file(second);

    for (bool fast : {true, false}) {
        Box box;
        auto task = std::make_unique<zepra::Program>();
        task->error_box = &box;
        zepra::fpu_init(*task);
        zepra::conversion::set_startup_defaults(task->conv);
        auto& c = task->conv;
        c.L_CAR = st.car;
        c.L_C1 = st.margin;
        c.L_COUNT = st.count;
        task->channels.channel_capacity = st.capacity;
        const char* which = fast ? "fast loop" : "per-byte loop";

        std::string out1 = run(*task, scratch, first, st, fast, 1);
        if (out1 != m1.out) differ(which, out1, m1.out);
        if (c.L_COUNT != m1.count) std::abort();
        std::string out2 = run(*task, scratch, second, st, fast, 2);
        if (out2 != m2.out) differ(which, out2, m2.out);
        if (c.L_COUNT != m2.count) std::abort();
        // A run that filtered bytes leaves the last one's flag and value.
        bool filtered = !(second.empty() || (second.size() == 1 && second[0] == 26)) ||
                        !(first.empty() || (first.size() == 1 && first[0] == 26));
        if (filtered && (c.L_FLAG != m2.flag || c.L_GRAB != m2.grab)) {
            std::fprintf(stderr, "%s: L_FLAG %d L_GRAB %d, model %d %d\n", which, c.L_FLAG,
                         c.L_GRAB, m2.flag, m2.grab);
            std::abort();
        }
    }
    return 0;
}
