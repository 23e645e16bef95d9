/*
 * Holds five constant pictures that image_of in icons.cpp turns into ARGB pixels by passing their
 * characters one at a time to art_pixel. Strings run from top to bottom and characters from left
 * to right, so art[y][x] becomes pixel y * 32 + x of the image. The type fixes the number of rows
 * but not their length, and image_of reads indexes 0 to 31 unchecked, so a much shorter string
 * would be read past its end. The letter's case matters, and a character that art_pixel has no
 * case for comes out transparent, without an error.
 */
#pragma once
// The platform's standard icons as 32 x 32 character maps, one character a pixel in the 16
// standard colours: K black, W white, r red, b blue, y yellow, B dark blue, '.' transparent
// (icons.cpp has the whole key). In the period's shapes: the stop sign a red octagon that
// says STOP, the question mark, the exclamation mark and the information sign round.

#include <array>

namespace platform::user {

using IconArt = std::array<const char*, 32>;

// The octagon reaches all four edges of the square, unlike the round signs below. Its slanted
// corners gain one pixel a side in each row: row 0 starts after nine transparent pixels, row 1
// after eight, and row 9 fills the whole width. Rows 22 to 31 mirror this. The word is drawn in
// white in rows 12 to 18, so an edit to the letters has to stay in those rows to keep clear of the
// slants.
constexpr IconArt ART_HAND = {{
    ".........KKKKKKKKKKKKKK.........", "........KKWWWWWWWWWWWWKK........",
    ".......KKWrrrrrrrrrrrrWKK.......", "......KKWrrrrrrrrrrrrrrWKK......",
    ".....KKWrrrrrrrrrrrrrrrrWKK.....", "....KKWrrrrrrrrrrrrrrrrrrWKK....",
    "...KKWrrrrrrrrrrrrrrrrrrrrWKK...", "..KKWrrrrrrrrrrrrrrrrrrrrrrWKK..",
    ".KKWrrrrrrrrrrrrrrrrrrrrrrrrWKK.", "KKWrrrrrrrrrrrrrrrrrrrrrrrrrrWKK",
    "KWrrrrrrrrrrrrrrrrrrrrrrrrrrrrWK", "KWrrrrrrrrrrrrrrrrrrrrrrrrrrrrWK",
    "KWrrrWWWrrWWWWWWrrWWWrrWWWWrrrWK", "KWrrWWrrWrrrWWrrrWWrWWrWWrWWrrWK",
    "KWrrWWrrrrrrWWrrrWWrWWrWWrWWrrWK", "KWrrrWWWrrrrWWrrrWWrWWrWWWWrrrWK",
    "KWrrrrrWWrrrWWrrrWWrWWrWWrrrrrWK", "KWrrWrrWWrrrWWrrrWWrWWrWWrrrrrWK",
    "KWrrrWWWrrrrWWrrrrWWWrrWWrrrrrWK", "KWrrrrrrrrrrrrrrrrrrrrrrrrrrrrWK",
    "KWrrrrrrrrrrrrrrrrrrrrrrrrrrrrWK", "KWrrrrrrrrrrrrrrrrrrrrrrrrrrrrWK",
    "KKWrrrrrrrrrrrrrrrrrrrrrrrrrrWKK", ".KKWrrrrrrrrrrrrrrrrrrrrrrrrWKK.",
    "..KKWrrrrrrrrrrrrrrrrrrrrrrWKK..", "...KKWrrrrrrrrrrrrrrrrrrrrWKK...",
    "....KKWrrrrrrrrrrrrrrrrrrWKK....", ".....KKWrrrrrrrrrrrrrrrrWKK.....",
    "......KKWrrrrrrrrrrrrrrWKK......", ".......KKWrrrrrrrrrrrrWKK.......",
    "........KKWWWWWWWWWWWWKK........", ".........KKKKKKKKKKKKKK.........",
}};

// Rows 0 and 31 and the outermost columns stay transparent, which leaves a one pixel margin round
// the disc. The inside is W rather than '.', so the disc covers whatever it is drawn over. The
// mark takes rows 8 to 17 and its dot rows 20 to 22, with two white rows between them.
constexpr IconArt ART_QUESTION = {{
    "................................", "...........KKKKKKKKKK...........",
    ".........KKKWWWWWWWWKKK.........", ".......KKKWWWWWWWWWWWWKKK.......",
    "......KKWWWWWWWWWWWWWWWWKK......", ".....KKWWWWWWWWWWWWWWWWWWKK.....",
    "....KKWWWWWWWWWWWWWWWWWWWWKK....", "...KKWWWWWWWWWWWWWWWWWWWWWWKK...",
    "...KWWWWWWWWWbbbbbbWWWWWWWWWK...", "..KKWWWWWWWWbbbWWbbbWWWWWWWWKK..",
    "..KWWWWWWWWbbbWWWWbbbWWWWWWWWK..", ".KKWWWWWWWWbbbWWWWbbbWWWWWWWWKK.",
    ".KWWWWWWWWWWWWWWWWbbbWWWWWWWWWK.", ".KWWWWWWWWWWWWWWWbbbWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWbbbWWWWWWWWWWWK.", ".KWWWWWWWWWWWWWbbbWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWbbbWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWWbbbWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KKWWWWWWWWWWWWbbbWWWWWWWWWWWKK.", "..KWWWWWWWWWWWWbbbWWWWWWWWWWWK..",
    "..KKWWWWWWWWWWWbbbWWWWWWWWWWKK..", "...KWWWWWWWWWWWWWWWWWWWWWWWWK...",
    "...KKWWWWWWWWWWWWWWWWWWWWWWKK...", "....KKWWWWWWWWWWWWWWWWWWWWKK....",
    ".....KKWWWWWWWWWWWWWWWWWWKK.....", "......KKWWWWWWWWWWWWWWWWKK......",
    ".......KKKWWWWWWWWWWWWKKK.......", ".........KKKWWWWWWWWKKK.........",
    "...........KKKKKKKKKK...........", "................................",
}};

// Has the same rim as the question mark, so a change to the outline of one must be made in the
// others too if they are to match. The mark is drawn in K, the letter of the rim. It narrows from
// six pixels to two by row 17, and its dot fills rows 20 to 23.
constexpr IconArt ART_EXCLAMATION = {{
    "................................", "...........KKKKKKKKKK...........",
    ".........KKKWWWWWWWWKKK.........", ".......KKKWWWWWWWWWWWWKKK.......",
    "......KKWWWWWWWWWWWWWWWWKK......", ".....KKWWWWWWWWWWWWWWWWWWKK.....",
    "....KKWWWWWWWWWWWWWWWWWWWWKK....", "...KKWWWWWWWWWWWWWWWWWWWWWWKK...",
    "...KWWWWWWWWWWKKKKWWWWWWWWWWK...", "..KKWWWWWWWWWKKKKKKWWWWWWWWWKK..",
    "..KWWWWWWWWWWKKKKKKWWWWWWWWWWK..", ".KKWWWWWWWWWWKKKKKKWWWWWWWWWWKK.",
    ".KWWWWWWWWWWWWKKKKWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWKKKKWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWKKKKWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWWKKWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWKKWWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWWKKWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KKWWWWWWWWWWWWKKWWWWWWWWWWWWKK.", "..KWWWWWWWWWWWKKKKWWWWWWWWWWWK..",
    "..KKWWWWWWWWWWKKKKWWWWWWWWWWKK..", "...KWWWWWWWWWWWKKWWWWWWWWWWWK...",
    "...KKWWWWWWWWWWWWWWWWWWWWWWKK...", "....KKWWWWWWWWWWWWWWWWWWWWKK....",
    ".....KKWWWWWWWWWWWWWWWWWWKK.....", "......KKWWWWWWWWWWWWWWWWKK......",
    ".......KKKWWWWWWWWWWWWKKK.......", ".........KKKWWWWWWWWKKK.........",
    "...........KKKKKKKKKK...........", "................................",
}};

// The picture is a blue letter i, not a star: the dot in rows 8 to 10, the stem from row 13 down,
// and a foot that widens to five pixels in row 22 and seven in row 23. A message box gets it
// through MB_ICONASTERISK.
constexpr IconArt ART_ASTERISK = {{
    "................................", "...........KKKKKKKKKK...........",
    ".........KKKWWWWWWWWKKK.........", ".......KKKWWWWWWWWWWWWKKK.......",
    "......KKWWWWWWWWWWWWWWWWKK......", ".....KKWWWWWWWWWWWWWWWWWWKK.....",
    "....KKWWWWWWWWWWWWWWWWWWWWKK....", "...KKWWWWWWWWWWWWWWWWWWWWWWKK...",
    "...KWWWWWWWWWWWbbbWWWWWWWWWWK...", "..KKWWWWWWWWWWWbbbWWWWWWWWWWKK..",
    "..KWWWWWWWWWWWWbbbWWWWWWWWWWWK..", ".KKWWWWWWWWWWWWWWWWWWWWWWWWWWKK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.", ".KWWWWWWWWWWWbbbbbWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWbbbbWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWWbbbWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWbbbWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWWbbbWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWbbbWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWWbbbWWWWWWWWWWWWK.",
    ".KKWWWWWWWWWWWWbbbWWWWWWWWWWWKK.", "..KWWWWWWWWWWWWbbbWWWWWWWWWWWK..",
    "..KKWWWWWWWWWWbbbbbWWWWWWWWWKK..", "...KWWWWWWWWWbbbbbbbWWWWWWWWK...",
    "...KKWWWWWWWWWWWWWWWWWWWWWWKK...", "....KKWWWWWWWWWWWWWWWWWWWWKK....",
    ".....KKWWWWWWWWWWWWWWWWWWKK.....", "......KKWWWWWWWWWWWWWWWWKK......",
    ".......KKKWWWWWWWWWWWWKKK.......", ".........KKKWWWWWWWWKKK.........",
    "...........KKKKKKKKKK...........", "................................",
}};

// A plain window: a black frame, a dark blue caption in rows 4 to 8, a dividing line in row 9 and
// a white body in rows 10 to 27. The three rows above and the three below are transparent.
// icon_for never picks this one for a message box; a program gets it with LoadIcon(0,
// IDI_APPLICATION). ensure_platform_icons registers it first, so in an empty table it takes handle
// 0xE000 and the stop sign 0xE001.
constexpr IconArt ART_APPLICATION = {{
    "................................", "................................",
    "................................", "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
    "..KBBBBBBBBBBBBBBBBBBBBBBBBBBK..", "..KBBBBBBBBBBBBBBBBBBBBBBBBBBK..",
    "..KBBBBBBBBBBBBBBBBBBBBBBBBBBK..", "..KBBBBBBBBBBBBBBBBBBBBBBBBBBK..",
    "..KBBBBBBBBBBBBBBBBBBBBBBBBBBK..", "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..", "................................",
    "................................", "................................",
}};

}  // namespace platform::user
