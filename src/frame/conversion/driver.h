#pragma once
// The one driver of a conversion: input bytes from an input channel through a filter into an
// output channel, until the end of the input by the end-of-file rule (a single Ctrl-Z as the
// file's last byte is the end, not data). On the way it tells an observer how far it has got,
// and it looks for a shut-down of the platform between stretches of at most SHUTDOWN_LOOK
// input bytes, so that an input that never ends (a device) cannot keep the program from
// ending. The program's run (P_DO_READ) and zepra-strip, converting and checking, all run
// their bytes through here.
//
// The output is made in place in the output channel's buffer where it surely fits. Near the
// buffer's end the driver filters into room of its own and puts that in, so that the buffer
// is written out exactly when its last byte goes in, as PRCHR would write it.
//
// Building on it:
//
// - Stages before the filter's rules (zepra-strip's --any-eol, --tabs, --ascii) make one
//   ByteFilter that holds the rules' filter and feeds it (strip/staged_rules.h does): it hands
//   the rules what a stage makes of a stretch of its input, and stretches that no stage
//   changes (plain ASCII without a tab or a CR, the common case) as they stand, as a subspan
//   of `in`, so that the rules keep their block way over them. Its growth() is the stages'
//   most bytes per input byte times the rules'; it takes no more input than the room surely
//   holds the worst of, or it keeps what it made and could not pass on as its own state and
//   passes that on first at its next call. At the end of the input the driver calls it with
//   no input until it makes nothing, so that what a stage still holds (an unfinished UTF-8
//   character) goes out. One pass, one driver: the stages see each input byte once.
//
// - A run that a shut-down of the platform cuts short returns with `cut_short` set and
//   `converted` telling how many input bytes the filter took; their output is in the output
//   channel (its buffer is written out at CLOSE, or by the termination), but for what the
//   filter holds back as its state (a stage's unfinished character), which a further call
//   of run_conversion goes on from. The caller then delivers the shut-down
//   (platform::deliver_pending_shutdown ends the program through the termination sequence),
//   and may first say how far the run got and choose the exit status. A shut-down that the
//   key wait of an observer took as its key is no longer pending: the run converts the rest.

#include "frame/conversion/byte_filter.h"
#include "frame/task/task.h"

#include <cstdint>
#include <limits>

namespace zepra {

inline constexpr std::uint64_t NO_STEP = std::numeric_limits<std::uint64_t>::max();
inline constexpr std::uint64_t SHUTDOWN_LOOK = 64 * 1024;

// Told of the run's progress, between stretches of input.
class ConversionObserver {
public:
    // How many more input bytes may be converted before `converted` must be called:
    // NO_STEP for as many as come. Asked before every stretch; at least 1.
    virtual std::uint64_t until_step() { return NO_STEP; }

    // `bytes` more input bytes (at least 1) went through the filter, and their output into
    // the output channel. Called after every stretch, and always when a step's bytes are done.
    virtual void converted(std::uint64_t bytes) = 0;

protected:
    ~ConversionObserver() = default;
};

struct ConversionOutcome {
    std::uint64_t converted = 0;  // input bytes that went through the filter
    bool at_end = false;          // the input ended by the end-of-file rule
    bool cut_short = false;       // a shut-down of the platform is waiting to be delivered
    std::size_t unread = 0;       // at the end: bytes the end-of-file rule left (a Ctrl-Z)
};

// Converts from `input` (a channel open for input) through `filter` into `output` (a channel
// open for output, or NO_CHANNEL to make nothing of the filter's output: a check) until the
// input ends or a shut-down is waiting. The channels' failures are their run-time errors.
ConversionOutcome run_conversion(Task& task, int input, int output, ByteFilter& filter,
                                 ConversionObserver& observer);

}  // namespace zepra
