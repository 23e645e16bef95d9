#include "strip/options.h"

namespace zepra::strip {

const char* const USAGE =
    "Usage: zepra-strip [--margin TEXT] [--cr | --lf] INPUT OUTPUT\n"
    "       zepra-strip [--margin TEXT] [--cr | --lf] --in-place FILE...\n"
    "       zepra-strip --help | --version\n"
    "\n"
    "Copies INPUT to OUTPUT keeping only the printable bytes 32 to 127, writes one line-end\n"
    "byte wherever the input holds it, turns a space past the margin into a line end and\n"
    "forces a line end before any byte that arrives when 80 characters stand on the line.\n"
    "\n"
    "  --margin TEXT  the margin, read as the dialog's margin field reads it (default 60)\n"
    "  --cr           line end is carriage return (13)\n"
    "  --lf           line end is line feed (10); the default\n"
    "  --in-place     convert each FILE into itself, keeping its permission bits\n"
    "  -              as INPUT: standard input; as OUTPUT: standard output\n"
    "\n"
    "Exit status: 0 done, 1 input not found or refused, 2 bad usage, otherwise the run-time\n"
    "error number's low 8 bits.\n";

namespace {

// As in the dialog's margin field: an empty text keeps the margin text there was before.
void set_margin(Options& o, const std::string& text) {
    if (!text.empty()) o.margin = text;
}

}  // namespace

ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    bool saw_cr = false;
    bool saw_lf = false;
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options_done || a == "-" || a.empty() || a[0] != '-') {
            o.files.push_back(a);
        } else if (a == "--") {
            options_done = true;
        } else if (a == "--margin") {
            if (i + 1 >= args.size()) {
                r.error = "option '--margin' needs a TEXT";
                return r;
            }
            set_margin(o, args[++i]);
        } else if (a.rfind("--margin=", 0) == 0) {
            set_margin(o, a.substr(9));
        } else if (a == "--cr") {
            saw_cr = true;
            o.line_end = 13;
        } else if (a == "--lf") {
            saw_lf = true;
            o.line_end = 10;
        } else if (a == "--in-place") {
            o.in_place = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            r.error = "unknown option '" + a + "'";
            return r;
        }
    }
    if (o.help || o.version) {
        r.ok = true;
        return r;
    }
    if (saw_cr && saw_lf) {
        r.error = "--cr and --lf exclude each other";
        return r;
    }
    if (o.in_place) {
        if (o.files.empty()) {
            r.error = "--in-place needs at least one FILE";
            return r;
        }
        for (const std::string& f : o.files) {
            if (f == "-") {
                r.error = "--in-place cannot convert standard input";
                return r;
            }
        }
    } else if (o.files.size() != 2) {
        r.error = o.files.size() < 2 ? "INPUT and OUTPUT are needed" : "too many arguments";
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace zepra::strip
