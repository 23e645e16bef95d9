#pragma once
// The filter of a conversion, as the conversion driver (driver.h) sees it: a function from a
// stretch of input bytes to a stretch of output bytes, with whatever state it carries from one
// stretch to the next (a column count, a byte held back). It knows nothing of channels, files
// or buffers; the driver hands it spans and puts what it made where it belongs.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zepra {

// What one call of a filter did: the first `taken` input bytes became the first `made` bytes
// of the output span.
struct Filtered {
    std::size_t taken = 0;
    std::size_t made = 0;
};

class ByteFilter {
public:
    // Turns input bytes from the front of `in` into bytes at the front of `out`, never writing
    // beyond `out`'s end, and says how many of each. It stops early only where the output of
    // the next bytes might not fit: with room for growth() bytes per input byte it takes all
    // of `in`. Called with an empty `in` at the end of the input, it puts out what it still
    // holds (a filter that holds nothing makes nothing).
    virtual Filtered filter(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) = 0;

    // The most output bytes that one input byte can give, state included; at least 1.
    virtual std::size_t growth() const = 0;

protected:
    ~ByteFilter() = default;
};

}  // namespace zepra
