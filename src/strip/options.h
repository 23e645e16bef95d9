#pragma once
// The command line of zepra-strip.

#include <string>
#include <vector>

namespace zepra::strip {

enum class Mode { convert, in_place, check };
enum class Progress { automatic, off, forced };

struct Options {
    std::string margin = "60";
    int line_end = 10;
    // Before the four rules, only when asked: every kind of line end as the chosen one, tabs
    // as spaces to the next multiple of `tabs` (0: tabs are dropped, as the rules have it),
    // and the letters and marks outside ASCII as their nearest ASCII.
    bool any_eol = false;
    int tabs = 0;
    bool ascii = false;
    Mode mode = Mode::convert;
    Progress progress = Progress::automatic;
    bool keep_date = false;
    bool force = false;
    bool sync = false;
    bool help = false;
    bool version = false;
    // Converting: INPUT and OUTPUT ("-" where standard input or output stands in for one that
    // was left out); in place or checking: the files.
    std::vector<std::string> files;
};

struct ParseResult {
    bool ok = false;
    Options options;
    std::string error;  // what is wrong with the command line
};

ParseResult parse_options(const std::vector<std::string>& args);

extern const char* const USAGE;

}  // namespace zepra::strip
