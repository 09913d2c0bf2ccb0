#include "core/board.h"

#include "console/console.h"

namespace {

// Eight rows of eight squares, the top-left one filled. A filled square is
// the GBK full block (0xA8 0x80), which the console shows two columns wide,
// so an empty square is two spaces.
void DrawBoard() {
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            console::Write((row + column) % 2 == 0 ? "\xA8\x80" : "  ");
        }
        console::Write("\n");
    }
}

// "color X" for the console's colour X. The board is drawn in whatever
// colours the console has if the command fails.
void ColourAndDraw(char colour) {
    char command_line[] = "color ?";
    command_line[6] = colour;
    console::RunCommand(command_line);
    DrawBoard();
}

}  // namespace

void Yellow() { ColourAndDraw(console::colour::kYellow); }

void White() { DrawBoard(); }

void Blue() { ColourAndDraw(console::colour::kBlue); }

void Red() { ColourAndDraw(console::colour::kRed); }

void Purple() { ColourAndDraw(console::colour::kPurple); }
