/* The floor for one run: a C program that writes the bytes of one
 * whole run of chessboard (bytes.h, made by run.sh) in one call. */
#include <unistd.h>

#include "bytes.h"

int main(void) { return write(1, bytes, sizeof bytes - 1) < 0; }
