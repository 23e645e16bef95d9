/*
 * Keeps arrays of integers and reads numbers out of a block of DATA text. DIM and ERASE replace an
 * array's storage and its count together, so the asserts on element access test against the true
 * size. READ and RESTORE share the reader's position: READ cuts out one item and moves on, RESTORE
 * goes back to zero. The code after each raise_error relies on that call not returning.
 */
#include "frame/data/data.h"

#include "frame/number/number.h"
#include "frame/task/runtime_error.h"

#include <cassert>
#include <new>
#include <optional>

namespace zepra {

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
    const auto count = static_cast<std::size_t>(bound) + 1;
    // Allocated before the old storage is released, so error -8 leaves the array as it was.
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
    // For the block "5,12" the first READ leaves the position at 2 and the second at 4, the
    // block's size, where a third raises error 46.
    reader.position = end < block.size() ? end + 1 : end;

    const std::string_view item = block.substr(start, end - start);
    const std::optional<long double> value = number_value(task, item);
    if (!value) raise_error(task, 47);
    return truncate_to_long(task, *value);
}

void RESTORE(DataReader& reader) { reader.position = 0; }

std::string decimal_text(std::int16_t value) { return std::to_string(value); }

std::string char_text(int code) { return std::string(1, static_cast<char>(code)); }

std::string join(std::string_view first, std::string_view second) {
    std::string joined;
    joined.reserve(first.size() + second.size());
    joined.append(first);
    joined.append(second);
    return joined;
}

}  // namespace zepra
