/*
 * Turns the leading number of a text into a value. number_value skips spaces and picks the reader
 * by the first character: prefixed whole numbers go to whole_number, the rest to decimal_number,
 * which gathers the digits as an integer with a power of ten and scales once at the end. VAL puts
 * 0 in place of a missing number, and margin_value truncates VAL's result to 32 bits. Overflow
 * goes to raise_error, which does not return.
 */
#include "frame/number/number.h"

#include "frame/task/fpu.h"
#include "frame/task/runtime_error.h"

#include <cfenv>
#include <cmath>

namespace zepra {

namespace {

constexpr std::uint64_t MANTISSA_LIMIT = std::uint64_t{1} << 60;
constexpr int EXPONENT_LIMIT = 1000;

int digit_value(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    // 99 lies above the largest base, 16, so the callers' single test against the base also
    // rejects characters that are no digit at all.
    return 99;
}

bool is_decimal_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Whole numbers in base 2, 8 or 16, formed in 32 bits and read as signed. Reading stops at
// the first byte that is no digit of the base, or right after the digit that brings the value
// to its limit, so that the value never leaves 32 bits. No digit of the base: no number.
std::optional<long double> whole_number(std::string_view text, std::size_t at, int bits) {
    std::uint32_t value = 0;
    const int base = 1 << bits;
    if (at >= text.size() || digit_value(text[at]) >= base) return std::nullopt;
    // The limit is the smallest value whose next shift would lose a bit. In base 16, "$FFFFFFFF"
    // passes 2^28 only at its eighth digit and then reads as -1.
    const std::uint32_t limit = bits == 4 ? (1u << 28) : bits == 3 ? (1u << 29) : (1u << 31);
    while (at < text.size()) {
        int d = digit_value(text[at]);
        if (d >= base) break;
        value = (value << bits) + static_cast<std::uint32_t>(d);
        ++at;
        if (value >= limit) break;
    }
    return static_cast<long double>(static_cast<std::int32_t>(value));
}

// 10 raised to `steps`, each multiplication cut to the 64-bit significand.
long double power_of_ten(long long steps) {
    X87ControlGuard chop(X87_CHOP_64);
    // volatile makes each product be formed and stored at run time, while the guard's control word
    // is in force.
    volatile long double p = 1.0L;
    for (long long k = 0; k < steps && std::isfinite(p); ++k) p = p * 10.0L;
    return p;
}

// The caller must pass a position inside the text, since the first character is read unchecked.
std::optional<long double> decimal_number(Task& task, std::string_view text, std::size_t at) {
    const std::size_t n = text.size();
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    if (at >= n || !(is_decimal_digit(text[at]) || text[at] == '.')) return std::nullopt;

    std::uint64_t mantissa = 0;
    long long scale = 0;
    for (; at < n && is_decimal_digit(text[at]); ++at) {
        // Below 2^60 another digit still fits in 64 bits. Later whole digits are dropped but
        // counted in scale; later fraction digits are dropped without a trace.
        if (mantissa < MANTISSA_LIMIT) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[at] - '0');
        } else {
            ++scale;
        }
    }
    if (at < n && text[at] == '.') {
        for (++at; at < n && is_decimal_digit(text[at]); ++at) {
            if (mantissa < MANTISSA_LIMIT) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[at] - '0');
                --scale;
            }
        }
    }
    if (at < n && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
        std::size_t e = at + 1;
        bool exp_negative = false;
        if (e < n && (text[e] == '+' || text[e] == '-')) {
            exp_negative = text[e] == '-';
            ++e;
        }
        // Without a digit after the letter and sign the exponent is ignored, so "5E+" is 5.
        if (e < n && is_decimal_digit(text[e])) {
            int exponent = 0;
            for (; e < n && is_decimal_digit(text[e]); ++e) {
                exponent = exponent * 10 + (text[e] - '0');
                if (exponent > EXPONENT_LIMIT) return std::nullopt;  // the whole text is none
            }
            scale += exp_negative ? -exponent : exponent;
        }
    }
    // Zero needs no scaling, and the sign is dropped. A lone "." also ends here.
    if (mantissa == 0) return 0.0L;

    // Flags left by earlier arithmetic would otherwise be reported as an overflow of this number.
    std::feclearexcept(FE_ALL_EXCEPT);
    long double value;
    if (scale >= 0) {
        X87ControlGuard chop(X87_CHOP_64);
        volatile long double v = static_cast<long double>(mantissa);
        for (long long k = 0; k < scale && std::isfinite(v); ++k) v = v * 10.0L;
        value = v;
    } else {
        // "12.5" arrives as mantissa 125 and scale -1, and gives 125 / 10.
        long double power = power_of_ten(-scale);
        // Forming the power may overflow: the processor's flag tells, where it has one (not
        // in WebAssembly), and the infinite power tells everywhere.
        if (!std::isfinite(power)) raise_error(task, 3);
        fpu_check(task);
        X87ControlGuard nearest(X87_NEAREST_53);
        volatile long double q = static_cast<long double>(mantissa) / power;
        value = static_cast<double>(q);
    }
    fpu_check(task);
    return negative ? -value : value;
}

}  // namespace

std::optional<long double> number_value(Task& task, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) return std::nullopt;
    auto next_is = [&](std::string_view letters) {
        return at + 1 < text.size() && letters.find(text[at + 1]) != std::string_view::npos;
    };
    switch (text[at]) {
    case '$':
        return whole_number(text, at + 1, 4);
    case '%':
        return whole_number(text, at + 1, 1);
    case '&':
        if (next_is("Hh")) return whole_number(text, at + 2, 4);
        if (next_is("Xx")) return whole_number(text, at + 2, 1);
        if (next_is("OoQq")) return whole_number(text, at + 2, 3);
        // With no base letter, & means base 16: "&1F" is 31.
        return whole_number(text, at + 1, 4);
    default:
        return decimal_number(task, text, at);
    }
}

long double VAL(Task& task, std::string_view text) {
    return number_value(task, text).value_or(0.0L);
}

std::int32_t truncate_to_long(Task& task, long double value) {
    long double t = std::trunc(value);
    // The negated test also refuses NaN, which fails both comparisons. Truncation comes first, so
    // 2147483647.9 is still accepted.
    if (!(t >= -2147483648.0L && t <= 2147483647.0L)) raise_error(task, 3);
    return static_cast<std::int32_t>(t);
}

std::int32_t margin_value(Task& task, std::string_view text) {
    return truncate_to_long(task, VAL(task, text));
}

}  // namespace zepra
