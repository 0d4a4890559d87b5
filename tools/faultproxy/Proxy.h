// The proxy's event loop: one thread, non-blocking sockets, a poll per turn.
#pragma once

#include "Options.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace faultproxy {

class Proxy {
public:
    explicit Proxy(Options options);
    ~Proxy();
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;

    // Listens on 127.0.0.1; the port, or -1 with errno set.
    int bind();
    // Who gets the fault: the first --faulty connections, nobody new
    // (healed), or every connection, open ones included (broken).
    enum class Mode { Normal, Healed, Broken };
    // Serves until `stop` turns true; both are checked at least every 20 ms.
    void run(const std::atomic<bool>& stop, const std::atomic<Mode>& mode);

    int connectionsSeen() const { return nextId_ - 1; }

private:
    using Clock = std::chrono::steady_clock;
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
        size_t sent = 0;
    };
    // One way of a connection: bytes read from one socket, waiting for the other.
    struct Direction {
        std::deque<Chunk> pending;
        size_t pendingBytes = 0;
        bool ended = false;    // the source closed its side
        bool shutDown = false; // passed on to the destination
        size_t passed = 0;
        double tokens = 0.0; // slow: bytes that may go now
        Clock::time_point refilled = Clock::now();
    };
    struct Connection {
        int id = 0;
        int client = -1;
        int server = -1;
        bool serverReady = false;
        Fault fault;
        Direction up;   // client to server
        Direction down; // server to client
        bool done = false;
    };

    void acceptAll(Mode mode);
    void breakOpenConnections();
    void serve(Connection& c, short clientEvents, short serverEvents);
    // Reads what the source has; false when the connection must end.
    bool readInto(Connection& c, int source, Direction& way);
    // Sends what is due; false when the connection must end.
    bool writeDue(Connection& c, int destination, Direction& way);
    bool hasDue(const Connection& c, const Direction& way, Clock::time_point now) const;
    Clock::time_point nextWake(const Connection& c) const;
    void finish(Connection& c, bool reset, const char* why);
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    Options options_;
    int listener_ = -1;
    int nextId_ = 1;
    bool broken_ = false;
    Mode seenMode_ = Mode::Normal;
    std::vector<std::unique_ptr<Connection>> connections_;
    FILE* log_ = nullptr;
};

} // namespace faultproxy
