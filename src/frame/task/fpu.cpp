#include "frame/task/fpu.h"

#include "frame/task/runtime_error.h"

#include <cfenv>

namespace zepra {

namespace {

// WebAssembly has no floating-point exception flags (its <cfenv> names none): there an
// overflow shows only in the infinite result, which the number's range check refuses.
#if defined(FE_INVALID) && defined(FE_DIVBYZERO) && defined(FE_OVERFLOW)
constexpr int FATAL_FP = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
#else
constexpr int FATAL_FP = 0;
#endif

std::uint16_t get_x87() {
    std::uint16_t word = 0;
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("fnstcw %0" : "=m"(word));
#endif
    return word;
}

void set_x87(std::uint16_t word) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("fldcw %0" : : "m"(word));
#else
    (void)word;
#endif
}

}  // namespace

X87ControlGuard::X87ControlGuard(std::uint16_t word) : m_saved(get_x87()) { set_x87(word); }
X87ControlGuard::~X87ControlGuard() { set_x87(m_saved); }

void fpu_reset() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
}

void fpu_init(Task& task) {
    fpu_reset();
    task.fpu_ready = true;
}

void fpu_release(Task& task) {
    fpu_reset();
    task.fpu_ready = false;
}

void fpu_check(Task& task) {
    if (FATAL_FP != 0 && std::fetestexcept(FATAL_FP) != 0) {
        std::feclearexcept(FE_ALL_EXCEPT);
        raise_error(task, 3);
    }
}

}  // namespace zepra
