/*
 * Turns a measured cursor advance into blocks per square; negative advances give -1 too.
 */
#include "console/square.h"

int BlocksPerSquare(int advance) {
    switch (advance) {
        case 2: return 1;
        case 1: return 2;
        case 0: return 0;
        default: return -1;
    }
}
