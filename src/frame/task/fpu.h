#pragma once
// The least floating-point set-up the system needs. The program's arithmetic raises no
// hardware trap: the exception flags are tested where a result is used, and an invalid
// operation, a division by zero or an overflow is run-time error 3.

#include "frame/task/task.h"

#include <cstdint>

namespace zepra {

// x87 control words: rounding to nearest with 53-bit precision, and the same with 64-bit
// precision rounding toward zero; all exceptions masked (tested by flag instead).
constexpr std::uint16_t X87_NEAREST_53 = 0x023F;
constexpr std::uint16_t X87_CHOP_64 = 0x0F3F;

void fpu_init(Task& task);     // start-up: clear state, round to nearest
void fpu_reset();              // empty the register stack and clear pending exceptions
void fpu_release(Task& task);  // termination

// Raises run-time error 3 if an invalid operation, a division by zero or an overflow
// happened since the flags were last cleared.
void fpu_check(Task& task);

// Sets the x87 control word for the guard's lifetime and restores it after.
class X87ControlGuard {
public:
    explicit X87ControlGuard(std::uint16_t word);
    ~X87ControlGuard();
    X87ControlGuard(const X87ControlGuard&) = delete;
    X87ControlGuard& operator=(const X87ControlGuard&) = delete;

private:
    std::uint16_t m_saved = 0;
};

}  // namespace zepra
