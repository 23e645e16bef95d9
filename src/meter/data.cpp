/*
 * Holds the run-time side of numeric arrays and of DATA items kept as one text block. DIM and
 * ERASE replace or drop the storage that the index operators reach into, so an array needs a DIM
 * before an element is touched. READ cuts the next item out of the reader's block, checks it with
 * holds_number, converts it and leaves the position at the following item; RESTORE sends that
 * position back to the start.
 */
#include "meter/data.h"

#include "control/runtime_error.h"
#include "conversion/number.h"

#include <cassert>
#include <new>

namespace zepra::meter {

namespace {

bool is_digit_of(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0' < base;
    if (base != 16) return false;
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the number rules find a number at the start of the item (after leading spaces):
// a whole number in base 16, 2 or 8 needs a digit of its base after its prefix, a decimal
// number a digit or a point after its optional sign.
bool holds_number(std::string_view item) {
    std::size_t i = item.find_first_not_of(' ');
    if (i == std::string_view::npos) return false;
    const auto digit_at = [&](std::size_t at, int base) {
        return at < item.size() && is_digit_of(item[at], base);
    };
    switch (item[i]) {
    case '$': return digit_at(i + 1, 16);
    case '%': return digit_at(i + 1, 2);
    case '&': {
        const char letter = i + 1 < item.size() ? item[i + 1] : '\0';
        switch (letter) {
        case 'H': case 'h': return digit_at(i + 2, 16);
        case 'X': case 'x': return digit_at(i + 2, 2);
        case 'O': case 'o': case 'Q': case 'q': return digit_at(i + 2, 8);
        // A bare & is hexadecimal too: in "&1F" the digits begin right after it.
        default: return digit_at(i + 1, 16);
        }
    }
    case '+':
    case '-': ++i; break;
    default: break;
    }
    // A sign with nothing behind it fails here, while "-.5" passes on its point.
    return i < item.size() && (is_digit_of(item[i], 10) || item[i] == '.');
}

}  // namespace

std::int16_t& IntArray::operator[](std::size_t index) {
    assert(index < m_count && "element of an array that DIM did not give");
    return m_elements[index];
}

std::int16_t IntArray::operator[](std::size_t index) const {
    assert(index < m_count && "element of an array that DIM did not give");
    return m_elements[index];
}

void DIM(Task& task, IntArray& array, int bound) {
    assert(bound >= 0 && "DIM with a negative bound");
    // The bound is itself an index, so a bound of 9 gives 10 elements, 0 to 9.
    const auto count = static_cast<std::size_t>(bound) + 1;
    // The empty parentheses zero the elements. The old storage is still held at this point and is
    // released by the reset below.
    std::int16_t* fresh = new (std::nothrow) std::int16_t[count]();
    if (fresh == nullptr) raise_error(task, -8);
    array.m_elements.reset(fresh);
    array.m_count = count;
}

void ERASE(IntArray& array) {
    array.m_elements.reset();
    array.m_count = 0;
}

std::int32_t READ(Task& task, DataReader& reader) {
    const std::string_view block = reader.block;
    if (reader.position >= block.size()) raise_error(task, 46);

    const std::size_t start = reader.position;
    std::size_t end = block.find_first_of(",\n", start);
    if (end == std::string_view::npos) end = block.size();
    // Steps over the separator before the item is checked. With "12,34" the position goes 0, 3, 5,
    // and a third READ finds 5 at the block's size and raises error 46.
    reader.position = end < block.size() ? end + 1 : end;

    const std::string_view item = block.substr(start, end - start);
    // An empty item, as between two commas, holds no number and raises error 47.
    if (!holds_number(item)) raise_error(task, 47);
    return conversion::truncate_to_long(task, conversion::VAL(task, item));
}

void RESTORE(DataReader& reader) { reader.position = 0; }

std::string decimal_text(std::int16_t value) { return std::to_string(value); }

// Gives one byte for code 0 as well, since the length is passed explicitly.
std::string char_text(int code) { return std::string(1, static_cast<char>(code)); }

std::string join(std::string_view first, std::string_view second) {
    std::string joined;
    joined.reserve(first.size() + second.size());
    joined.append(first);
    joined.append(second);
    return joined;
}

}  // namespace zepra::meter
