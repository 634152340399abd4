// Running a helper program: found by PATH, started with posix_spawn (an
// argument array, no shell), its input written to a pipe, waited for a while.
#include "term/runhelper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "term/clock.h"

extern char** environ;

namespace {

// Helpers still running when the wait for them ended: reaped once they exit.
std::vector<pid_t> left_running;

void ReapLeftRunning() {
    std::erase_if(left_running, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// A pipe that holds text, its writing end closed: the reading end, or -1.
int PipeHolding(std::string_view text) {
    std::array<int, 2> fds{};
    if (pipe2(fds.data(), O_CLOEXEC) != 0) return -1;
    while (!text.empty()) {
        ssize_t n = write(fds[1], text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.remove_prefix(static_cast<size_t>(n));
    }
    close(fds[1]);
    if (text.empty()) return fds[0];
    close(fds[0]);
    return -1;
}

// Start the program with input on its standard input; its pid, or -1.
pid_t Spawn(const std::string& path, const char* const* argv, int input) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn takes the arguments as exec does, without changing them.
    if (posix_spawn(&pid, path.c_str(), &actions, &attr, const_cast<char* const*>(argv), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

std::string FindInPath(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        std::string file = std::string(dir.empty() ? "." : dir) + "/" + std::string(name);
        if (access(file.c_str(), X_OK) == 0) return file;
        if (colon == std::string_view::npos) return {};
        dirs.remove_prefix(colon + 1);
    }
}

HELPER_RESULT RunHelper(const std::string& path, const char* const* argv, std::string_view text, int wait_ms) {
    ReapLeftRunning();
    int input = PipeHolding(text);
    if (input < 0) return HELPER_FAILED;
    pid_t pid = Spawn(path, argv, input);
    close(input);
    if (pid < 0) return HELPER_FAILED;
    const int64_t deadline = MonotonicMs() + wait_ms;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? HELPER_DONE : HELPER_FAILED;
        if (done < 0 && errno != EINTR) return HELPER_FAILED;
        if (MonotonicMs() >= deadline) break;
        timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
    left_running.push_back(pid);
    return HELPER_RUNNING;
}
