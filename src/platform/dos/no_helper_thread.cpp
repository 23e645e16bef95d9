// The file services' helpers in a build without threads: none is ever started, so every
// write-behind and read-ahead handle is served by the caller's own reads and writes.

#include "platform/dos/helper_thread.h"

#include <cassert>

namespace platform::dos::detail {

bool start_helper(std::thread&, std::function<void()>) { return false; }

// With no helper thread nobody sleeps on a bell or rings it for another thread.
void Bell::wait(std::uint32_t, long) { assert(!"a bell sleeps without a helper thread"); }

void Bell::ring() { assert(!"a bell rings without a helper thread"); }

}  // namespace platform::dos::detail
