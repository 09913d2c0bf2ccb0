/*
 * Measures a chessboard in a grey screenshot and samples colours in a coloured one. FindBoard
 * reduces each line of pixels to the left edges of its dark runs, keeps the lines with four evenly
 * spaced ones, and looks among them for two recurring patterns, one shifted right of the other.
 * For colours, Background picks the commonest one in a band of lines, and Ink measures from a
 * background it is given to find the colour furthest away.
 */
#include "screenshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <tuple>
#include <utility>

namespace {

const int kDark = 128;           // below this a pixel is part of a square
const int kTolerance = 2;        // pixels of anti-aliasing and rounding
const int kLinesOfEachKind = 6;  // fewer could be text by chance

struct RowPattern {
    int first;   // the left edge of the first run
    int period;  // between the left edges of the runs
};

// The left edges of the dark runs on line `y`.
std::vector<int> RunStarts(const Image& image, int y) {
    std::vector<int> starts;
    bool dark = false;
    for (int x = 0; x < image.width; ++x) {
        const bool now = image.pixels[static_cast<std::size_t>(y) * image.width + x] < kDark;
        // Only the change from light to dark is recorded, and a run touching the left edge counts:
        // pixels 0 0 255 0 give starts 0 and 3.
        if (now && !dark) starts.push_back(x);
        dark = now;
    }
    return starts;
}

bool Near(double a, double b) { return std::fabs(a - b) <= kTolerance; }

// The lines of four evenly spaced runs.
std::vector<RowPattern> BoardLines(const Image& image) {
    std::vector<RowPattern> lines;
    for (int y = 0; y < image.height; ++y) {
        const std::vector<int> starts = RunStarts(image, y);
        if (starts.size() != 4) continue;
        const int period = starts[1] - starts[0];
        // The period has to exceed 4 pixels, or the tolerance would swallow the spacing itself.
        // Starts of 10, 42, 75 and 106 pass: the gaps 32, 33 and 31 agree within 2, giving first
        // 10 and period 32.
        if (period > 2 * kTolerance && Near(starts[2] - starts[1], period) && Near(starts[3] - starts[2], period)) {
            lines.push_back({starts[0], period});
        }
    }
    return lines;
}

int CountLike(const std::vector<RowPattern>& lines, const RowPattern& pattern) {
    int count = 0;
    // Each comparison adds 0 or 1, and a pattern taken from the list counts itself.
    for (const RowPattern& line : lines) count += Near(line.first, pattern.first) && Near(line.period, pattern.period);
    return count;
}

}  // namespace

namespace {

// A binary Netpbm file of `bytes_per_pixel` (P5: 1, P6: 3), as ImageMagick
// writes them; false where it is not one.
bool ReadNetpbm(const std::string& path,
                const char* magic_wanted,
                std::size_t bytes_per_pixel,
                int& width,
                int& height,
                std::vector<unsigned char>& pixels) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int max_value = 0;
    file >> magic >> width >> height >> max_value;
    file.get();  // the one white space before the pixels
    // A maximum of 255 means one byte per sample, which the size computed below relies on.
    if (!file || magic != magic_wanted || max_value != 255 || width <= 0 || height <= 0) return false;
    pixels.resize(static_cast<std::size_t>(width) * height * bytes_per_pixel);
    file.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(file);
}

}  // namespace

Image ReadPgm(const std::string& path) {
    Image image;
    return ReadNetpbm(path, "P5", 1, image.width, image.height, image.pixels) ? image : Image{};
}

ColourImage ReadPpm(const std::string& path) {
    ColourImage image;
    return ReadNetpbm(path, "P6", 3, image.width, image.height, image.pixels) ? image : ColourImage{};
}

Rgb ColourImage::At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return Rgb{pixels[at], pixels[at + 1], pixels[at + 2]};
}

int Distance(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

Rgb Background(const ColourImage& image, int top, int bottom) {
    std::map<std::tuple<int, int, int>, int> counts;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb colour = image.At(x, y);
            ++counts[std::make_tuple(colour.red, colour.green, colour.blue)];
        }
    }
    // On a tie the first entry wins, which in the map's order is the one with the least red, then
    // green, then blue.
    const auto most = std::max_element(
        counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // An empty band has no colour; -1000 lies outside 0 to 255, at least 1000 away from any colour
    // read from a file.
    if (most == counts.end()) return Rgb{-1000, -1000, -1000};
    return Rgb{std::get<0>(most->first), std::get<1>(most->first), std::get<2>(most->first)};
}

Rgb Ink(const ColourImage& image, int top, int bottom, const Rgb& background) {
    Rgb ink = background;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb colour = image.At(x, y);
            if (Distance(colour, background) > Distance(ink, background)) ink = colour;
        }
    }
    return ink;
}

std::string Describe(const std::string& name, const Rgb& colour) {
    char hex[16];
    // The mask keeps two digits per channel even for values out of range: -1000 becomes 18.
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour.red & 0xFF, colour.green & 0xFF, colour.blue & 0xFF);
    return (name.empty() ? "" : name + " ") + hex;
}

BoardLayout FindBoard(const Image& image) {
    const std::vector<RowPattern> lines = BoardLines(image);
    BoardLayout layout;
    for (const RowPattern& even : lines) {
        if (CountLike(lines, even) < kLinesOfEachKind) continue;
        for (const RowPattern& odd : lines) {
            // The odd pattern has to start more than 2 pixels further right, at the same period.
            // An even pattern at 10 and an odd one at 26, both of period 32, give an offset of 16.
            if (odd.first <= even.first + kTolerance || !Near(odd.period, even.period)) continue;
            if (CountLike(lines, odd) < kLinesOfEachKind) continue;
            layout.found = true;
            layout.period = even.period;
            layout.odd_row_offset = odd.first - even.first;
            return layout;
        }
    }
    return layout;
}
