#!/bin/sh
# The functions and data that the widest vector path's object (avx512.cpp.o in LIBRARY) defines
# for the linker: all must be its own (namespaces ::avx512::) or its one table entry.
set -u
lib=$1
command -v nm >/dev/null 2>&1 || { echo "FAIL: nm is missing"; exit 1; }
nm -C --defined-only "$lib" >/tmp/zepra-nm-$$ 2>&1 || { cat /tmp/zepra-nm-$$; rm -f /tmp/zepra-nm-$$; exit 1; }
foreign=$(awk '/^$/ {member = ""} /:$/ {member = $0} member == "avx512.cpp.o:" && NF >= 3' /tmp/zepra-nm-$$ |
    grep -E ' [TtWwVvBDdRru] ' | grep -vE '::avx512::|AVX512_BLOCK_FILTER' | grep -E ' [TWVBDRu] ')
seen=$(awk '/:$/ {member = $0} member == "avx512.cpp.o:" {n++} END {print n + 0}' /tmp/zepra-nm-$$)
rm -f /tmp/zepra-nm-$$
[ "$seen" -gt 1 ] || { echo "FAIL: no avx512.cpp.o in $lib"; exit 1; }
if [ -n "$foreign" ]; then
    echo "FAIL: the AVX-512 path defines symbols outside its namespaces:"
    echo "$foreign"
    exit 1
fi
echo "the AVX-512 path's object defines only its own symbols"
