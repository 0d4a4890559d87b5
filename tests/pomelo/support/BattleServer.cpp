/*
 * Starts a battle server for tests and talks to its control port. The constructor picks two free
 * ports, runs the start script through a shell and looks for the ready line in what it printed.
 * The destructor calls the same script with --stop and the same state directory. Control calls
 * each open their own connection, send one plain HTTP request and return the body of the reply.
 */
#include "BattleServer.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace pomelo::testing {

namespace {

std::string runScript()
{
    return std::string(ARPENWELL_SOURCE_DIR) + "/tools/battleserver/run";
}

// Blocks until the command closes its output and ends. The exit status is dropped, so callers have
// to judge success by the text. Stderr is caught only when the command itself redirects it with
// 2>&1.
std::string capture(const std::string& command)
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

// Returns a connected socket that the caller must close, or -1 with the socket already closed.
int connectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int freeLoopbackPort()
{
    // Below the ephemeral range, where outgoing connections cannot take it
    // between this check and the server's listen.
    // Seeded from the system's entropy: a seed of pid and time repeats in test
    // processes started a second apart, which then tried the same ports each time.
    static std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    for (;;) {
        // Gives 20000 to 31999.
        const int port = 20000 + static_cast<int>(random() % 12000);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // A successful bind shows that the port is free on loopback. Closing the probe socket
        // gives it up again, so nothing is reserved for the caller.
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free) {
            return port;
        }
    }
}

bool BattleServer::nodeAvailable()
{
    return std::system("command -v node >/dev/null 2>&1") == 0;
}

// Makes up to four attempts and does not throw when all of them fail, so a test must check ready()
// before it uses the server.
BattleServer::BattleServer(const Options& options)
{
    // Another test may pick the same ports at the same moment; the run script
    // notices and fails, and we try again with others.
    for (int attempt = 0; attempt < 4 && !ready_; ++attempt) {
        port_ = freeLoopbackPort();
        controlPort_ = freeLoopbackPort();
        while (controlPort_ == port_) {
            controlPort_ = freeLoopbackPort();
        }
        stateDir_ = std::string(ARPENWELL_BINARY_DIR) + "/battleserver-tests/" + std::to_string(port_);
        std::ostringstream command;
        command << "node '" << runScript() << "' --port " << port_ << " --control-port " << controlPort_
                << " --heartbeat " << options.heartbeatSeconds << " --bot-wait-ms " << options.botWaitMs
                << " --countdown-ms " << options.countdownMs << " --auto-start-ms " << options.autoStartMs
                << " --point-interval-ms " << options.pointIntervalMs << " --hold-ms " << options.holdMs
                << " --song " << options.song;
        if (options.gameLimitMs > 0) {
            command << " --game-limit-ms " << options.gameLimitMs;
        }
        command << " --owner-pid " << ::getpid() << " --state-dir '" << stateDir_ << "' 2>&1";
        // Output is appended across attempts, so startOutput() also shows why earlier ones failed.
        // The search below includes this attempt's port for the same reason: text left from
        // another port must not count.
        output_ += capture(command.str());
        ready_ = output_.find("ready on 127.0.0.1:" + std::to_string(port_)) != std::string::npos;
    }
}

BattleServer::~BattleServer()
{
    capture("node '" + runScript() + "' --stop --state-dir '" + stateDir_ + "' 2>&1");
}

std::string BattleServer::control(const std::string& method, const std::string& path,
                                  const std::string& body) const
{
    const int fd = connectLoopback(controlPort_);
    if (fd < 0) {
        return {};
    }
    std::ostringstream request;
    // HTTP/1.0 without keep-alive lets the server close the connection after its reply, and that
    // close ends the read loop without parsing a length.
    request << method << " " << path << " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            << "Content-Length: " << body.size() << "\r\n\r\n"
            << body;
    const std::string text = request.str();
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    pollfd entry{fd, POLLIN, 0};
    // The 3000 ms apply to each wait for data, not to the whole reply. A longer silence ends the
    // loop with what has arrived so far.
    while (::poll(&entry, 1, 3000) > 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        reply.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // The blank line ends the headers, and the 4 skips its two CRLF pairs. A reply cut off before
    // it gives an empty string.
    const size_t split = reply.find("\r\n\r\n");
    return split == std::string::npos ? std::string() : reply.substr(split + 4);
}

} // namespace pomelo::testing
