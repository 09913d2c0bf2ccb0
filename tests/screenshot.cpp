#include "screenshot.h"

#include <cmath>
#include <fstream>
#include <utility>

namespace {

const int kDark = 128;            // below this a pixel is part of a square
const int kTolerance = 2;         // pixels of anti-aliasing and rounding
const int kLinesOfEachKind = 6;   // fewer could be text by chance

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
        if (period > 2 * kTolerance && Near(starts[2] - starts[1], period) && Near(starts[3] - starts[2], period)) {
            lines.push_back({starts[0], period});
        }
    }
    return lines;
}

int CountLike(const std::vector<RowPattern>& lines, const RowPattern& pattern) {
    int count = 0;
    for (const RowPattern& line : lines) count += Near(line.first, pattern.first) && Near(line.period, pattern.period);
    return count;
}

}  // namespace

Image ReadPgm(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int max_value = 0;
    Image image;
    file >> magic >> image.width >> image.height >> max_value;
    file.get();  // the one white space before the pixels
    if (!file || magic != "P5" || max_value != 255 || image.width <= 0 || image.height <= 0) return Image{};
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    file.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
    return file ? image : Image{};
}

BoardLayout FindBoard(const Image& image) {
    const std::vector<RowPattern> lines = BoardLines(image);
    BoardLayout layout;
    for (const RowPattern& even : lines) {
        if (CountLike(lines, even) < kLinesOfEachKind) continue;
        for (const RowPattern& odd : lines) {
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
