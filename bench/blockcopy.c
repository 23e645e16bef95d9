/* The plain copy that the conversion is measured against: standard input to standard output
 * in reads and writes of one block size (default 2048 bytes), nothing else. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
    size_t size = argc > 1 ? (size_t)strtoul(argv[1], NULL, 10) : 2048;
    if (size == 0) size = 2048;
    char* buf = malloc(size);
    if (!buf) return 1;
    for (;;) {
        ssize_t n = read(0, buf, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 1;
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(1, buf + done, (size_t)(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return 1;
            done += w;
        }
    }
    free(buf);
    return 0;
}
