// How a filled square is written, on every platform: a console or terminal
// is asked how far one full block moves its cursor, since fonts, code pages
// and settings decide that, and the square must take two columns.
#ifndef CHESSBOARD_CONSOLE_SQUARE_H
#define CHESSBOARD_CONSOLE_SQUARE_H

// How many full blocks make a filled square, given the columns that one
// block moved the cursor: 2 columns, one block; 1, two blocks; 0 (the
// block cannot be drawn), none, and the square is "??" instead. -1 if
// the advance tells nothing, and the caller's own guess stands.
int BlocksPerSquare(int advance);

#endif
