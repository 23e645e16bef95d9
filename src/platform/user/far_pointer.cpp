// Tokens that stand for pointers in a 32-bit lParam. A ring of slots, each remembering the
// serial number it was filled under, so that a stale token is recognised rather than
// resolved to whatever pointer took its slot later.

#include "platform/user/user.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

constexpr std::uint32_t SLOTS = 4096;
constexpr std::uint32_t TAG = 0x7F000000u;
constexpr std::uint32_t SERIAL_MASK = 0x00FFFFFFu;

struct Slot {
    std::uint32_t serial = 0;
    const void* pointer = nullptr;
};

std::array<Slot, SLOTS> g_slots;
std::uint32_t g_next_serial = 1;

}  // namespace

LPARAM lparam_from_pointer(const void* pointer) {
    if (pointer == nullptr) return 0;
    const std::uint32_t serial = g_next_serial;
    g_next_serial = (g_next_serial + 1) & SERIAL_MASK;
    if (g_next_serial == 0) g_next_serial = 1;
    g_slots[serial % SLOTS] = Slot{serial, pointer};
    return static_cast<LPARAM>(TAG | serial);
}

void* pointer_from_lparam(LPARAM lparam) {
    const auto bits = static_cast<std::uint32_t>(lparam);
    if ((bits & ~SERIAL_MASK) != TAG) return nullptr;
    const std::uint32_t serial = bits & SERIAL_MASK;
    const Slot& slot = g_slots[serial % SLOTS];
    if (slot.serial != serial || slot.pointer == nullptr) return nullptr;
    return const_cast<void*>(slot.pointer);
}

}  // namespace platform
