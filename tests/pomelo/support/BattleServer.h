#pragma once

#include <string>

namespace pomelo::testing {

// The real battle server (tools/battleserver) on free loopback ports, started
// with its run script and stopped by the PIDs that script recorded.
class BattleServer {
public:
    struct Options {
        int heartbeatSeconds = 5;
        int countdownMs = 300;
        int autoStartMs = 0; // 0: only seat 1 starts a room
        int pointIntervalMs = 200;
        int holdMs = 60000;
        int song = 3;
        int botWaitMs = 0;   // 0: no computer opponents
        int gameLimitMs = 0; // 0: the server's own limit
    };

    static bool nodeAvailable();

    explicit BattleServer(const Options& options);
    BattleServer() : BattleServer(Options{}) {}
    ~BattleServer();
    BattleServer(const BattleServer&) = delete;
    BattleServer& operator=(const BattleServer&) = delete;

    bool ready() const { return ready_; }
    const std::string& startOutput() const { return output_; }
    int port() const { return port_; }

    // A call on the test control channel; returns the reply body ("" on failure).
    std::string control(const std::string& method, const std::string& path,
                        const std::string& body = "{}") const;

private:
    int port_ = 0;
    int controlPort_ = 0;
    std::string stateDir_;
    std::string output_;
    bool ready_ = false;
};

// A port that was free a moment ago.
int freeLoopbackPort();

} // namespace pomelo::testing
