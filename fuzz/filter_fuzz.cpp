// The character filter fed through the real file channels by the conversion driver: arbitrary
// input bytes, line-end byte, margin, column count left by an earlier run, buffer capacity and
// meter stepping. On each vector path that this build has and this processor runs, the output
// file must equal, byte for byte, what the plain model of the rules
// (tests/support/rules_model.h) writes, and the filter's variables must end the same. The
// input is converted in two runs on one task, as two STARTs would. Then, with the line-end
// byte 10 or 13, zepra-strip's --any-eol, --tabs and --ascii as a byte of the input chooses
// them: the options' stage in front of the rules (zepra-strip's StagedRules) through the
// driver, against the plain model of the options (tests/support/options_model.h).

#include "frame/channels/channels.h"
#include "frame/conversion/driver.h"
#include "frame/task/channel_state.h"
#include "frame/task/fpu.h"
#include "program/byte_loop.h"
#include "program/program_state.h"
#include "program/vector_path.h"
#include "strip/staged_rules.h"
#include "strip/strip.h"
#include "support/options_model.h"
#include "support/rules_model.h"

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
#include <vector>

namespace {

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
    std::uint64_t chunk = zepra::NO_STEP;  // bytes between the observer's steps (the meter's)
    std::size_t split = 0;                 // the first run converts this many input bytes
};

[[noreturn]] void differ(const char* what, const std::string& got, const std::string& want) {
    std::fprintf(stderr, "%s: output %zu bytes, model %zu bytes\n", what, got.size(), want.size());
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    std::fprintf(stderr, "first difference at byte %zu\n", i);
    std::abort();
}

// Steps of `chunk` bytes, as the meter takes them: the driver must stop at each.
struct Steps final : zepra::ConversionObserver {
    std::uint64_t chunk, left;
    explicit Steps(std::uint64_t c) : chunk(c), left(c) {}
    std::uint64_t until_step() override { return left; }
    void converted(std::uint64_t bytes) override {
        if (bytes == 0 || bytes > left) {
            std::fprintf(stderr, "the driver passed a step: %llu bytes of %llu\n",
                         static_cast<unsigned long long>(bytes),
                         static_cast<unsigned long long>(left));
            std::abort();
        }
        if (chunk != zepra::NO_STEP && (left -= bytes) == 0) left = chunk;
    }
};

// One run on the task: channel #1 from `in`, channel #2 to a new file; returns its bytes.
std::string run(zepra::Program& program, const Scratch& s, const std::string& in,
                const Settings& st, const zepra::conversion::VectorPath& path, int n) {
    using namespace zepra::conversion;
    std::string in_path = s.dir + "/in" + std::to_string(n);
    std::string out_path = s.dir + "/out" + std::to_string(n);
    spit(in_path, in);
    OPEN(program, "i", INPUT_CHANNEL, in_path, 128);
    OPEN(program, "o", OUTPUT_CHANNEL, out_path, 128);
    RulesFilter filter(filter_settings(program.conv), filter_state(program.conv), path);
    Steps steps(st.chunk);
    const zepra::ConversionOutcome r =
        zepra::run_conversion(program, INPUT_CHANNEL, OUTPUT_CHANNEL, filter, steps);
    if (!r.at_end || r.cut_short) std::abort();
    keep_filter_state(program.conv, filter.state());
    CLOSE(program, INPUT_CHANNEL);
    CLOSE(program, OUTPUT_CHANNEL);
    return slurp(out_path);
}

