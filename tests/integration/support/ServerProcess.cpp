/*
 * Forks and runs a server program with its standard output on a pipe, and learns from the first
 * line on that pipe that the server is ready and on which port. The PID is the shared state:
 * start() sets it, waitForExit() clears it once the child has been collected, and stop() and the
 * destructor do nothing without it. A start() that fails after the fork leaves the PID set, so the
 * caller can still ask for the exit status. The temporary folder and the file writer give tests
 * their own data on disk.
 */
#include "integration/support/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace integration {

namespace {

using Clock = std::chrono::steady_clock;

// Never below 0, because poll() takes a negative time-out as waiting without end.
int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

ServerProcess::~ServerProcess()
{
    stop();
}

bool ServerProcess::start(const std::string& program, const std::vector<std::string>& args,
                          std::chrono::milliseconds timeout)
{
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the server. The copy that dup2() makes on standard
    // output does not inherit the flag and stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    // All the strings are in place before any pointer is taken, as a growing vector could move
    // them and leave argv dangling. This is done before fork(), so the child has no memory to
    // allocate.
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& text : argvText) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return false;
    }
    if (child == 0) {
        // Should the test program die without stopping it, the server goes with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(pipeEnds[1], STDOUT_FILENO);
        execv(program.c_str(), argv.data());
        // Reached only when execv() failed. _exit() skips the exit handlers and buffered output
        // that the child copied from the test program; 127 is the shell's status for a command not
        // found.
        _exit(127);
    }
    // With the parent's copy of the write end closed, read() sees the end of the output when the
    // server exits. Otherwise a server that refuses to start would hold start() until the
    // time-out.
    close(pipeEnds[1]);
    pid_ = child;
    output_ = pipeEnds[0];

    const auto deadline = Clock::now() + timeout;
    std::string text;
    // The line may arrive in pieces, so they are gathered until a newline is there. One deadline
    // covers all the rounds, and slow output cannot stretch it.
    while (text.find('\n') == std::string::npos) {
        pollfd fd{output_, POLLIN, 0};
        if (poll(&fd, 1, millisecondsLeft(deadline)) <= 0) {
            return false;
        }
        char buffer[256];
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n <= 0) {
            return false; // ended before it was ready
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    line_ = text.substr(0, text.find('\n'));
    const auto colon = line_.rfind(':');
    if (line_.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        return false;
    }
    port_ = std::atoi(line_.c_str() + colon + 1);
    return port_ > 0;
}

// Asks every 5 ms without blocking, so the deadline holds. nullopt can mean no child, a time-out
// or an end by signal; after a time-out the PID is still set, and stop() relies on that
// difference.
std::optional<int> ServerProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0) {
        return std::nullopt;
    }
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    while (true) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            break;
        }
        if (done < 0 || Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Once collected, the PID may be given to another process, so it is forgotten at once and
    // never signalled again.
    pid_ = -1;
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

std::optional<int> ServerProcess::stop(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0) {
        return std::nullopt;
    }
    kill(pid_, SIGTERM);
    auto status = waitForExit(timeout);
    if (pid_ > 0) {
        // It ignored SIGTERM: end our own child so that no test leaves it behind.
        kill(pid_, SIGKILL);
        waitForExit(std::chrono::seconds(5));
        return std::nullopt;
    }
    return status;
}

TempFolder::TempFolder()
{
    // mkdtemp() replaces the six X characters inside the string itself. If it fails, path_ stays
    // empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "arpenwell-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
        path_ = pattern;
    }
}

TempFolder::~TempFolder()
{
    if (!path_.empty()) {
        // The overload with an error code reports failures without throwing, which matters in a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace integration
