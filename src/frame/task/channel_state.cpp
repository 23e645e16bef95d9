/*
 * Releases what the channel blocks still hold when the task ends: locked global buffers of their
 * own and open file handles, without writing buffered output.
 */
#include "frame/task/channel_state.h"

#include "platform/platform.h"

namespace zepra {

ChannelState::~ChannelState() {
    for (ChannelBlock& block : blocks) {
        if (block.mode == MODE_FREE) continue;
        if (block.pool_slot < 0 && block.own_block != 0) {
            platform::GlobalUnlock(block.own_block);
            platform::GlobalFree(block.own_block);
        }
        if (block.handle != NO_HANDLE) platform::dos::close_file(block.handle);
    }
}

}  // namespace zepra
