// The five colour actions of the menu: each sets the console's colour (all
// but White) and draws the 8 x 8 board.
#ifndef CHESSBOARD_CORE_BOARD_H
#define CHESSBOARD_CORE_BOARD_H

void Yellow();
void White();
void Blue();
void Red();
void Purple();

#endif
