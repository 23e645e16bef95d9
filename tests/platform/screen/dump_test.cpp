// The window dump's text: keys in the documented order, rectangles as [x, y, width, height],
// "check" only for buttons, texts in UTF-8.

#include "platform/screen/dump.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::screen;

// The whole output is compared as a single string, so key order, two-space indentation, commas and
// the final newline are all pinned. Adding or moving a key in format_dump means changing the
// expected text here too.
TEST(WindowDump, FormatsTheTreeInTheDocumentedShape) {
    // The capture handle is never set below, and the expected text shows it as 0 rather than
    // leaving the key out.
    DumpState s;
    s.time = 1230;
    s.beeps = 2;
    s.focus = 261;
    s.active = 260;
    host::WindowInfo top;
    top.handle = 260;
    top.class_name = "dlg";
    // One byte in, two bytes out: 0xE9 is 11101001 in binary, which UTF-8 splits into 0xC3
    // (leading bits 00011) and 0xA9 (last six bits 101001).
    top.text = "caf\xE9";  // the platform's Latin-1
    // The top bit is set, so this must be printed as unsigned: 2457862144. A signed 32-bit
    // conversion would give a negative number.
    top.style = 0x92800000;
    // RECT holds edges, while the dump prints sizes: 585 - 70 = 515 wide and 245 - 5 = 240 high.
    // The client rectangle likewise becomes 513 by 219.
    top.rect = RECT{70, 5, 585, 245};
    top.client = RECT{71, 25, 584, 244};
    top.visible = true;
    host::WindowInfo button;
    button.handle = 261;
    button.class_name = "button";
    // The quotes belong to the text, so each must come out with a backslash before it to keep the
    // string well formed.
    button.text = "\"CR\"";
    button.id = 112;
    button.rect = RECT{1, 2, 4, 6};
    button.client = button.rect;
    button.visible = button.enabled = true;
    button.check = 1;
    // Copied once the button is complete, so the label shares its id, text, rectangles and both
    // flags. Only the fields assigned below differ.
    host::WindowInfo label = button;
    label.handle = 262;
    label.class_name = "static";
    // The copy would otherwise carry the button's 1. With -1 and the class "static", no "check"
    // line is expected.
    label.check = -1;
    // The children are copied in, and the dump lists them in this order. Later changes to button
    // or label would not reach the tree.
    top.children = {button, label};
    s.windows = {top};
    EXPECT_EQ(format_dump(s), "{\n"
                              "  \"time\": 1230,\n"
                              "  \"beeps\": 2,\n"
                              "  \"screen\": [640, 480],\n"
                              "  \"focus\": 261,\n"
                              "  \"active\": 260,\n"
                              "  \"capture\": 0,\n"
                              "  \"windows\": [\n"
                              "    {\n"
                              "      \"handle\": 260,\n"
                              "      \"class\": \"dlg\",\n"
                              "      \"text\": \"caf\xC3\xA9\",\n"
                              "      \"id\": 0,\n"
                              "      \"style\": 2457862144,\n"
                              "      \"rect\": [70, 5, 515, 240],\n"
                              "      \"client\": [71, 25, 513, 219],\n"
                              "      \"visible\": true,\n"
                              "      \"enabled\": false,\n"
                              "      \"children\": [\n"
                              "        {\n"
                              "          \"handle\": 261,\n"
                              "          \"class\": \"button\",\n"
                              "          \"text\": \"\\\"CR\\\"\",\n"
                              "          \"id\": 112,\n"
                              "          \"style\": 0,\n"
                              "          \"rect\": [1, 2, 3, 4],\n"
                              "          \"client\": [1, 2, 3, 4],\n"
                              "          \"visible\": true,\n"
                              "          \"enabled\": true,\n"
                              "          \"check\": 1,\n"
                              "          \"children\": []\n"
                              "        },\n"
                              "        {\n"
                              "          \"handle\": 262,\n"
                              "          \"class\": \"static\",\n"
                              "          \"text\": \"\\\"CR\\\"\",\n"
                              "          \"id\": 112,\n"
                              "          \"style\": 0,\n"
                              "          \"rect\": [1, 2, 3, 4],\n"
                              "          \"client\": [1, 2, 3, 4],\n"
                              "          \"visible\": true,\n"
                              "          \"enabled\": true,\n"
                              "          \"children\": []\n"
                              "        }\n"
                              "      ]\n"
                              "    }\n"
                              "  ]\n"
                              "}\n");
}

TEST(WindowDump, EmptyDesktop) {
    DumpState s;
    std::string text = format_dump(s);
    // With no windows the brackets close on the same line, with no line break between them. The
    // closing brace right after also shows that "windows" is the last key.
    EXPECT_NE(text.find("\"windows\": []\n}"), std::string::npos) << text;
}
