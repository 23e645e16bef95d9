/*
 * Sets the conversion's starting values and, on destruction, releases the memory and file handles
 * that channel blocks still hold.
 */
#include "frame/channels/channel_state.h"

#include "platform/dos/dos.h"
#include "platform/kernel/kernel.h"

namespace zepra::conversion {

ConversionState::~ConversionState() {
    for (ChannelBlock& block : blocks) {
        if (block.mode == MODE_FREE) continue;
        // A pooled buffer belongs to the pool and is left alone; only a block with a negative
        // pool_slot owns global memory.
        if (block.pool_slot < 0 && block.own_block != 0) {
            platform::GlobalUnlock(block.own_block);
            platform::GlobalFree(block.own_block);
        }
        if (block.handle != NO_HANDLE) platform::dos::close_file(block.handle);
    }
}

void set_startup_defaults(ConversionState& conv) {
    conv.L_LF = 10;
    conv.L_CAR = 10;
    conv.L_SP = 32;
    conv.L_BIG = 127;
    conv.L_LAST = 79;
    conv.L_C1 = 60;
    conv.L_COUNT = 0;
    conv.L_METER_COUNT = 0;
    conv.L_BYTES_TOT = 0;
    conv.L_METER_DIV = 0;
    conv.X_C = "60";
}

}  // namespace zepra::conversion
