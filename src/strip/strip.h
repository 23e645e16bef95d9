#pragma once
// zepra-strip's main: batch conversion with the program's exact rules (design.md section 5).

namespace zepra::strip {

int run(int argc, char** argv);

}  // namespace zepra::strip
