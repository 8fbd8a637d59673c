// Polygon fonts and .FNT bitmap fonts of our own block letters.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tools/demobuild/demobuild.h"

namespace demobuild {

namespace {

// ---- fonts: our own 5 x 7 block letters for the characters 33 to 95
// (space has no glyph: it prints as the missing-character gap).
enum { kLetter_width = 5, kLetter_height = 7, kFirst_letter = 33, kLetter_count = 63 };

// Indexed by code minus 33, then by row from the top, so the entries must stay in code order: A,
// code 65, is entry 32. A new letter at the end also needs a larger kLetter_count. Lower-case
// codes lie past the table.
const char* const kBlock_letters[kLetter_count][kLetter_height] = {
    {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."},  // !
    {".#.#.", ".#.#.", ".....", ".....", ".....", ".....", "....."},  // "
    {".#.#.", "#####", ".#.#.", ".#.#.", ".#.#.", "#####", ".#.#."},  // #
    {"..#..", "#####", "#.#..", "#####", "..#.#", "#####", "..#.."},  // $
    {"##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"},  // %
    {".##..", "#..#.", ".##..", "#.#..", "#..##", "#..#.", ".##.#"},  // &
    {"..#..", "..#..", ".....", ".....", ".....", ".....", "....."},  // '
    {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."},  // (
    {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."},  // )
    {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."},  // *
    {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."},  // +
    {".....", ".....", ".....", ".....", "..##.", "..#..", ".#..."},  // ,
    {".....", ".....", ".....", "#####", ".....", ".....", "....."},  // -
    {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."},  // .
    {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."},  // /
    {"#####", "#...#", "#..##", "#.#.#", "##..#", "#...#", "#####"},  // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},  // 1
    {"#####", "....#", "....#", "#####", "#....", "#....", "#####"},  // 2
    {"#####", "....#", "....#", ".####", "....#", "....#", "#####"},  // 3
    {"#...#", "#...#", "#...#", "#####", "....#", "....#", "....#"},  // 4
    {"#####", "#....", "#....", "#####", "....#", "....#", "#####"},  // 5
    {"#####", "#....", "#....", "#####", "#...#", "#...#", "#####"},  // 6
    {"#####", "....#", "...#.", "..#..", "..#..", "..#..", "..#.."},  // 7
    {"#####", "#...#", "#...#", "#####", "#...#", "#...#", "#####"},  // 8
    {"#####", "#...#", "#...#", "#####", "....#", "....#", "#####"},  // 9
    {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."},  // :
    {".....", ".##..", ".##..", ".....", ".##..", ".#...", "#...."},  // ;
    {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."},  // <
    {".....", ".....", "#####", ".....", "#####", ".....", "....."},  // =
    {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."},  // >
    {"#####", "....#", "....#", "..###", "..#..", ".....", "..#.."},  // ?
    {"#####", "#...#", "#.###", "#.#.#", "#.###", "#....", "#####"},  // @
    {"#####", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."},  // B
    {"#####", "#....", "#....", "#....", "#....", "#....", "#####"},  // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},  // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."},  // F
    {"#####", "#....", "#....", "#.###", "#...#", "#...#", "#####"},  // G
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // H
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"},  // I
    {"....#", "....#", "....#", "....#", "#...#", "#...#", "#####"},  // J
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},  // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},  // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},  // M
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"},  // N
    {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"},  // O
    {"#####", "#...#", "#...#", "#####", "#....", "#....", "#...."},  // P
    {"#####", "#...#", "#...#", "#...#", "#.#.#", "#..#.", "##.##"},  // Q
    {"#####", "#...#", "#...#", "#####", "#.#..", "#..#.", "#...#"},  // R
    {"#####", "#....", "#....", "#####", "....#", "....#", "#####"},  // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"},  // U
    {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."},  // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"},  // W
    {"#...#", ".#.#.", ".#.#.", "..#..", ".#.#.", ".#.#.", "#...#"},  // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},  // Y
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"},  // Z
    {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."},  // [
    {"#....", "#....", ".#...", "..#..", "...#.", "....#", "....#"},  // backslash
    {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."},  // ]
    {"..#..", ".#.#.", "#...#", ".....", ".....", ".....", "....."},  // ^
    {".....", ".....", ".....", ".....", ".....", ".....", "#####"},  // _
};

// Whether the letter of code c holds a pixel at (x, y) of its 5 x 7 grid.
bool LetterPixel(int c, int x, int y) {
    // Anything outside the table or the grid counts as an empty pixel. Font relies on this: it
    // asks for row -1 in the top margin and for columns 5 to 7 to the right of the letter.
    int i = c - kFirst_letter;
    return i >= 0 && i < kLetter_count && x >= 0 && x < kLetter_width && y >= 0 && y < kLetter_height &&
           kBlock_letters[i][y][x] == '#';
}

uint16_t Pixel565(uint32_t colour) {
    // Keeps the top 5, 6 and 5 bits of red, green and blue and drops the rest: FF8040 becomes F800
    // + 0400 + 0008 = FC08.
    return (uint16_t)(((colour >> 8) & 0xF800) | ((colour >> 5) & 0x07E0) | ((colour >> 3) & 0x001F));
}

}  // namespace

// Lets the other files of the tool read the block letters, since the table and LetterPixel are
// private to this one.
bool BlockLetterPixel(int c, int x, int y) { return LetterPixel(c, x, y); }

// Writes the 64 glyph pictures first and FONT.TXT last. The first picture that cannot be saved
// ends the command, leaving those already written in place.
bool Font(tRecipe_state* state, const std::vector<std::string>& args) {
    double size, gap, height;
    uint32_t colour;
    // The four sizes are multiples of 8, so that the scale below is a whole number. Colour 0 is
    // refused because 0 is also the background of a glyph, and the letters would not show.
    if (args.size() != 5 || !Number(args[1], &size) || !Number(args[2], &gap) || !Number(args[3], &height) ||
        !Colour(args[4], &colour) || (size != 8 && size != 16 && size != 32 && size != 64) || colour == 0) {
        return Fail(state, "font FOLDER SIZE GAP HEIGHT COLOUR (SIZE 8, 16, 32 or 64)");
    }
    // The cell is 8 grid pixels a side. SIZE 32 gives scale 4: a letter 20 pixels wide and 28
    // high, with 4 empty rows above it and 12 empty columns to its right.
    int cell = (int)size, scale = cell / 8;
    // One pixel of the 5 x 7 grid is scale x scale pixels, a margin of one
    // grid pixel above.
    for (int c = kFirst_letter - 1; c < kFirst_letter + kLetter_count; c++) {
        // The loop starts one code early, at the space, which gets the picture BLANK. The others
        // are named by their decimal code, so A is 65.PIX.
        bool blank = c < kFirst_letter;
        br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, cell, cell, nullptr, 0);
        std::string name = blank ? "BLANK" : std::to_string(c);
        pm->identifier = BrResStrDup(pm, name.c_str());
        for (int y = 0; y < cell && !blank; y++) {
            // The address is asked for on every row, because a pixelmap's rows may be further
            // apart than its width.
            uint16_t* row = static_cast<uint16_t*>(BrPixelmapPixelAddress(pm, 0, y));
            for (int x = 0; x < cell; x++) {
                // The division comes before the subtraction, so the whole top margin maps to row
                // -1: at scale 4, y 0 to 3 give -1 and y 4 to 7 give row 0.
                row[x] = LetterPixel(c, x / scale, y / scale - 1) ? Pixel565(colour) : 0;
            }
        }
        if (!SavePixelmap(state, args[0] + "/PIX16/" + name + ".PIX", pm)) {
            return false;
        }
    }
    // Binary mode keeps each line end as the two characters written here. The count is 64, the 63
    // letters and the blank, and so the first code is 32 and not 33.
    std::ofstream out(Output(state, args[0] + "/FONT.TXT"), std::ios::binary);
    // Count, gap, first code, line height, missing-character width.
    out << "@\r\n"
        << kLetter_count + 1 << "\r\n"
        << (int)gap << "\r\n"
        << kFirst_letter - 1 << "\r\n"
        << (int)height << "\r\n"
        << 3 * scale << "\r\n";
    // A failed open leaves the stream failed through all the writes, so this one test covers both.
    return (bool)out || Fail(state, "cannot write " + args[0] + "/FONT.TXT");
}

// Overwrites width bytes in place, highest first, so the string must already reach at + width.
// Value bits that do not fit are dropped. 0x0118 in 2 bytes becomes 01 18.
void PutBigEndian(std::string* bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; i++) {
        (*bytes)[at + i] = (char)(value >> (8 * (width - 1 - i)));
    }
}

// Builds the header and the glyph bits in two strings and writes them one after the other, so the
// offsets in the header count from the end of the header.
bool Fnt(tRecipe_state* state, const std::vector<std::string>& args) {
    double scale_value;
    if (args.size() != 2 || !Number(args[1], &scale_value) || scale_value < 1 || scale_value > 8) {
        return Fail(state, "fnt PATH SCALE (1 to 8)");
    }
    int scale = (int)scale_value;
    // Each row is padded to whole bytes. Scale 3 gives letters 15 x 21 with 2 bytes a row, 42
    // bytes a letter.
    int width = kLetter_width * scale, height = kLetter_height * scale, row_bytes = (width + 7) / 8;
    // The header has the sizes from byte 4, a width byte for each of 256 codes from 24, a 2-byte
    // offset for each from 280, and the size of the glyph data at 792. Whatever is not set below
    // stays 0.
    std::string bytes(796, '\0');
    PutBigEndian(&bytes, 4, (uint32_t)width, 2);
    PutBigEndian(&bytes, 6, (uint32_t)height, 2);
    PutBigEndian(&bytes, 8, (uint32_t)scale, 2);  // spacing x
    PutBigEndian(&bytes, 10, (uint32_t)scale, 2);
    std::string glyphs;
    for (int c = kFirst_letter; c < kFirst_letter + kLetter_count; c++) {
        bytes[24 + c] = (char)width;
        // Taken before the letter's own bytes are added, so it is where they start: at scale 1 a
        // letter takes 7 bytes, and code 34 starts at 7. At scale 8 a letter takes 280 bytes and
        // the last one starts at 17360, which still fits 2 bytes.
        PutBigEndian(&bytes, 280 + 2 * c, (uint32_t)glyphs.size(), 2);
        for (int y = 0; y < height; y++) {
            for (int b = 0; b < row_bytes; b++) {
                uint8_t bits = 0;
                for (int k = 0; k < 8; k++) {
                    int x = b * 8 + k;
                    // Bits past the letter's width are padding and stay clear.
                    if (x < width && LetterPixel(c, x / scale, y / scale)) {
                        // The leftmost pixel is the highest bit: at scale 1 the row #...# becomes
                        // 0x88.
                        bits |= (uint8_t)(0x80 >> k);
                    }
                }
                glyphs += (char)bits;
            }
        }
    }
    bytes[24 + ' '] = (char)width;
    // The total is known only once all letters are added: 63 x 7 = 441 bytes at scale 1.
    PutBigEndian(&bytes, 792, (uint32_t)glyphs.size(), 4);
    std::ofstream out(Output(state, args[0]), std::ios::binary);
    out << bytes << glyphs;
    return (bool)out || Fail(state, "cannot write " + args[0]);
}

}  // namespace demobuild
