#pragma once
// Runs a built program as a whole process behind pipes: arguments, a standard input, and its
// standard output, standard error and exit status kept apart.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace mivok::support {

struct ProcessRun {
    std::string out;
    std::string err;
    int exitStatus = -1;  // -1: the program did not exit normally
};

// Runs `program` with `args` in a plain environment (TERM=dumb, LC_ALL=C, so that the dialogue
// takes its teletype stream whatever terminal the tests run in), `input` on its standard input.
// The program starts with the default action for SIGPIPE, as from a shell, whatever this test
// process ignores. With `readOutput` false nobody reads its standard output: the reading end is
// closed at once.
inline ProcessRun runProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input, bool readOutput = true) {
    // The program may stop reading before all input is written.
    signal(SIGPIPE, SIG_IGN);
    int toChild[2];
    int outPipe[2];
    int errPipe[2];
    if (pipe(toChild) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe: " << errno;
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    for (const int fd : {toChild[0], toChild[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    char term[] = "TERM=dumb";
    char lang[] = "LC_ALL=C";
    char* envp[] = {term, lang, nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(toChild[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (!readOutput) {
        close(outPipe[0]);
        outPipe[0] = -1;
    }
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn: " << spawned;
        close(toChild[1]);
        if (outPipe[0] >= 0) {
            close(outPipe[0]);
        }
        close(errPipe[0]);
        return {};
    }
    // The inputs of the tests are far smaller than a pipe's buffer: write it all, then read both
    // outputs to their ends.
    std::size_t written = 0;
    while (written < input.size()) {
        const ssize_t n = write(toChild[1], input.data() + written, input.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    close(toChild[1]);
    ProcessRun run;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = readOutput ? 2 : 1;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (std::size_t k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[k]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        run.exitStatus = WEXITSTATUS(status);
    }
    return run;
}

}  // namespace mivok::support
