// Choosing the block filter's path when the program starts.

#include "program/vector_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zepra::conversion {

// Defined by paths/*.cpp, each compiled for its own instructions.
extern const BlockFilter PORTABLE_BLOCK_FILTER;
// Null where the build could not compile the path, as in sse2.cpp when it is built for AVX-512, so
// a filter has to be tested before it is called.
extern const BlockFilter SSE2_BLOCK_FILTER;
extern const BlockFilter AVX512_BLOCK_FILTER;

namespace {

bool always() { return true; }

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
bool has_sse2() { return __builtin_cpu_supports("sse2"); }
// What paths/avx512.cpp is compiled for; the compiler's check includes the system's saving of
// the AVX-512 registers.
bool has_avx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
#else
// Elsewhere a path is built only where the target has its instructions.
bool has_sse2() { return true; }
bool has_avx512() { return true; }
#endif

}  // namespace

std::span<const VectorPath> vector_paths() {
    // The order is the ranking: choose_vector_path keeps the last entry that qualifies, so a new
    // path belongs after those it should be preferred to.
    static const VectorPath paths[] = {
        {"portable", PORTABLE_BLOCK_FILTER, &always},
        {"sse2", SSE2_BLOCK_FILTER, &has_sse2},
        {"avx512", AVX512_BLOCK_FILTER, &has_avx512},
    };
    return paths;
}

const VectorPath& choose_vector_path(std::span<const VectorPath> paths, const char* forced,
                                     std::string* warning) {
    // The first entry is taken untested, so the list must not be empty and must begin with a path
    // that is built and runs on any processor.
    const VectorPath* best = &paths.front();
    for (const VectorPath& p : paths)
        if (p.filter != nullptr && p.runs_here()) best = &p;
    warning->clear();
    // An empty variable counts as unset and gives no warning.
    if (forced == nullptr || *forced == '\0') return *best;
    std::string names;
    for (const VectorPath& p : paths) {
        // A path that was not built is passed over before its name is compared, so forcing it
        // gives the same warning as a misspelt name.
        if (p.filter == nullptr) continue;
        if (std::strcmp(p.name, forced) == 0) {
            if (p.runs_here()) return p;
            *warning = std::string("ZEPRA_VECTOR_PATH=") + forced +
                       ": this processor lacks its instructions; using " + best->name;
            return *best;
        }
        names += names.empty() ? "" : ", ";
        names += p.name;
    }
    *warning = std::string("ZEPRA_VECTOR_PATH=") + forced + ": not a path of this build (" + names +
               "); using " + best->name;
    return *best;
}

const VectorPath& vector_path() {
    // The static reference is bound once, even if threads arrive together, so the warning appears
    // at most once. It refers into the static table of vector_paths and so stays valid.
    static const VectorPath& chosen = []() -> const VectorPath& {
        std::string warning;
        const VectorPath& p =
            choose_vector_path(vector_paths(), std::getenv("ZEPRA_VECTOR_PATH"), &warning);
        if (!warning.empty()) std::fprintf(stderr, "zepra: %s\n", warning.c_str());
        return p;
    }();
    return chosen;
}

}  // namespace zepra::conversion
