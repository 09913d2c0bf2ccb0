#include "posix/channel.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Whether `fd` is the terminal that standard output (`screen`) is: the
// same device, or both the controlling terminal, which /dev/tty stands for
// under a device number of its own (`chessboard </dev/tty`).
bool SameTerminal(int fd, const struct stat& screen) {
    struct stat other;
    if (isatty(fd) == 0 || fstat(fd, &other) != 0) return false;
    if (other.st_rdev == screen.st_rdev) return true;
    const pid_t session = getsid(0);
    return tcgetsid(fd) == session && tcgetsid(STDOUT_FILENO) == session;
}

// Standard input is a pipe or a socket: whoever writes to it may read the
// terminal too (`cat | chessboard`), and would get its answers.
bool InputFromAnotherProgram() {
    struct stat input;
    return fstat(STDIN_FILENO, &input) == 0 && (S_ISFIFO(input.st_mode) || S_ISSOCK(input.st_mode));
}

// The controlling terminal, opened above the standard streams, so that it
// never stands in for one that is closed (`chessboard <&-`); or -1.
int OpenControllingTerminal() {
    const int opened = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (opened < 0 || opened > STDERR_FILENO) return opened;
    const int moved = fcntl(opened, F_DUPFD, STDERR_FILENO + 1);
    close(opened);
    return moved;
}

}  // namespace

bool InForeground(int terminal) { return tcgetpgrp(terminal) == getpgrp(); }

int AnswerChannel(bool& is_input) {
    struct stat screen;
    if (fstat(STDOUT_FILENO, &screen) != 0) return -1;
    is_input = SameTerminal(STDIN_FILENO, screen);
    const bool controlling = tcgetsid(STDOUT_FILENO) == getsid(0) && !InputFromAnotherProgram();
    int answers = is_input ? STDIN_FILENO : controlling ? OpenControllingTerminal() : -1;
    if (answers >= 0 && !InForeground(answers)) {
        if (!is_input) close(answers);
        answers = -1;
    }
    return answers;
}

std::size_t Waiting(int terminal) {
    int count = 0;
    return ioctl(terminal, FIONREAD, &count) == 0 && count > 0 ? static_cast<std::size_t>(count) : 0;
}
