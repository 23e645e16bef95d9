#pragma once
// The command line of zepra-strip.

#include <string>
#include <vector>

namespace zepra::strip {

struct Options {
    std::string margin = "60";
    int line_end = 10;
    bool in_place = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;  // INPUT OUTPUT, or the files to convert in place
};

struct ParseResult {
    bool ok = false;
    Options options;
    std::string error;  // what is wrong with the command line
};

ParseResult parse_options(const std::vector<std::string>& args);

extern const char* const USAGE;

}  // namespace zepra::strip
