/*
 * Answers HTTP requests from tables that a test fills in, and records each path asked for. The
 * handler runs on the HTTP library's threads while the test sets answers and reads counts, so
 * held_, listAnswers_, icons_ and requests_ are touched under mutex_. The constructor returns once
 * the server is running; the destructor lets held requests go, stops the server and then joins its
 * thread.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The promotion server's files over real HTTP on 127.0.0.1, on a free port,
// for the life of a test: the apps list and the icons below the prefix.
class PromotionServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };

    PromotionServer()
    {
        server_.Get(R"(/zembrixPromotion/zembrixiosgame/(.*))",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        std::unique_lock<std::mutex> lock(mutex_);
                        const std::string path = req.matches[1];
                        // Recorded before the wait, so a test can see that a held list request has
                        // arrived.
                        requests_.push_back(path);
                        if (path == "giftList.xml") {
                            // Waiting gives up the mutex, so holdList and the counters still work
                            // meanwhile. After 10 seconds the request is answered even if the list
                            // is still held.
                            released_.wait_for(lock, std::chrono::seconds(10), [this] { return !held_; });
                        }
                        Answer answer{404, "not found"};
                        if (path == "giftList.xml") {
                            if (!listAnswers_.empty()) {
                                answer = listAnswers_.front();
                                // With answers A and B, requests get A, B, B and so on. With no
                                // answers set, the 404 above stands.
                                if (listAnswers_.size() > 1) {
                                    listAnswers_.pop_front();
                                }
                            }
                        } else if (const auto icon = icons_.find(path); icon != icons_.end()) {
                            answer = icon->second;
                        }
                        res.status = answer.status;
                        res.set_content(answer.body, "application/octet-stream");
                    });
        // The port is known before the thread starts, so address() never races with it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~PromotionServer()
    {
        // A handler still waiting would delay the shutdown until its timeout.
        holdList(false);
        server_.stop();
        thread_.join();
    }
    // The handler and the thread both capture this, so the object must not be copied or moved.
    PromotionServer(const PromotionServer&) = delete;
    PromotionServer& operator=(const PromotionServer&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // Answers in turn; the last one stays.
    void answerList(std::vector<Answer> answers)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listAnswers_.assign(answers.begin(), answers.end());
    }
    // While held, requests for the list wait (a few seconds at most) unanswered.
    void holdList(bool held)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = held;
        }
        released_.notify_all();
    }
    // The path is the part after the prefix and must match exactly. An icon stored as giftList.xml
    // is never served, because the list is handled first.
    void serveIcon(const std::string& path, Answer answer)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        icons_[path] = std::move(answer);
    }
    int requestCount(const std::string& path) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int count = 0;
        for (const std::string& request : requests_) {
            count += request == path ? 1 : 0;
        }
        return count;
    }
    std::vector<std::string> requests() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::deque<Answer> listAnswers_;
    std::map<std::string, Answer> icons_;
    std::vector<std::string> requests_;
};
