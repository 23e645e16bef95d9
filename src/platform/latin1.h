#pragma once
// The platform's texts are Latin-1; the desktop's, and JSON's, are UTF-8 (typed text, window
// captions, the clipboard, window dumps).

#include <optional>
#include <string>

namespace platform {

std::string utf8_from_latin1(const std::string& text);
// The first character of UTF-8 text as Latin-1, or 0 when it has none or Latin-1 lacks it.
int latin1_from_utf8(const char* text);
// The whole text, or nothing when it holds a character that Latin-1 lacks, or a broken
// sequence: a field would get another text than the one copied (and '?' or '*' in a path is a
// wildcard).
std::optional<std::string> latin1_from_utf8_text(const char* text);

}  // namespace platform
