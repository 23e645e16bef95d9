// The termination sequence. Every way out of the program comes through here; an error raised
// while it runs shows its own box and starts it again (raise_error calls terminate), so the
// innermost run decides the exit code. A channel whose close failed has already left the
// channel table and is not closed a second time.
//
// Once a run-time error has been raised, the program ends with its code, however it then ends:
// a shut-down that comes while the error's box is shown, or that was pending when the error
// came, ends through here with exit code 0 asked, and must not report success.

#include "frame/channels/channels.h"
#include "frame/task/fpu.h"
#include "frame/task/runtime_error.h"

namespace zepra {

void terminate(Task& task, int exit_code) {
    if (task.last_error != 0) exit_code = task.last_error;
    // The hook empties each slot before it closes what the slot held, so that a sequence
    // started again after an error in it goes on with what is still open.
    if (task.close_windows) task.close_windows(task);
    CLOSEALL(task);
    fpu_release(task);
    throw ProcessExit{exit_code & 0xFF};
}

}  // namespace zepra
