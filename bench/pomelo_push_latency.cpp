// Push delivery of the battle-server client on loopback.
// PushToConsumer: from the server's write of a push to the moment a consumer
// thread (standing in for the main thread) takes it from the queue the
// listener filled on the client's network thread; median and p99 in µs.
// SustainedPushMemory: resident memory of a client receiving 1,000 pushes a
// second, drained once per 16 ms frame, for ARPENWELL_BENCH_PUSH_SECONDS
// (default 5; 60 for the full minute).
#include "pomelo/Client.h"
#include "pomelo/Message.h"
#include "pomelo/Package.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Just enough of a server: accept one client, accept its handshake, then push.
class LoopbackPusher {
public:
    LoopbackPusher()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackPusher()
    {
        if (client_ >= 0) {
            ::close(client_);
        }
        ::close(listener_);
    }

    int port() const { return port_; }

    bool acceptAndHandshake()
    {
        pollfd entry{listener_, POLLIN, 0};
        if (::poll(&entry, 1, 3000) <= 0) {
            return false;
        }
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int one = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (!readPackage()) { // handshake
            return false;
        }
        write(pomelo::encodePackage(pomelo::PackageType::Handshake, R"({"code":200,"sys":{"heartbeat":0}})"));
        return readPackage(); // ack
    }

    // The timestamp is taken right before the write, as the server's own clock.
    void pushStamped()
    {
        pomelo::Message message;
        message.type = pomelo::MessageType::Push;
        message.route = "onPoint";
        message.body = R"({"data":{"points":[{"player_id":"p1","point":12,"is_over":0}]},"t":)" +
                       std::to_string(nowNs()) + "}";
        write(pomelo::encodePackage(pomelo::PackageType::Data, pomelo::encodeMessage(message, {})));
    }

private:
    bool readPackage()
    {
        std::string buffer;
        char chunk[1024];
        while (buffer.size() < 4 || buffer.size() < 4 + ((size_t(uint8_t(buffer[1])) << 16) |
                                                         (size_t(uint8_t(buffer[2])) << 8) | uint8_t(buffer[3]))) {
            pollfd entry{client_, POLLIN, 0};
            if (::poll(&entry, 1, 3000) <= 0) {
                return false;
            }
            const ssize_t n = ::recv(client_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                return false;
            }
            buffer.append(chunk, size_t(n));
        }
        return true;
    }
    void write(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += size_t(n);
        }
    }

    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
};

// What the game layer does: copy each push into a queue under its lock.
class QueueingListener : public pomelo::EventListener {
public:
    void onEvent(const pomelo::Event& event) override
    {
        if (event.type != pomelo::EventType::Push) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(event.body);
        ready_.notify_one();
    }

    bool waitOne(std::string& body, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!ready_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) {
            return false;
        }
        body = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }

    size_t drain()
    {
        std::deque<std::string> taken;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taken.swap(queue_);
        }
        return taken.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> queue_;
};

bool waitConnected(const pomelo::Client& client)
{
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (client.state() != pomelo::State::Connected && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return client.state() == pomelo::State::Connected;
}

long long stampOf(const std::string& body)
{
    const size_t at = body.rfind("\"t\":");
    return at == std::string::npos ? 0 : std::atoll(body.c_str() + at + 4);
}

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

void PushToConsumer(benchmark::State& state)
{
    LoopbackPusher server;
    pomelo::Client client;
    auto listener = std::make_shared<QueueingListener>();
    client.addListener(listener);
    client.connect("127.0.0.1", server.port());
    if (!server.acceptAndHandshake() || !waitConnected(client)) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<double> micros;
    std::string body;
    for (auto _ : state) {
        server.pushStamped();
        if (!listener->waitOne(body, std::chrono::seconds(2))) {
            state.SkipWithError("push lost");
            return;
        }
        const double us = double(nowNs() - stampOf(body)) / 1000.0;
        micros.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
}
BENCHMARK(PushToConsumer)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

void SustainedPushMemory(benchmark::State& state)
{
    const char* configured = std::getenv("ARPENWELL_BENCH_PUSH_SECONDS");
    const int seconds = configured ? std::max(1, std::atoi(configured)) : 5;
    for (auto _ : state) {
        LoopbackPusher server;
        pomelo::Client client;
        auto listener = std::make_shared<QueueingListener>();
        client.addListener(listener);
        client.connect("127.0.0.1", server.port());
        if (!server.acceptAndHandshake() || !waitConnected(client)) {
            state.SkipWithError("no connection");
            return;
        }
        std::atomic<bool> running{true};
        std::thread pusher([&] {
            auto next = Clock::now();
            while (running) {
                server.pushStamped();
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // settle
        listener->drain();
        const long startKb = residentKb();
        long peakKb = startKb;
        size_t received = 0;
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16)); // one frame
            received += listener->drain();
            peakKb = std::max(peakKb, residentKb());
        }
        running = false;
        pusher.join();
        state.counters["seconds"] = seconds;
        state.counters["pushes_per_s"] = double(received) / seconds;
        state.counters["rss_start_kb"] = double(startKb);
        state.counters["rss_peak_kb"] = double(peakKb);
        state.counters["rss_growth_kb"] = double(residentKb() - startKb);
    }
}
BENCHMARK(SustainedPushMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
