#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace engine {

class HttpRequest;
class HttpWorker;

// Sends HTTP requests on its own worker thread and hands every answer to
// the request's callback on the main thread, in a later frame than the send
// (through MainThreadQueue), for every outcome: success, HTTP error status,
// refused connection, time-out, bad URL.
class HttpClient {
public:
    static HttpClient* getInstance();
    // Stops the worker and waits for it. Answers not yet delivered are
    // dropped; the next getInstance() starts afresh.
    static void destroyInstance();

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Process-wide time-outs in seconds (at least 1), copied into each
    // request when it is sent: changing them later leaves requests already
    // sent as they were. Connect: the longest wait for the connection.
    // Read: once connected, the longest time the transfer may go without a
    // single byte either way (request body out, answer in).
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const { return readTimeout_; }

    // Starts the transfer at once, alongside any others under way. Main
    // thread only; the client holds a reference until the answer is in.
    void sendImmediate(HttpRequest* request);

private:
    struct Deliveries;
    HttpClient();

    std::atomic<int> connectTimeout_{30};
    std::atomic<int> readTimeout_{60};
    uint64_t nextId_ = 1;
    std::shared_ptr<Deliveries> deliveries_;
    std::unique_ptr<HttpWorker> worker_; // declared last: stopped first
};

} // namespace engine
