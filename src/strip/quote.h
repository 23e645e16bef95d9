#pragma once
// File names in zepra-strip's messages, so that every message stays one line.

#include <string>

namespace zepra::strip {

// The name as it is, or quoted as the shell reads it back where it holds a control character
// (a newline, say), a byte that is no part of UTF-8, or starts or ends with a space: 'a b ',
// 'one'$'\n''two', 'caf'$'\351'. With `always` it is quoted in any case.
std::string quote_name(const std::string& name, bool always = false);

}  // namespace zepra::strip
