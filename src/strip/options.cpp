/*
 * Turns the command line into a ParseResult: one pass over the arguments fills the options, then
 * come the checks that need all of them together. Flags go through take_flag, which hands the two
 * special modes to set_mode, and margin texts go through set_margin. A failure returns at once
 * with its reason in r.error; ok is set only on success, so a caller tests it before using the
 * options. Unless help or version was asked for, a successful result has a file list that fits its
 * mode: two names for convert, at least one for the others.
 */
#include "strip/options.h"

namespace zepra::strip {

// Nothing here is generated from the parser, so an option added below has to be described by hand.
// The statuses above 200 are negative error numbers cut to 8 bits: 256 - 24 = 232.
const char* const USAGE =
    "Usage: zepra-strip [OPTION]... [INPUT [OUTPUT]]\n"
    "       zepra-strip [OPTION]... -i|--in-place FILE...\n"
    "       zepra-strip [OPTION]... -c|--check [FILE]...\n"
    "       zepra-strip --help | --version\n"
    "\n"
    "Copies INPUT to OUTPUT keeping only the printable bytes 32 to 127 (DEL included), turns\n"
    "a space past the margin into a line end and forces a line end before any byte that\n"
    "arrives when 80 characters stand on the line.\n"
    "It keeps line ends of the chosen kind; the other kind is dropped: with --lf a CR is\n"
    "dropped, with --cr an LF is, so a file whose lines end only in the other kind comes out\n"
    "as one line (a warning says so).\n"
    "Without INPUT, or with INPUT '-', standard input is read; without OUTPUT, or with\n"
    "OUTPUT '-', standard output is written. OUTPUT is replaced only once the conversion\n"
    "has succeeded.\n"
    "\n"
    "  -m, --margin TEXT  the margin, read as the dialog's margin field reads it: a decimal\n"
    "                     number (60, 1.5E1) or one in base 16 ($3C, &H3C), 2 (%111100,\n"
    "                     &X111100) or 8 (&O74, &Q74); default 60\n"
    "      --cr           keep carriage returns (13) as line ends, drop line feeds\n"
    "      --lf           keep line feeds (10) as line ends, drop carriage returns; the default\n"
    "  -i, --in-place     convert each FILE into itself, keeping its permission bits; a FILE\n"
    "                     whose lines would be joined is left as it is unless --force\n"
    "  -c, --check        write nothing; report for each FILE the line ends of each kind,\n"
    "                     the bytes that would be dropped and the lines that would be broken\n"
    "  -k, --keep-date    give the written file the modification time of its input\n"
    "      --force        convert in place also a file whose lines would be joined\n"
    "      --sync         flush the written file and its folder to the disk before success\n"
    "                     is reported (slower)\n"
    "  -q, --quiet        show no progress\n"
    "      --progress     show progress on standard error also where it is no terminal\n"
    "      --             what follows is a file name, also when it starts with '-'\n"
    "\n"
    "Progress shows, for a conversion that takes longer than a second, when standard error\n"
    "is a terminal and standard output is not that terminal.\n"
    "\n"
    "Exit status: 0 done (--check: nothing would change); 1 input not found or refused\n"
    "(--check: something would change); 2 bad usage; otherwise the run-time error number's\n"
    "low 8 bits (232 for error -024, 228 for -028, 243 for -013, 3 for a margin out of\n"
    "range). A closed pipe on standard output ends the run quietly, by SIGPIPE.\n";

namespace {

// As in the dialog's margin field: an empty text keeps the margin text there was before.
void set_margin(Options& o, const std::string& text) {
    // The text is stored unparsed, so a malformed number is not noticed here. The last non-empty
    // text wins: "-m 70 -m 50" gives 50.
    if (!text.empty()) o.margin = text;
}

bool set_mode(ParseResult& r, Mode mode) {
    // Mode::convert counts as "none chosen yet". Repeating a mode is accepted, as in "-i -i",
    // while "-i -c" fails in either order.
    if (r.options.mode != Mode::convert && r.options.mode != mode) {
        r.error = "--in-place and --check exclude each other";
        return false;
    }
    r.options.mode = mode;
    return true;
}

// One option without its value; false (with r.error) when it is not one.
bool take_flag(ParseResult& r, const std::string& name, bool& saw_cr, bool& saw_lf) {
    Options& o = r.options;
    if (name == "--cr") {
        saw_cr = true;
        o.line_end = 13;
    } else if (name == "--lf") {
        saw_lf = true;
        o.line_end = 10;
    } else if (name == "--in-place" || name == "-i") {
        return set_mode(r, Mode::in_place);
    } else if (name == "--check" || name == "-c") {
        return set_mode(r, Mode::check);
    } else if (name == "--keep-date" || name == "-k") {
        o.keep_date = true;
    } else if (name == "--force") {
        o.force = true;
    } else if (name == "--sync") {
        o.sync = true;
    } else if (name == "--quiet" || name == "-q") {
        // --quiet and --progress write the same field, so the later one on the command line wins.
        o.progress = Progress::off;
    } else if (name == "--progress") {
        o.progress = Progress::forced;
    } else if (name == "--help" || name == "-h") {
        o.help = true;
    } else if (name == "--version") {
        o.version = true;
    } else {
        r.error = "unknown option '" + name + "'";
        return false;
    }
    return true;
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
        // The order of these tests matters: a.empty() guards a[0], and because "-" is taken here
        // as a file name, every argument that gets past has a second character for a[1] below.
        if (options_done || a == "-" || a.empty() || a[0] != '-') {
            o.files.push_back(a);
        } else if (a == "--") {
            // The marker itself is not stored; a second "--" is then a file name.
            options_done = true;
        } else if (a == "--margin" || a == "-m") {
            if (i + 1 >= args.size()) {
                r.error = "option '" + a + "' needs a TEXT";
                return r;
            }
            // The next argument is taken whatever it looks like: "-m --cr" makes "--cr" the margin
            // text. Advancing i keeps it from being read again as an option or file.
            set_margin(o, args[++i]);
        } else if (a.rfind("--margin=", 0) == 0) {
            // 9 is the length of "--margin=". With nothing after the sign the text is empty and
            // the earlier margin stays.
            set_margin(o, a.substr(9));
        } else if (a[1] == '-') {
            if (!take_flag(r, a, saw_cr, saw_lf)) return r;
        } else {
            // Short options together, as in -qi; an -m takes the rest, or the next argument.
            for (std::size_t k = 1; k < a.size(); ++k) {
                // Handled here and not in take_flag because it needs a value: "-qm70" sets quiet,
                // then margin "70"; "-qm 70" does the same with the next argument.
                if (a[k] == 'm') {
                    if (k + 1 < a.size()) {
                        set_margin(o, a.substr(k + 1));
                    } else if (i + 1 < args.size()) {
                        set_margin(o, args[++i]);
                    } else {
                        r.error = "option '-m' needs a TEXT";
                        return r;
                    }
                    // The rest of the group was the margin text, so its letters must not be read
                    // as flags.
                    break;
                }
                // Each letter gets its dash back to match the short names: "-qi" is tried as "-q",
                // then "-i".
                if (!take_flag(r, std::string("-") + a[k], saw_cr, saw_lf)) return r;
            }
        }
    }
    // Comes before the checks below, so "--help --cr --lf" succeeds. An unknown option still
    // fails, since the loop has already returned.
    if (o.help || o.version) {
        r.ok = true;
        return r;
    }
    // line_end holds just the last choice, so the conflict shows only in these two marks.
    // Repeating one kind is accepted.
    if (saw_cr && saw_lf) {
        r.error = "--cr and --lf exclude each other";
        return r;
    }
    switch (o.mode) {
    case Mode::in_place:
        if (o.files.empty()) {
            r.error = "--in-place needs at least one FILE";
            return r;
        }
        for (const std::string& f : o.files) {
            // This also refuses a "-" given after "--", since the list no longer tells how a name
            // was written.
            if (f == "-") {
                r.error = "--in-place cannot convert standard input";
                return r;
            }
        }
        break;
    case Mode::check:
        if (o.files.empty()) o.files.push_back("-");
        break;
    case Mode::convert:
        // Missing names are filled with "-", the standard streams: one file "a" becomes "a", "-",
        // and none becomes "-", "-".
        if (o.files.size() > 2) {
            r.error = "too many arguments (--in-place converts several files)";
            return r;
        }
        while (o.files.size() < 2) o.files.push_back("-");
        break;
    }
    r.ok = true;
    return r;
}

}  // namespace zepra::strip
