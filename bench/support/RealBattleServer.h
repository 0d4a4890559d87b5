// The real battle server of tools/battleserver on free loopback ports, for
// benchmarks: started with its run script (which records the PIDs it started)
// and stopped with that script by exactly those PIDs.
#pragma once

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace benchsupport {

// The constructor starts the server and the destructor stops it, so the object must outlive every
// connection to it. Failure to start is reported only through ready(), which callers check before
// using port(). Copying is deleted because each copy's destructor would stop the same server.
class RealBattleServer {
public:
    struct Options {
        int countdownMs = 10;
        int pointIntervalMs = 60000; // no periodic pushes in between
        int heartbeatSeconds = 30;
        int botWaitMs = 0; // 0: no computer opponents
        int gameLimitMs = 300000;
        int autoStartMs = 0; // 0: only seat 1 starts a room
    };

    explicit RealBattleServer(const Options& options)
    {
        // Each of up to four attempts takes a new port and, with it, a new state folder, so a
        // retry does not meet the files of the attempt before.
        for (int attempt = 0; attempt < 4 && !ready_; ++attempt) {
            port_ = freePort();
            stateDir_ = std::string(ARPENWELL_BENCH_SOURCE_DIR) + "/build/battleserver-bench/" +
                        std::to_string(port_);
            std::ostringstream command;
            // The paths are in single quotes so that spaces in them survive the shell. The owner
            // PID is this benchmark's own process.
            command << "node '" << script() << "' --port " << port_ << " --bot-wait-ms " << options.botWaitMs
                    << " --game-limit-ms " << options.gameLimitMs << " --auto-start-ms "
                    << options.autoStartMs << " --countdown-ms " << options.countdownMs
                    << " --point-interval-ms " << options.pointIntervalMs << " --heartbeat "
                    << options.heartbeatSeconds << " --song 3 --owner-pid " << ::getpid() << " --state-dir '"
                    << stateDir_ << "' 2>&1";
            const std::string output = capture(command.str());
            // The script's output decides, not its exit status: only a ready line naming this very
            // port counts.
            ready_ = output.find("ready on 127.0.0.1:" + std::to_string(port_)) != std::string::npos;
        }
    }
    // Finds the server by the state folder of the last attempt and runs even when ready_ is false,
    // so a last attempt that came up without its ready line is also told to stop.
    ~RealBattleServer() { capture("node '" + script() + "' --stop --state-dir '" + stateDir_ + "' 2>&1"); }
    RealBattleServer(const RealBattleServer&) = delete;
    RealBattleServer& operator=(const RealBattleServer&) = delete;

    bool ready() const { return ready_; }
    int port() const { return port_; }

private:
    static std::string script()
    {
        return std::string(ARPENWELL_BENCH_SOURCE_DIR) + "/tools/battleserver/run";
    }

    // Blocks until the command closes its output, then returns stdout; callers add 2>&1 to get
    // errors too. If the shell cannot be started the result is empty, which the constructor takes
    // as not ready.
    static std::string capture(const std::string& command)
    {
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            return output;
        }
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        ::pclose(pipe);
        return output;
    }

    // Below the ephemeral range, so no outgoing connection takes it meanwhile.
    static int freePort()
    {
        // Static, so a retry continues the sequence instead of repeating it. Mixing in the PID
        // helps benchmarks running side by side to pick different ports.
        static std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
        for (;;) {
            // Gives 20000 to 31999; the default ephemeral range on Linux starts at 32768.
            const int port = 20000 + static_cast<int>(random() % 12000);
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port));
            // A successful bind shows the port is free now, but the socket is closed again so that
            // the server can have it. Another process may still take it in between, which the
            // retries in the constructor allow for.
            const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            if (free) {
                return port;
            }
        }
    }

    int port_ = 0;
    std::string stateDir_;
    bool ready_ = false;
};

} // namespace benchsupport
