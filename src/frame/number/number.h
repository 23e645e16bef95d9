#pragma once
// The number value of a text, and the margin that START takes from it.

#include "frame/task/task.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zepra {

// The value of the text's leading number: decimal (sign, point, exponent E or D), or a whole
// number in base 16 ($, &H, &), 2 (%, &X) or 8 (&O, &Q). A text with no number gives 0.
// An overflow while the value is formed is run-time error 3.
long double VAL(Task& task, std::string_view text);

// The same value, or nothing when the text holds no number (VAL then gives 0): no digit (or
// point) where the number must start, or an exponent past 1000.
std::optional<long double> number_value(Task& task, std::string_view text);

// The value truncated toward zero to 32 bits; outside the 32-bit signed range it is a
// floating-point invalid operation, run-time error 3.
std::int32_t truncate_to_long(Task& task, long double value);

// The margin L_C1 that a margin text gives.
std::int32_t margin_value(Task& task, std::string_view text);

}  // namespace zepra
