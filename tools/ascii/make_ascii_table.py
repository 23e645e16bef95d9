#!/usr/bin/env python3
"""Makes zepra-strip's --ascii table: for each character outside ASCII that has one, its ASCII
form.

A character's form comes from Unicode's own data where it reaches: its compatibility
decomposition (NFKD) with the combining marks left out, so that "é" gives "e", "ﬁ" gives "fi"
and "½" gives "1⁄2". Whatever that leaves outside ASCII (the fraction slash there, "ß", "ø",
the Greek and Cyrillic letters, the typographic quotes) is looked up in forms.txt beside this
script, our own table, which also overrides the decomposition where it gives no usual plain
form ("™" gives "(TM)", not "TM"). A character one of whose parts has no form has none itself.
A combining mark on its own has the empty form, so that decomposed text ("e" and U+0301)
loses its marks too.

Usage: make_ascii_table.py FORMS_TXT OUTPUT_CPP
"""

import json
import re
import sys
import unicodedata

LAST = 0x2FFFF  # past the supplementary planes that have anything that decomposes to ASCII
MAX_FORM = 16  # the stage's room for one character's form (MAX_FORM in ascii_table.h)


def read_own(path):
    own = {}
    line_re = re.compile(r'^([0-9A-F]{4,6})\s+("(?:[^"\\]|\\.)*")\s*(?:#.*)?$')
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            m = line_re.match(text)
            if not m:
                sys.exit(f"{path}:{number}: not CODE \"FORM\" [# comment]")
            code = int(m.group(1), 16)
            form = json.loads(m.group(2))
            if any(not (32 <= ord(c) < 127) for c in form):
                sys.exit(f"{path}:{number}: the form is not printable ASCII")
            if code in own:
                sys.exit(f"{path}:{number}: U+{code:04X} twice")
            own[code] = form
    return own


# A Latin letter that does not decompose, by its name: "LATIN SMALL LETTER B WITH HOOK" is a
# "b", "LATIN CAPITAL LETTER OI" an "OI", "LATIN SMALL LETTER DB DIGRAPH" a "db".
# A small capital ("LATIN LETTER SMALL CAPITAL G") is written as the capital.
LATIN_NAME = re.compile(
    r"^LATIN (CAPITAL|SMALL|LETTER SMALL CAPITAL) (?:LETTER )?"
    r"(LONG S|DOTLESS [A-Z]|SCRIPT [A-Z]|MIDDLE-WELSH [A-Z]{1,2}|[A-Z]{1,2})"
    r"( DIGRAPH)?( WITH .*| BAR)?$")

# The overlays that negate what they stand on, as in "≠" and "≮": the mark is not dropped
# but written before it, as "!".
NEGATION = "\u0338"


def latin_by_name(ch):
    m = LATIN_NAME.match(unicodedata.name(ch, ""))
    if not m:
        return None
    letters = m.group(2).split(" ")[-1]
    if m.group(2) == "LONG S":
        letters = "S"
    return letters if m.group(1) != "SMALL" else letters.lower()


def form_of(code, own):
    if code in own:
        return own[code]
    ch = chr(code)
    if unicodedata.category(ch) == "Mn":
        return ""
    decomposed = unicodedata.normalize("NFKD", ch)
    if decomposed == ch:
        return latin_by_name(ch)
    parts = []
    negated = False
    for part in decomposed:
        p = ord(part)
        if 32 <= p < 127:
            parts.append(part)
        elif part == NEGATION:
            negated = True
        elif unicodedata.category(part) == "Mn":
            continue
        elif p in own:
            parts.append(own[p])
        else:
            return None
    form = ("!" if negated else "") + "".join(parts)
    # An enclosed number or letter, as it is printed in ASCII: (1), (a).
    if unicodedata.decomposition(ch).startswith("<circle>"):
        form = "(" + form + ")"
    # A spacing accent decomposes to a space and its mark: a space is no form of it.
    if form.strip() == "" and unicodedata.category(ch) != "Zs":
        return None
    return form


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("?", "\\?") + '"'


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    own = read_own(sys.argv[1])
    forms = {}
    for code in range(0x80, LAST + 1):
        if 0xD800 <= code <= 0xDFFF:
            continue
        form = form_of(code, own)
        if form is not None:
            if len(form) > MAX_FORM:
                sys.exit(f"U+{code:04X}: its form {form!r} is longer than {MAX_FORM} bytes")
            forms[code] = form

    # The forms side by side, each once; index 0 is "no form".
    pool = ""
    starts = [0, 0]
    index_of = {}
    for code in sorted(forms):
        form = forms[code]
        if form not in index_of:
            index_of[form] = len(starts) - 1
            pool += form
            starts.append(len(pool))
    pages = sorted({code >> 8 for code in forms})
    page_slot = {page: slot for slot, page in enumerate(pages)}
    page_count = (LAST >> 8) + 1

    out = []
    out.append("// Made by tools/ascii/make_ascii_table.py from Unicode "
               f"{unicodedata.unidata_version}'s decomposition data")
    out.append("// and tools/ascii/forms.txt. Not to be edited: the build makes it again.")
    out.append('#include "strip/ascii_table.h"')
    out.append("")
    out.append("namespace zepra::strip::ascii {")
    out.append("")
    out.append(f"const char* const UNICODE_VERSION = {c_string(unicodedata.unidata_version)};")
    out.append(f"static_assert(LAST_CODE == 0x{LAST:X} && MAX_FORM == {MAX_FORM});")
    out.append(f"const std::size_t LONGEST_FORM = {max(len(f) for f in forms.values())};")
    out.append("")
    # MAX_FORM bytes of room behind the last form, so that a form may be copied as a whole
    # block of MAX_FORM bytes.
    out.append(f"const char FORMS[{len(pool) + MAX_FORM + 1}] =")
    for i in range(0, len(pool), 72):
        out.append("    " + c_string(pool[i:i + 72]))
    out.append("    ;")
    out.append("")
    # The two-byte characters, U+0080 to U+07FF, directly: start << 8 | length, or ~0.
    small = []
    for code in range(0x800):
        if code in forms:
            n = index_of[forms[code]]
            small.append(str(starts[n] << 8 | (starts[n + 1] - starts[n])))
        else:
            small.append("0xFFFFFFFF")
    out.append("const std::uint32_t SMALL_FORMS[0x800] = {")
    for i in range(0, len(small), 8):
        out.append("    " + ", ".join(small[i:i + 8]) + ",")
    out.append("};")
    out.append("")
    out.append(f"const std::uint32_t FORM_STARTS[{len(starts)}] = {{")
    for i in range(0, len(starts), 12):
        out.append("    " + ", ".join(str(s) for s in starts[i:i + 12]) + ",")
    out.append("};")
    out.append("")
    out.append(f"const std::uint16_t PAGE_SLOTS[{page_count}] = {{")
    slots = [page_slot.get(p, 0xFFFF) for p in range(page_count)]
    for i in range(0, len(slots), 12):
        out.append("    " + ", ".join(str(s) for s in slots[i:i + 12]) + ",")
    out.append("};")
    out.append("")
    out.append(f"const std::uint16_t PAGES[{len(pages)}][256] = {{")
    for page in pages:
        row = [index_of[forms[c]] if c in forms else 0 for c in range(page << 8, (page + 1) << 8)]
        out.append("    {")
        for i in range(0, 256, 16):
            out.append("        " + ", ".join(str(v) for v in row[i:i + 16]) + ",")
        out.append("    },")
    out.append("};")
    out.append("")
    out.append("}  // namespace zepra::strip::ascii")
    with open(sys.argv[2], "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
