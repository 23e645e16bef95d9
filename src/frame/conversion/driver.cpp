#include "frame/conversion/driver.h"

#include "frame/channels/channels.h"
#include "platform/platform.h"

#include <algorithm>
#include <span>
#include <vector>

namespace zepra {

namespace {

// Input bytes filtered at a time into the driver's own room, near the end of an output
// buffer or when nothing is written.
constexpr std::size_t SPILL_INPUT = 256;

std::size_t spill_size(const ByteFilter& filter) {
    return SPILL_INPUT * std::max<std::size_t>(1, filter.growth());
}

// Holds nothing that needs destroying, so that a run-time error passes through the loop below
// with no clean-up in its frames: where exceptions are caught by the caller of every call that
// has clean-up (the page's build), each call of the loop would otherwise go through that.
class Run {
public:
    Run(Task& task, int output, ByteFilter& filter, std::span<std::uint8_t> spill)
        : m_task(task), m_output(output), m_filter(filter), m_spill(spill) {}

    // Filters all of `in` into the output.
    void put(std::span<const std::uint8_t> in) {
        while (!in.empty()) {
            if (m_output != NO_CHANNEL) {
                const Filtered f = m_filter.filter(in, output_room(m_task, m_output));
                put_made(m_task, m_output, f.made);
                in = in.subspan(f.taken);
                if (in.empty()) return;
            }
            // Too little room left in the buffer for what the next bytes may make: they are
            // made aside and put in, filling the buffer to its end and going on in the next.
            const Filtered f = m_filter.filter(in.first(std::min(in.size(), SPILL_INPUT)), m_spill);
            spill(f.made);
            in = in.subspan(f.taken);
        }
    }

    // What the filter still holds, put out at the end of its input.
    void drain() {
        for (;;) {
            const Filtered f = m_filter.filter({}, m_spill);
            if (f.made == 0) return;
            spill(f.made);
        }
    }

private:
    void spill(std::size_t made) {
        if (m_output != NO_CHANNEL) put_bytes(m_task, m_output, m_spill.data(), made);
    }

    Task& m_task;
    int m_output;
    ByteFilter& m_filter;
    std::span<std::uint8_t> m_spill;
};

[[gnu::noinline]] ConversionOutcome convert(Task& task, int input, int output, ByteFilter& filter,
                                            ConversionObserver& observer,
                                            std::span<std::uint8_t> spill) {
    ConversionOutcome outcome;
    Run run(task, output, filter, spill);
    std::uint64_t since_look = 0;
    for (;;) {
        const std::span<const std::uint8_t> data = input_data(task, input);
        if (data.empty()) {
            run.drain();
            outcome.at_end = true;
            outcome.unread = unread_bytes(task, input);
            return outcome;
        }
        const std::uint64_t step = std::max<std::uint64_t>(1, observer.until_step());
        const std::uint64_t most = std::min(step, SHUTDOWN_LOOK - since_look);
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), most));
        run.put(data.first(n));
        take_input(task, input, n);
        outcome.converted += n;
        since_look += n;
        observer.converted(n);
        // A look at every step of the observer's too, where the program shows its progress.
        if (n == step || since_look == SHUTDOWN_LOOK) {
            since_look = 0;
            if (platform::shutdown_pending()) {
                outcome.cut_short = true;
                return outcome;
            }
        }
    }
}

}  // namespace

ConversionOutcome run_conversion(Task& task, int input, int output, ByteFilter& filter,
                                 ConversionObserver& observer) {
    std::vector<std::uint8_t> spill(spill_size(filter));
    return convert(task, input, output, filter, observer, spill);
}

}  // namespace zepra
