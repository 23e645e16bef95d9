// The margin's number rules on arbitrary text. Whatever the text, reading stays inside it (the
// text is handed over in a heap block of exactly its size, so a read past it is an ASan
// report), and the margin is either a 32-bit value or run-time error 3 with its box shown.
// Texts whose number is a plain whole number (decimal digits without point or exponent, or one
// of the base 16, 2 and 8 forms) are also checked against a value computed here from scratch.

#include "frame/number/number.h"
#include "frame/task/fpu.h"
#include "frame/task/task.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct CountingBox : zepra::ErrorBox {
    int shown = 0;
    std::string last;
    void show(const std::string& text) override {
        ++shown;
        last = text;
    }
};

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "number rules: %s for text of %zu bytes: \"%.*s\"\n", what, text.size(),
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

int digit_of(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// The value of a whole number in base 2^bits: significant digits (leading zeros don't count)
// up to the limit of 8 base-16, 32 base-2 or 10 base-8 digits, stopping earlier once the value
// reaches 2^28, 2^31 or 2^29.
std::int32_t whole_model(std::string_view digits, int bits) {
    std::uint64_t value = 0;
    const std::uint64_t limit = bits == 4 ? (1ull << 28) : bits == 3 ? (1ull << 29) : (1ull << 31);
    for (char c : digits) {
        int d = digit_of(c);
        if (d >= (1 << bits)) break;
        value = ((value << bits) | static_cast<std::uint64_t>(d)) & 0xFFFFFFFFull;
        if (value >= limit) break;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The expected margin when the text's number is one whose value this model knows exactly;
// nothing when it is a decimal with a point or an exponent (those take the floating-point path).
// A value outside 32 bits is reported as error 3 by the caller.
struct Expected {
    bool error3 = false;
    std::int32_t margin = 0;
};

std::optional<Expected> model(std::string_view t) {
    std::size_t at = 0;
    while (at < t.size() && t[at] == ' ') ++at;
    if (at == t.size()) return Expected{};
    std::string_view rest = t.substr(at);
    auto after = [&](std::size_t k) { return rest.substr(std::min(k, rest.size())); };
    if (rest[0] == '$') return Expected{false, whole_model(after(1), 4)};
    if (rest[0] == '%') return Expected{false, whole_model(after(1), 1)};
    if (rest[0] == '&') {
        char c = rest.size() > 1 ? rest[1] : '\0';
        if (c == 'H' || c == 'h') return Expected{false, whole_model(after(2), 4)};
        if (c == 'X' || c == 'x') return Expected{false, whole_model(after(2), 1)};
        if (c == 'O' || c == 'o' || c == 'Q' || c == 'q')
            return Expected{false, whole_model(after(2), 3)};
        return Expected{false, whole_model(after(1), 4)};
    }
    std::size_t i = 0;
    bool negative = false;
    if (rest[0] == '+' || rest[0] == '-') {
        negative = rest[0] == '-';
        i = 1;
    }
    if (i == rest.size() || !((rest[i] >= '0' && rest[i] <= '9') || rest[i] == '.'))
        return Expected{};
    // Whole decimal digits, then something that is neither a point nor an exponent letter.
    std::size_t first = i;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
    if (i < rest.size() && std::strchr(".EeDd", rest[i]) != nullptr) return std::nullopt;
    std::string_view digits = rest.substr(first, i - first);
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    if (digits.size() > 18) return Expected{true, 0};
    long long v = digits.empty() ? 0 : std::stoll(std::string(digits));
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return Expected{true, 0};
    return Expected{false, static_cast<std::int32_t>(v)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly the text's bytes, with nothing behind them that a read past the end could find.
    std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    std::string_view text(bytes.get(), size);

    CountingBox box;
    auto task = std::make_unique<zepra::Task>();
    task->error_box = &box;
    zepra::fpu_init(*task);

    std::optional<Expected> expected = model(text);
    try {
        std::int32_t margin = zepra::margin_value(*task, text);
        if (box.shown != 0) fail("an error box without an error", text);
        if (expected && expected->error3) fail("a margin where error 3 was due", text);
        if (expected && expected->margin != margin) {
            std::fprintf(stderr, "margin %d, expected %d\n", margin, expected->margin);
            fail("a wrong margin", text);
        }
    } catch (const zepra::ProcessExit& exit) {
        if (exit.code != 3 || task->last_error != 3) fail("an error other than 3", text);
        if (box.shown != 1 || box.last != "ZEPRA Runtime Error  003")
            fail("a wrong error box", text);
        if (expected && !expected->error3) fail("error 3 where a margin was due", text);
    }
    zepra::fpu_reset();
    return 0;
}
