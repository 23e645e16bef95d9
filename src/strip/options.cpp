/*
 * Turns the command line into an Options value or an error text. The arguments are walked once,
 * left to right, and the helpers write into the same ParseResult; one that returns false has set
 * r.error, and parsing stops there. What depends on the whole line, such as how many files the
 * mode allows, is checked after the walk. r.ok is set only at the two successful returns. No file
 * is opened here: names are passed on as given.
 */
#include "strip/options.h"

namespace zepra::strip {

// The tab limits and default are repeated here in words and must be kept in step with set_tabs and
// DEFAULT_TABS. The examples outside ASCII are spelled as UTF-8 bytes; a hex escape swallows every
// hex digit after it, so it must be followed by another kind of character or by a new literal.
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
    "                     (of --cr and --lf the last one given counts)\n"
    "\n"
    "Beyond the program's rules, and before them, only when asked:\n"
    "  -a, --any-eol      take CR LF, a lone CR and a lone LF each as one line end, written\n"
    "                     as the chosen byte:  zepra-strip -a old-mac.txt\n"
    "  -t, --tabs[=N]     turn a tab into spaces up to the next multiple of N (1 to 80,\n"
    "                     default 8) in the output's column, as expand does; with -t, N is\n"
    "                     needed:  zepra-strip -t 4 table.txt\n"
    "  -A, --ascii        read UTF-8 (a byte that is no UTF-8 as Latin-1) and write each\n"
    "                     letter or mark outside ASCII in its ASCII form: e for \xC3\xA9, ss for\n"
    "                     \xC3\x9F, \" for \xE2\x80\x9C, - for \xE2\x80\x93, Moskva for "
    "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0; what has none is dropped\n"
    "                     as before:  zepra-strip -A notes.txt\n"
    "\n"
    "  -i, --in-place     convert each FILE into itself, keeping its permission bits; a FILE\n"
    "                     that the conversion would not change is left alone, one whose\n"
    "                     lines would be joined is left as it is unless --force\n"
    "  -c, --check        write nothing; report for each FILE the line ends of each kind,\n"
    "                     the bytes that would be dropped, the lines that would be broken\n"
    "                     and what -a, -t and -A would change\n"
    "  -k, --keep-date    give the written file the modification time of its input\n"
    "      --force        convert in place also a file whose lines would be joined\n"
    "      --sync         flush the written file and its folder to the disk before success\n"
    "                     is reported (slower)\n"
    "  -q, --quiet        show no progress\n"
    "      --progress     show progress on standard error also where it is no terminal\n"
    "      --             what follows is a file name, also when it starts with '-'\n"
    "\n"
    "Progress shows, for a conversion that takes longer than a second, when standard error\n"
    "is a terminal and standard output is not that terminal; there, --in-place ends with a\n"
    "line that counts the files converted and those left alone.\n"
    "\n"
    "Exit status: 0 done (--check: nothing would change); 1 input not found or refused\n"
    "(--check: something would change); 2 bad usage; otherwise the run-time error number's\n"
    "low 8 bits (232 for error -024, 228 for -028, 243 for -013, 3 for a margin out of\n"
    "range). A closed pipe on standard output ends the run quietly, by SIGPIPE.\n";

namespace {

constexpr int DEFAULT_TABS = 8;

// Mode::convert stands for "none chosen yet", so the same mode may be given twice, but -i after
// -c, or the reverse, is refused. No option leads back to convert.
bool set_mode(ParseResult& r, Mode mode) {
    if (r.options.mode != Mode::convert && r.options.mode != mode) {
        r.error = "--in-place and --check exclude each other";
        return false;
    }
    r.options.mode = mode;
    return true;
}

// The tab stops' distance: a whole number from 1 to 80, written in decimal.
bool set_tabs(ParseResult& r, const std::string& name, const std::string& text) {
    int n = 0;
    bool ok = !text.empty() && text.size() <= 2;
    for (char ch : text) {
        ok = ok && ch >= '0' && ch <= '9';
        n = n * 10 + (ch - '0');
    }
    // A leading zero passes, so 08 means 8, while 0, 81, +4 and an empty text are refused. The
    // name is passed in so that the message quotes the option as the user wrote it.
    if (!ok || n < 1 || n > 80) {
        r.error = "option '" + name + "' takes a number from 1 to 80, not '" + text + "'";
        return false;
    }
    r.options.tabs = n;
    return true;
}

// One option without its value; false (with r.error) when it is not one.
bool take_flag(ParseResult& r, const std::string& name) {
    // Serves both spellings: long options arrive whole, and letters from a cluster arrive one at a
    // time with a dash put before them. Options that carry a value are taken out by the caller
    // first.
    Options& o = r.options;
    if (name == "--cr") {
        o.line_end = 13;  // the last of --cr and --lf wins
    } else if (name == "--lf") {
        o.line_end = 10;
    } else if (name == "--any-eol" || name == "-a") {
        o.any_eol = true;
    } else if (name == "--tabs") {
        // Only the bare form comes here, and it does not look at the next argument: in "--tabs 4"
        // the 4 becomes a file name.
        o.tabs = DEFAULT_TABS;
    } else if (name == "--ascii" || name == "-A") {
        o.ascii = true;
    } else if (name == "--in-place" || name == "-i") {
        // The modes go through set_mode because, unlike the plain switches, they can conflict.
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
        // Shares one field with --progress, so the later of the two counts.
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

// The value of -m or -t: the rest of the cluster, else the next argument.
bool short_value(ParseResult& r, const std::vector<std::string>& args, std::size_t& i,
                 std::size_t k, const char* what, std::string* value) {
    // Here k is the place of the option's letter in args[i]. This reference still names the
    // cluster after i has moved on.
    const std::string& a = args[i];
    // "-m60" gives "60". In "-qm 60" nothing follows the letter, so the next argument is used up
    // and i, passed by reference, steps over it. That argument is taken whatever it looks like:
    // "-m -q" makes "-q" the margin.
    if (k + 1 < a.size()) {
        *value = a.substr(k + 1);
    } else if (i + 1 < args.size()) {
        *value = args[++i];
    } else {
        r.error = std::string("option '-") + a[k] + "' needs " + what;
        return false;
    }
    return true;
}

}  // namespace

ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Set by "--"; from then on every argument is a file name.
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty argument are file names too. The branches below rely on this
        // test: what reaches them starts with a dash and has at least two characters, so a[1] can
        // be read.
        if (options_done || a == "-" || a.empty() || a[0] != '-') {
            o.files.push_back(a);
        } else if (a == "--") {
            options_done = true;
        } else if (a == "--margin" || a == "-m") {
            // A lone "-m" is handled here with the long form; the cluster loop sees the letter
            // only with others around it.
            if (i + 1 >= args.size()) {
                r.error = "option '" + a + "' needs a TEXT";
                return r;
            }
            o.margin = args[++i];
        } else if (a.rfind("--margin=", 0) == 0) {
            // The 9 is the length of "--margin=". Nothing after the sign gives an empty margin
            // text, which is not refused here.
            o.margin = a.substr(9);
        } else if (a.rfind("--tabs=", 0) == 0) {
            // The 7 is the length of "--tabs="; an empty value is refused by set_tabs.
            if (!set_tabs(r, "--tabs", a.substr(7))) return r;
        } else if (a[1] == '-') {
            if (!take_flag(r, a)) return r;
        } else {
            // Short options together, as in -qi; an -m or -t takes the rest, or the next
            // argument.
            for (std::size_t k = 1; k < a.size(); ++k) {
                std::string value;
                // The letters with a value are tested before take_flag, which does not know them.
                // In "-qim60", q and i are switches and m takes "60".
                if (a[k] == 'm') {
                    if (!short_value(r, args, i, k, "a TEXT", &value)) return r;
                    o.margin = value;
                    // The value has used up the rest of the cluster, so its characters must not be
                    // read as options.
                    break;
                }
                if (a[k] == 't') {
                    if (!short_value(r, args, i, k, "a number from 1 to 80", &value) ||
                        !set_tabs(r, "-t", value)) {
                        return r;
                    }
                    break;
                }
                // An unknown letter is reported alone: "-qx" gives "unknown option '-x'".
                if (!take_flag(r, std::string("-") + a[k])) return r;
            }
        }
    }
    // Help and version skip the checks on files, so they work beside any number of names. A bad
    // option anywhere on the line has already returned its error.
    if (o.help || o.version) {
        r.ok = true;
        return r;
    }
    // Left until the walk is over because the mode may stand after the file names.
    switch (o.mode) {
    case Mode::in_place:
        if (o.files.empty()) {
            r.error = "--in-place needs at least one FILE";
            return r;
        }
        for (const std::string& f : o.files) {
            // The list does not record what came after "--", so a "-" given there is refused as
            // well.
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
        // From here the list has exactly two entries, INPUT and then OUTPUT: "-" fills the missing
        // ones, so no name gives "-" twice and one name gets "-" as its output.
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
