#pragma once
// The value services that the meter draws with: arrays of 16-bit integers (DIM, ERASE), the
// program's DATA lines read as integers from a resettable position (READ, RESTORE), and the
// texts of numbers (decimal text, one-character text, joining).

#include "frame/task/task.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zepra {

// An array of 16-bit signed integers: either no elements, or the elements 0 to the bound
// given to DIM. Reading or writing an element of an array without elements is a programmer
// error (the program never does it), caught by an assert.
class IntArray {
public:
    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    std::int16_t& operator[](std::size_t index);
    std::int16_t operator[](std::size_t index) const;
    std::span<const std::int16_t> view() const { return {m_elements.get(), m_count}; }

private:
    friend void DIM(Task& task, IntArray& array, int bound);
    friend void ERASE(IntArray& array);
    std::unique_ptr<std::int16_t[]> m_elements;
    std::size_t m_count = 0;
};

// Gives the array the elements 0 to bound, all 0, in fresh storage (also when it already has
// elements). No memory: run-time error -8.
void DIM(Task& task, IntArray& array, int bound);
// Takes the array's elements away; an array without elements is left alone.
void ERASE(IntArray& array);

// The next DATA item as a 32-bit integer (its number value truncated toward zero); the read
// position moves past the item's comma or line feed. At the end of the block: run-time error
// 46; an item that holds no number: run-time error 47; a value beyond 32 bits: error 3.
std::int32_t READ(Task& task, DataReader& reader);
// Back to the first item of the first line.
void RESTORE(DataReader& reader);

// Base 10, a minus sign for negative values, no leading space, no plus sign.
std::string decimal_text(std::int16_t value);
// A text of the one character with this code (37 gives "%").
std::string char_text(int code);
std::string join(std::string_view first, std::string_view second);

}  // namespace zepra
