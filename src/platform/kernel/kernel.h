#pragma once
// KERNEL services of the platform stand-in: task start-up, processor flags, handle count,
// global memory blocks and the clock.

#include "platform/types.h"

#include <cstddef>

namespace platform {

// Task start-up. InitTask registers the task and returns its instance handle (never 0).
HINSTANCE InitTask();
BOOL WaitEvent(HTASK task);
BOOL InitApp(HINSTANCE instance);

// Processor and mode flags.
constexpr DWORD WF_PMODE = 0x0001;
constexpr DWORD WF_CPU286 = 0x0002;
constexpr DWORD WF_CPU386 = 0x0004;
constexpr DWORD WF_CPU486 = 0x0008;
constexpr DWORD WF_STANDARD = 0x0010;
constexpr DWORD WF_ENHANCED = 0x0020;
constexpr DWORD WF_80x87 = 0x0400;
DWORD GetWinFlags();

// Asks for this many file handles; returns the number granted.
int SetHandleCount(int count);

// Global memory. Blocks are fixed in memory; the handle stays valid until GlobalFree.
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);  // 0 when there is no memory
void* GlobalLock(HGLOBAL block);               // nullptr for a bad handle
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);        // 0 on success, the handle on failure
DWORD GlobalHandle(const void* address);  // low word: the block's handle; 0 if unknown

// Milliseconds: real time on the live screen, a virtual clock under a replay.
DWORD GetCurrentTime();

}  // namespace platform

namespace platform::kernel {

// Settings of the machine the platform pretends to be; set by the screen devices and tests.
void set_cpu286(bool on);             // GetWinFlags then reports an 80286
void use_virtual_clock(DWORD start);  // from now on GetCurrentTime is virtual, starting here
void use_real_clock();
void advance_clock(DWORD ms);  // moves the virtual clock on
bool clock_is_virtual();

// Test seam: makes the next `count` GlobalAlloc calls fail.
void fail_next_global_allocs(int count);
std::size_t live_global_blocks();

}  // namespace platform::kernel
