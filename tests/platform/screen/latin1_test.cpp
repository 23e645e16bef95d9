// Texts between the desktop's UTF-8 and the platform's Latin-1.

#include "platform/latin1.h"

#include <gtest/gtest.h>

namespace {

// Texts cross between the desktop's UTF-8 and the platform's Latin-1 whole, or not at all.
TEST(Latin1, TextsConvertBetweenUtf8AndLatin1Whole) {
    using platform::latin1_from_utf8_text;
    using platform::utf8_from_latin1;
    EXPECT_EQ(latin1_from_utf8_text("/tmp/in.txt"), std::optional<std::string>("/tmp/in.txt"));
    EXPECT_EQ(latin1_from_utf8_text("caf\xc3\xa9 \xc3\xbf"),
              std::optional<std::string>("caf\xe9 \xff"));
    EXPECT_EQ(latin1_from_utf8_text(""), std::optional<std::string>(""));
    for (const char* outside :
         {"na\xc3\xafve\xe2\x82\xac", "x\xf0\x9f\x98\x80", "\xc3", "\x80x", "\xc3("}) {
        EXPECT_EQ(latin1_from_utf8_text(outside), std::nullopt) << outside;
    }
    EXPECT_EQ(utf8_from_latin1("caf\xe9 \xff"), "caf\xc3\xa9 \xc3\xbf");
    EXPECT_EQ(utf8_from_latin1("ZEPRA 1.00S"), "ZEPRA 1.00S");
}

}  // namespace
