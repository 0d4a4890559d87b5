// Runs a local server program for a test: starts it, waits for its "listening on HOST:PORT"
// line, and stops it by its own PID with SIGTERM.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace integration {

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // True once the program printed its listening line within the time-out.
    bool start(const std::string& program, const std::vector<std::string>& args,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // SIGTERM, then waits; the exit status, or nullopt when it had to be killed or was not running.
    std::optional<int> stop(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits for the program to end by itself (for programs that refuse to start).
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    const std::string& listeningLine() const { return line_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int port_ = 0;
    std::string line_;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);

} // namespace integration
