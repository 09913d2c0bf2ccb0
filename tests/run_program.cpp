#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace {

// A file in the temporary folder, removed when it goes out of scope.
class TempFile {
public:
    explicit TempFile(const std::string& contents = "") {
        const char* folder = getenv("TMPDIR");
        path_ = std::string(folder != nullptr ? folder : "/tmp") + "/chessboard-test-XXXXXX";
        const int fd = mkstemp(path_.data());
        if (fd < 0) throw std::runtime_error("cannot create " + path_);
        const bool written = write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
        close(fd);
        if (!written) throw std::runtime_error("cannot write " + path_);
    }
    ~TempFile() { unlink(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }
    std::string Read() const {
        std::ifstream file(path_, std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        return contents.str();
    }

private:
    std::string path_;
};

std::vector<char*> Command() {
    std::vector<char*> argv;
    static std::string launcher = CHESSBOARD_LAUNCHER;
    static std::string program = CHESSBOARD_PROGRAM;
    if (!launcher.empty()) argv.push_back(launcher.data());
    argv.push_back(program.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

bool WindowsTextMode() { return CHESSBOARD_TEXT_MODE != 0; }

Outcome RunProgram(const Streams& streams) {
    const TempFile input(streams.input), out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams.close_stdin) {
        posix_spawn_file_actions_addclose(&actions, 0);
    } else {
        const std::string& stdin_path = streams.stdin_path.empty() ? input.path() : streams.stdin_path;
        posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
    }
    const std::string& stdout_path = streams.stdout_path.empty() ? out.path() : streams.stdout_path;
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(), O_WRONLY | O_TRUNC, 0);

    std::vector<char*> argv = Command();
    pid_t pid = 0;
    const int spawn_error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawn_error != 0) throw std::runtime_error(std::string("cannot start ") + argv[0]);

    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    Outcome outcome;
    outcome.out = out.Read();
    outcome.err = err.Read();
    outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return outcome;
}
