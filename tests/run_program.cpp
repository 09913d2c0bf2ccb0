/*
 * Runs the program under test as a child process and gathers its output and exit status.
 * RunProgram connects the standard streams to files, so the child can write any amount while the
 * parent just waits. RunWithNonBlockingPipes instead feeds and drains pipes while the child runs.
 * Both queue file actions, start the child through SpawnProgram, wait for it in AwaitExit and read
 * its standard error after that.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "spawn.h"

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

// Starts the program, through its launcher if it has one, with the file
// actions given.
pid_t SpawnProgram(const posix_spawn_file_actions_t& actions, const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> command;
    // With a launcher, that is the word executed and the program becomes its first argument; the
    // launcher is passed as one word, not split at spaces.
    if (!std::string(CHESSBOARD_LAUNCHER).empty()) command.emplace_back(CHESSBOARD_LAUNCHER);
    command.emplace_back(CHESSBOARD_PROGRAM);
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t pid = Spawn(command, {}, &actions);
    if (pid < 0) throw std::runtime_error("cannot start " + command.front());
    return pid;
}

// The exit status, or -1 when the program was killed or did not end in time.
int AwaitExit(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int wait_status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop polls about every 5
    // ms until it ends or the deadline passes.
    while (waitpid(pid, &wait_status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay a zombie.
            waitpid(pid, &wait_status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

}  // namespace

bool WindowsTextMode() { return CHESSBOARD_TEXT_MODE != 0; }

Outcome RunProgram(const Streams& streams, const std::vector<std::string>& arguments) {
    // All three files last until the function returns, after out and err have been read; input is
    // created even when another source is used.
    const TempFile input(streams.input), out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams.close_stdin) {
        posix_spawn_file_actions_addclose(&actions, 0);
    } else {
        const std::string& stdin_path = streams.stdin_path.empty() ? input.path() : streams.stdin_path;
        posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
    }
    if (streams.close_stdout) {
        posix_spawn_file_actions_addclose(&actions, 1);
    } else {
        const std::string& stdout_path = streams.stdout_path.empty() ? out.path() : streams.stdout_path;
        // Without O_CREAT the path has to exist already, as the temporary files do.
        posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_TRUNC, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(), O_WRONLY | O_TRUNC, 0);
    const pid_t pid = SpawnProgram(actions, arguments);
    posix_spawn_file_actions_destroy(&actions);

    Outcome outcome;
    outcome.status = AwaitExit(pid);
    outcome.out = out.Read();
    outcome.err = err.Read();
    return outcome;
}

Outcome RunWithNonBlockingPipes(const std::string& input, std::chrono::milliseconds input_delay) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("cannot open pipes");
    // Close-on-exec keeps the child from inheriting in[1]: holding the write end of its own input,
    // it would never see end of file. The copies that dup2 makes on 0 and 1 do not carry the flag.
    for (int fd : {in[0], in[1], out[0], out[1]}) fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Only the program's ends: this process's own ends block as usual.
    fcntl(in[0], F_SETFL, fcntl(in[0], F_GETFL) | O_NONBLOCK);
    fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
    const TempFile err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(), O_WRONLY | O_TRUNC, 0);
    const pid_t pid = SpawnProgram(actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copies must go: while out[1] stays open here, the read loop gets no end of
    // file, and while in[0] does, the writer gets no EPIPE.
    close(in[0]);
    close(out[1]);

    // A program that quits early closes its input: the writer then gets
    // EPIPE instead of being killed by SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    // A separate thread writes, since a single one could block on a full input pipe while the
    // output pipe goes unread.
    std::thread writer([&] {
        std::this_thread::sleep_for(input_delay);
        for (std::size_t done = 0; done < input.size();) {
            const ssize_t written = write(in[1], input.data() + done, input.size() - done);
            if (written <= 0) break;
            done += static_cast<std::size_t>(written);
        }
        close(in[1]);
    });
    Outcome outcome;
    char piece[4096];
    pollfd readable{out[0], POLLIN, 0};
    const int patience_ms = static_cast<int>(std::chrono::milliseconds(kPatience).count());
    // The limit of 20000 ms applies to each wait for data, not to the whole run; the loop ends at
    // end of file, on a read error or after that much silence.
    for (ssize_t size; poll(&readable, 1, patience_ms) > 0 && (size = read(out[0], piece, sizeof piece)) > 0;) {
        outcome.out.append(piece, static_cast<std::size_t>(size));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(out[0]);
    writer.join();
    outcome.status = AwaitExit(pid);
    outcome.err = err.Read();
    return outcome;
}
