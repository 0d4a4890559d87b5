#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// A real HTTP server on 127.0.0.1 and a free port, for one test. Each GET
// path answers from a queue of scripted replies (the last one repeats);
// requests are counted per path.
class LoopbackHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };

    LoopbackHttpServer()
    {
        server_.Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++hits_[request.path];
            auto& queue = replies_[request.path];
            if (queue.empty()) {
                response.status = 404;
                return;
            }
            const Reply reply = queue.front();
            if (queue.size() > 1) {
                queue.pop_front();
            }
            response.status = reply.status;
            response.set_content(reply.body, "application/xml");
        });
        server_.set_keep_alive_max_count(1); // close after each answer, so stop() never waits on idle clients
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackHttpServer()
    {
        server_.stop();
        thread_.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void script(const std::string& path, std::deque<Reply> replies)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = std::move(replies);
    }
    int hits(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return hits_[path];
    }
    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::deque<Reply>> replies_;
    std::map<std::string, int> hits_;
};

// Steps frames until the condition holds; the wall-clock limit only ends a hung test.
template <typename Driver, typename Condition>
bool stepUntil(Driver& driver, Condition condition,
               std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        driver.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace testsupport
