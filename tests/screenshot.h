// Finds the chessboard in a screenshot of a terminal window.
#ifndef CHESSBOARD_TESTS_SCREENSHOT_H
#define CHESSBOARD_TESTS_SCREENSHOT_H

#include <string>
#include <vector>

// A grey-scale picture, a byte a pixel, row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// Reads a binary PGM (P5) file, as ImageMagick writes it; empty where it cannot.
Image ReadPgm(const std::string& path);

// Where dark squares on a light background stand. A board row is a line of
// pixels with four dark runs, their left edges evenly spaced: `period` apart,
// one filled and one empty square. The odd rows' runs start
// `odd_row_offset` further right than the even rows'.
struct BoardLayout {
    bool found = false;
    double period = 0;
    double odd_row_offset = 0;
};

// Looks for at least a few lines of pixels of each kind of row, the even
// ones furthest left, whatever the width of the runs themselves: some
// terminals draw the block narrower than the two columns it takes.
BoardLayout FindBoard(const Image& image);

struct Rgb {
    int red, green, blue;
};

// A colour picture, three bytes a pixel, row by row.
struct ColourImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    Rgb At(int x, int y) const;
};

// Reads a binary PPM (P6) file, as ImageMagick writes it; empty where it cannot.
ColourImage ReadPpm(const std::string& path);

// The largest difference between two colours in one channel.
int Distance(const Rgb& a, const Rgb& b);

// The most common colour on the lines from `top` to before `bottom`: the
// background there.
Rgb Background(const ColourImage& image, int top, int bottom);

// The colour there furthest from `background`: the ink of the text or the
// squares, where their strokes are whole.
Rgb Ink(const ColourImage& image, int top, int bottom, const Rgb& background);

// "name #rrggbb", for messages.
std::string Describe(const std::string& name, const Rgb& colour);

#endif