// One conversion with the options, from column 0, as zepra-strip runs it.
std::string run_options(const Scratch& s, const std::string& in, const Settings& st,
                        const zepra::strip::StageSettings& options) {
    using namespace zepra::conversion;
    Box box;
    auto task = std::make_unique<zepra::Program>();
    task->error_box = &box;
    zepra::fpu_init(*task);
    set_startup_defaults(task->conv);
    task->conv.L_CAR = st.car;
    task->conv.L_C1 = st.margin;
    task->channels.channel_capacity = st.capacity;
    const std::string in_path = s.dir + "/in3", out_path = s.dir + "/out3";
    spit(in_path, in);
    OPEN(*task, "i", INPUT_CHANNEL, in_path, 128);
    OPEN(*task, "o", OUTPUT_CHANNEL, out_path, 128);
    zepra::strip::StagedRules filter(task->conv, options);
    Steps steps(st.chunk);
    const zepra::ConversionOutcome r =
        zepra::run_conversion(*task, INPUT_CHANNEL, OUTPUT_CHANNEL, filter, steps);
    if (!r.at_end || r.cut_short) std::abort();
    CLOSE(*task, INPUT_CHANNEL);
    CLOSE(*task, OUTPUT_CHANNEL);
    return slurp(out_path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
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
    st.chunk = (data[6] & 0x80) ? zepra::NO_STEP : 1 + (data[6] >> 3 & 0x0F) * 37;
    // Byte 8: the options (bit 0 --any-eol, bits 1-4 --tabs=N, bit 5 --ascii).
    zepra::strip::StageSettings options;
    options.any_eol = (data[8] & 1) != 0;
    options.tabs = data[8] >> 1 & 0x0F;
    if (options.tabs == 15) options.tabs = 80;
    options.ascii = (data[8] & 0x20) != 0;
    options.line_end = st.car;
    std::string input(reinterpret_cast<const char*>(data + 9), size - 9);
    st.split = input.empty() ? 0 : data[7] % (input.size() + 1);

    static Scratch scratch;
    std::string first = input.substr(0, st.split), second = input.substr(st.split);

    zepra::model::Filter m1;
    m1.car = st.car;
    m1.margin = st.margin;
    m1.count = st.count;
    const std::string want1 = m1.filter(zepra::model::data_of(first));
    zepra::model::Filter m2 = m1;
    const std::string want2 = m2.filter(zepra::model::data_of(second));

    static const std::vector<const zepra::conversion::VectorPath*> paths = [] {
        std::vector<const zepra::conversion::VectorPath*> v;
        for (const auto& p : zepra::conversion::vector_paths())
            if (p.filter != nullptr && p.runs_here()) v.push_back(&p);
        return v;
    }();
    for (const zepra::conversion::VectorPath* path : paths) {
        Box box;
        auto program = std::make_unique<zepra::Program>();
        program->error_box = &box;
        zepra::fpu_init(*program);
        zepra::conversion::set_startup_defaults(program->conv);
        auto& c = program->conv;
        c.L_CAR = st.car;
        c.L_C1 = st.margin;
        c.L_COUNT = st.count;
        program->channels.channel_capacity = st.capacity;

        std::string out1 = run(*program, scratch, first, st, *path, 1);
        if (out1 != want1) differ(path->name, out1, want1);
        if (c.L_COUNT != m1.count) std::abort();
        std::string out2 = run(*program, scratch, second, st, *path, 2);
        if (out2 != want2) differ(path->name, out2, want2);
        if (c.L_COUNT != m2.count) std::abort();
        // A run that filtered bytes leaves the last one's flag and value.
        const bool filtered =
            !zepra::model::data_of(first).empty() || !zepra::model::data_of(second).empty();
        if (filtered && (c.L_FLAG != m2.flag || c.L_GRAB != m2.grab)) {
            std::fprintf(stderr, "%s: L_FLAG %d L_GRAB %d, model %d %d\n", path->name, c.L_FLAG,
                         c.L_GRAB, m2.flag, m2.grab);
            std::abort();
        }
    }

    if (options.any() && (st.car == 10 || st.car == 13)) {
        zepra::model::OptionsSettings ms{options.any_eol, options.tabs, options.ascii, st.car,
                                         st.margin};
        const std::string want = zepra::model::OptionsModel(ms).convert(input);
        const std::string got = run_options(scratch, input, st, options);
        if (got != want) differ("the options", got, want);
    }
    return 0;
}
