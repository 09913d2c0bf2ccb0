/* The peer: the same job done the plain way, with C stdio (puts, printf,
 * putchar, getchar) and no console layer. Standard output here is never a
 * terminal, so, like chessboard, it sets no colour. */
#include <stdio.h>

static void board(void) {
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            if ((row + column) % 2 == 0)
                printf("%c%c", 168, 128);
            else
                printf("  ");
        }
        putchar('\n');
    }
}

int main(void) {
    for (;;) {
        puts("***\xBB\xB6\xD3\xAD\xBB\xE6\xD6\xC6\xB9\xFA\xBC\xD2\xCF\xF3\xC6\xE5\xC6\xE5\xC5\xCC***");
        puts(
            "\xC7\xEB\xCA\xE4\xC8\xEB\xCA\xFD\xD7\xD6\xB4\xFA\xB1\xED\xC4\xE3\xCF\xEB\xD2\xAA\xB5\xC4\xD1\xD5\xC9\xAB");
        printf(" 1.Yellow\n 2.White\n 3.Blue\n 4.Red\n 5.Purple\n 6.Goodbye! Input 1-6:");
        const int choice = getchar();
        const int discarded = choice == EOF ? EOF : getchar();
        if (choice >= '1' && choice <= '5') {
            board();
            return 0;
        }
        if (choice == '6') {
            puts("Goodbye!");
            return 0;
        }
        if (discarded == EOF) {
            putchar('\n');
            return 1;
        }
    }
}
