// Global memory blocks. Every block is fixed in memory for its whole life, so a lock simply
// hands out its address; the lock count is kept only so that GlobalUnlock can answer as the
// platform does.

#include "platform/kernel/kernel.h"
#include "platform/state.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>

namespace platform {

namespace {

struct GlobalBlock {
    std::unique_ptr<unsigned char[]> bytes;
    DWORD size = 0;
    int locks = 0;
};

struct GlobalHeap {
    std::map<HGLOBAL, GlobalBlock> blocks;
    std::map<const void*, HGLOBAL> by_address;
    HGLOBAL next = 0x0100;
    int fail_next = 0;
};

GlobalHeap& heap() { return platform_state().part<GlobalHeap>(); }

// Handles are nonzero and never reused while their block lives.
HGLOBAL free_handle(GlobalHeap& h) {
    for (int tries = 0; tries < 0x10000; ++tries) {
        HGLOBAL candidate = h.next++;
        if (h.next == 0) h.next = 0x0100;
        if (candidate != 0 && !h.blocks.contains(candidate)) return candidate;
    }
    return 0;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    GlobalHeap& h = heap();
    if (h.fail_next > 0) {
        --h.fail_next;
        return 0;
    }
    HGLOBAL handle = free_handle(h);
    if (handle == 0) return 0;
    // A block of 0 bytes still gets an address of its own.
    std::unique_ptr<unsigned char[]> mem(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
    if (!mem) return 0;
    if (flags & GMEM_ZEROINIT) std::memset(mem.get(), 0, bytes ? bytes : 1);
    h.by_address[mem.get()] = handle;
    h.blocks[handle] = GlobalBlock{std::move(mem), bytes, 0};
    return handle;
}

void* GlobalLock(HGLOBAL block) {
    auto& blocks = heap().blocks;
    auto it = blocks.find(block);
    if (it == blocks.end()) return nullptr;
    ++it->second.locks;
    return it->second.bytes.get();
}

BOOL GlobalUnlock(HGLOBAL block) {
    auto& blocks = heap().blocks;
    auto it = blocks.find(block);
    if (it == blocks.end() || it->second.locks == 0) return FALSE;
    --it->second.locks;
    return it->second.locks > 0 ? TRUE : FALSE;  // TRUE while still locked
}

HGLOBAL GlobalFree(HGLOBAL block) {
    GlobalHeap& h = heap();
    auto it = h.blocks.find(block);
    if (it == h.blocks.end()) return block;
    h.by_address.erase(it->second.bytes.get());
    h.blocks.erase(it);
    return 0;
}

DWORD GlobalHandle(const void* address) {
    GlobalHeap& h = heap();
    auto it = h.by_address.find(address);
    if (it == h.by_address.end()) return 0;
    return it->second;
}

}  // namespace platform

namespace platform::kernel {

void fail_next_global_allocs(int count) { heap().fail_next = count < 0 ? 0 : count; }

std::size_t live_global_blocks() { return heap().blocks.size(); }

}  // namespace platform::kernel
