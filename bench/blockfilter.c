/* The reference that bench/compare holds zepra-strip against: the filter's rules from standard
 * input to standard output, as lean as they go. Reads and writes 64 KiB at a time (CHUNK). With
 * AVX-512 (VBMI2) each 64-byte block is three mask compares; where no rule fires inside the
 * block its kept bytes go out with one compress, else the block goes rule by rule from mask to
 * mask. Without it, byte by byte.
 *     blockfilter [--cr] [MARGIN] < INPUT > OUTPUT
 * Only the plain case: no Ctrl-Z rule at the end of the input, count 0 at the start. */
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#if defined(__AVX512VBMI2__) && defined(__AVX512BW__) && defined(__BMI2__)
#include <immintrin.h>
#define VECTOR 1
#endif

#ifndef CHUNK
#define CHUNK (64 * 1024) /* bytes a read; bench/compare-replay builds it with 2048 */
#endif
enum { LAST = 79, SP = 32, BIG = 127 };
static int car = 10;
static long margin = 60;
static long count = 0;

/* The four rules for one byte; returns the bytes written. */
static int rules(int b, unsigned char* d) {
    int n = 0;
    if (b == car) {
        d[n++] = (unsigned char)car;
        count = 0;
    }
    if (margin < count && b == SP) {
        b = 255;
        d[n++] = (unsigned char)car;
        count = 0;
    }
    if (LAST < count) {
        d[n++] = (unsigned char)car;
        count = 0;
    }
    if (b >= SP && b <= BIG) {
        d[n++] = (unsigned char)b;
        count++;
    }
    return n;
}

#ifdef VECTOR
/* The bytes after the k-th kept one (k from 1). */
static uint64_t after_kth(uint64_t kept, long k) {
    if (k <= 0) return ~0ull;
    if (k > __builtin_popcountll(kept)) return 0;
    uint64_t bit = _pdep_u64(1ull << (k - 1), kept);
    return ~((bit << 1) - 1);
}

static unsigned char* block(const unsigned char* p, uint64_t todo, unsigned char* d) {
    const __m512i v = _mm512_maskz_loadu_epi8(todo, p);
    const uint64_t kept_all = _mm512_cmpgt_epi8_mask(v, _mm512_set1_epi8(31));
    const uint64_t ends = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8((char)car));
    const uint64_t spaces = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(SP));
    const long quiet = margin < LAST ? margin : LAST;
    while (todo) {
        uint64_t kept = kept_all & todo, fire = 0;
        if ((ends & todo) || count + __builtin_popcountll(kept) > quiet)
            fire = (ends | (spaces & after_kth(kept, margin - count + 1)) |
                    after_kth(kept, LAST - count + 1)) &
                   todo;
        uint64_t take = fire ? kept & ((fire & -fire) - 1) : kept;
        _mm512_storeu_si512(d, _mm512_maskz_compress_epi8(take, v));
        d += __builtin_popcountll(take);
        count += __builtin_popcountll(take);
        if (!fire) break;
        int at = __builtin_ctzll(fire);
        d += rules(p[at], d);
        todo &= at == 63 ? 0 : ~0ull << (at + 1);
    }
    return d;
}
#endif

static unsigned char* filter(const unsigned char* p, size_t n, unsigned char* d) {
    size_t i = 0;
#ifdef VECTOR
    for (; i + 64 <= n; i += 64) d = block(p + i, ~0ull, d);
    if (i < n) d = block(p + i, (1ull << (n - i)) - 1, d);
    i = n;
#endif
    for (; i < n; i++) d += rules(p[i], d);
    return d;
}

static int put(const unsigned char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(1, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return -1;
        p += w;
        n -= (size_t)w;
    }
    return 0;
}

int main(int argc, char** argv) {
    for (int a = 1; a < argc; a++) {
        if (strcmp(argv[a], "--cr") == 0)
            car = 13;
        else
            margin = strtol(argv[a], NULL, 10);
    }
    static unsigned char in[CHUNK], out[3 * CHUNK + 64];
    for (;;) {
        ssize_t n = read(0, in, CHUNK);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 1;
        if (n == 0) return 0;
        unsigned char* end = filter(in, (size_t)n, out);
        if (put(out, (size_t)(end - out)) != 0) return 1;
    }
}
