// The filter and the channel byte loop, against a plain 2048-byte copy of the same file to
// the same place. The input is 16 MiB of CR LF text with lines of 40 to 200 characters.

#include "frame/channels/channels.h"
#include "frame/conversion/driver.h"
#include "frame/task/runtime_error.h"
#include "program/byte_loop.h"
#include "program/filter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t INPUT_SIZE = 16u << 20;

const std::string& text() {
    static const std::string t = [] {
        std::mt19937 rng(42);
        std::string s;
        s.reserve(INPUT_SIZE + 256);
        while (s.size() < INPUT_SIZE) {
            std::size_t line = 40 + rng() % 161;
            std::size_t start = s.size();
            while (s.size() - start < line) {
                std::size_t word = 1 + rng() % 9;
                for (std::size_t i = 0; i < word; ++i) s += static_cast<char>('a' + rng() % 26);
                s += ' ';
            }
            s.resize(start + line);
            s += "\r\n";
        }
        s.resize(INPUT_SIZE);
        return s;
    }();
    return t;
}

// Never destroyed, so that the exit handler that removes the file still finds its name.
const std::string& text_file() {
    static const std::string* path = [] {
        auto* p = new std::string("/tmp/zepra-bench-XXXXXX");
        int fd = ::mkstemp(p->data());
        const std::string& t = text();
        if (fd < 0 || ::write(fd, t.data(), t.size()) != static_cast<ssize_t>(t.size())) {
            std::abort();
        }
        ::close(fd);
        return p;
    }();
    static const bool removed_at_exit = std::atexit([] { ::unlink(path->c_str()); }) == 0;
    (void)removed_at_exit;
    return *path;
}

void set_up(zepra::Program& program) {
    zepra::conversion::set_startup_defaults(program.conv);
    zepra::OPEN(program, "o", 2, "/dev/null", 128);
}

void BM_FilterPerCall(benchmark::State& state) {
    const std::string& t = text();
    for (auto _ : state) {
        zepra::Program task;
        set_up(task);
        for (char ch : t) {
            task.conv.L_GRAB = static_cast<unsigned char>(ch);
            zepra::conversion::P_DO_CHECK(task);
        }
        benchmark::DoNotOptimize(task.conv.L_COUNT);
        zepra::CLOSEALL(task);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}

// The filter alone, on text in memory, into memory: a pure function of its input.
void BM_FilterInMemory(benchmark::State& state) {
    const std::string& t = text();
    const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(t.data()),
                                           t.size());
    std::vector<std::uint8_t> out(zepra::conversion::MOST_PER_BYTE * t.size());
    zepra::Program task;
    zepra::conversion::set_startup_defaults(task.conv);
    zepra::conversion::RulesFilter filter(task.conv);
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.filter(in, out));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}

// The conversion driver from a file to /dev/null. The argument is the buffer capacity: 2048
// is the program's; a whole-file buffer leaves little but the filter itself to measure.
void BM_ChannelLoop(benchmark::State& state) {
    struct Quiet final : zepra::ConversionObserver {
        void converted(std::uint64_t) override {}
    } quiet;
    const std::string& path = text_file();
    for (auto _ : state) {
        zepra::Program task;
        task.channels.channel_capacity = static_cast<std::uint32_t>(state.range(0));
        set_up(task);
        zepra::OPEN(task, "i", 1, path, 128);
        zepra::conversion::RulesFilter filter(task.conv);
        benchmark::DoNotOptimize(zepra::run_conversion(task, 1, 2, filter, quiet));
        zepra::CLOSEALL(task);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * INPUT_SIZE));
}

void BM_Copy2048(benchmark::State& state) {
    const std::string& path = text_file();
    char buf[2048];
    for (auto _ : state) {
        int in = ::open(path.c_str(), O_RDONLY);
        int out = ::open("/dev/null", O_WRONLY);
        ssize_t n;
        while ((n = ::read(in, buf, sizeof buf)) > 0) {
            if (::write(out, buf, static_cast<std::size_t>(n)) != n) std::abort();
        }
        ::close(in);
        ::close(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * INPUT_SIZE));
}

BENCHMARK(BM_FilterPerCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelLoop)->Arg(2048)->Arg(INPUT_SIZE + 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy2048)->Unit(benchmark::kMillisecond);

}  // namespace
