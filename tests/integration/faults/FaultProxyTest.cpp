// The proxy itself, against an echo server on loopback: each fault does what
// the client tests rely on (a pass-through proxy would make them prove nothing).
#include "integration/faults/FaultProxy.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace integration {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Echoes every connection back until it closes.
class EchoServer {
public:
    EchoServer()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~EchoServer()
    {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    int port() const { return port_; }

private:
    void serve()
    {
        std::vector<int> clients;
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (int c : clients) {
                fds.push_back({c, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 20) <= 0) {
                continue;
            }
            if (fds[0].revents & POLLIN) {
                clients.push_back(accept(listener_, nullptr, nullptr));
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    continue;
                }
                char buffer[4096];
                const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0 || send(fds[i].fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n) {
                    close(fds[i].fd);
                    clients.erase(std::find(clients.begin(), clients.end(), fds[i].fd));
                }
            }
        }
        for (int c : clients) {
            close(c);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Exchange {
    size_t echoed = 0;
    bool reset = false;
    double seconds = 0.0;
};

// Sends `bytes` and reads the echo until it is whole, the link ends or `patience` passes.
Exchange exchange(int port, size_t bytes, std::chrono::milliseconds patience = std::chrono::seconds(20))
{
    Exchange result;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const auto start = Clock::now();
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        result.reset = true;
        return result;
    }
    const std::string payload(bytes, 'x');
    send(fd, payload.data(), payload.size(), MSG_NOSIGNAL);
    const auto deadline = start + patience;
    while (result.echoed < bytes && Clock::now() < deadline) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 20) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            result.reset = true;
            break;
        }
        result.echoed += static_cast<size_t>(n);
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(fd);
    return result;
}

TEST(FaultProxyTest, EachFaultShapesTheTrafficAsNamed)
{
    EchoServer echo;
    // Only lower bounds on the time: a shaped link can never be quicker than its
    // fault allows, while a loaded machine only ever makes it slower.
    struct Case {
        const char* name;
        std::vector<std::string> fault;
        size_t echoed;
        bool reset;
        double minSeconds;
    };
    const std::vector<Case> cases = {
        {"pass", {}, 1000, false, 0.0},
        {"delay both ways", {"--delay", "200"}, 1000, false, 0.38},
        {"slow both ways", {"--slow", "2000"}, 1000, false, 0.4},      // 1000 B up, 1000 B down
        {"cut after 600 bytes", {"--cut-after", "600"}, 0, true, 0.0}, // 600 up, then a reset
        {"no faulty connections", {"--cut-after", "0", "--faulty", "0"}, 1000, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultProxy proxy;
        ASSERT_TRUE(proxy.start(echo.port(), c.fault));
        const Exchange got = exchange(proxy.port(), 1000);
        EXPECT_EQ(got.echoed, c.echoed);
        EXPECT_EQ(got.reset, c.reset);
        EXPECT_GE(got.seconds, c.minSeconds);
    }
    // Nothing ever comes back, however long one waits; the link stays open.
    FaultProxy drop;
    ASSERT_TRUE(drop.start(echo.port(), {"--drop"}));
    const Exchange dropped = exchange(drop.port(), 1000, std::chrono::milliseconds(500));
    EXPECT_EQ(dropped.echoed, 0u);
    EXPECT_FALSE(dropped.reset);
}

TEST(FaultProxyTest, HealingPassesNewConnectionsAndBreakingReachesOpenOnes)
{
    EchoServer echo;
    FaultProxy proxy;
    ASSERT_TRUE(proxy.start(echo.port(), {"--cut-after", "0"}));
    EXPECT_TRUE(exchange(proxy.port(), 100).reset);
    proxy.heal();
    EXPECT_EQ(exchange(proxy.port(), 100).echoed, 100u);

    // An open connection that passed bytes so far (past the cut mark of 0)
    // is reset at its next byte.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(proxy.port());
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    char byte = 0;
    ASSERT_EQ(send(fd, "y", 1, MSG_NOSIGNAL), 1);
    ASSERT_EQ(recv(fd, &byte, 1, 0), 1);
    proxy.breakAll();
    send(fd, "x", 1, MSG_NOSIGNAL);
    pollfd wait{fd, POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 20000), 1);
    EXPECT_LE(recv(fd, &byte, 1, 0), 0) << "the link was reset, not echoed";
    close(fd);
    EXPECT_EQ(proxy.connections(), 3) << proxy.log();
}

} // namespace
} // namespace integration
