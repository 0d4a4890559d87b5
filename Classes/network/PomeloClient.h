#pragma once

#include "pomelo/Client.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The game's side of the battle-server protocol client. The client calls
// back on its own network thread; this class copies every event and every
// request result into a queue there and hands them to the callbacks on the
// main thread, once per frame, in update(). Callbacks never run under the lock.
class PomeloClient {
public:
    // Push callbacks take the message body; a request callback takes the
    // client's result (0 success, negative a failure such as a time-out or a
    // connection that ended) and the reply text (empty on failure).
    using MessageCallback = std::function<void(const char* message)>;
    using RequestCallback = std::function<void(int result, const char* response)>;

    struct EventCbData {
        int type = 0;       // pomelo::EventType
        std::string first;  // a push's route
        std::string second; // a push's body
    };
    struct RequestCbData {
        int result = 0; // pomelo::Result
        std::string response;
        std::string route;
        uint32_t requestId = 0;
    };

    // Guards the two queues of every client, and nothing else.
    static std::mutex eventLock;

    static std::unique_ptr<PomeloClient> createClient(const pomelo::ClientConfig& config = {});
    ~PomeloClient();
    PomeloClient(const PomeloClient&) = delete;
    PomeloClient& operator=(const PomeloClient&) = delete;

    // The client's result: 0 when an attempt started.
    int connect(const char* host, int port, const char* handshakeOpts);
    int disconnect();
    int getState() const;

    // Sends and keeps the callback for this very request, so that each
    // answer reaches the request it answers. Every request is answered
    // exactly once, failures included. Returns the request's id.
    uint32_t requestWithTimeout(const char* route, const char* msg, int timeoutSeconds,
                                RequestCallback callback);
    // Replaces the callback of a push name. Returns 0.
    int registerEventCb(const char* name, MessageCallback callback);

    // Main thread, once per frame: runs the queued pushes, then the queued
    // request results, oldest first. Returns the other events (connection
    // changes) in the order they came, for the connection watch.
    std::vector<pomelo::EventType> update(float dt);

    // Queued items not yet handed out (tests).
    size_t queuedCount() const { return queues_->count.load(); }

private:
    struct Queues {
        std::vector<EventCbData> events;
        std::vector<RequestCbData> requests;
        std::atomic<size_t> count{0}; // so that an empty frame costs no lock
    };
    class Listener;

    explicit PomeloClient(const pomelo::ClientConfig& config);

    static void eventCb(const std::shared_ptr<Queues>& queues, const pomelo::Event& event);
    static void requestCb(const std::shared_ptr<Queues>& queues, const pomelo::Response& response);

    std::shared_ptr<Queues> queues_; // shared with the network thread's callbacks
    std::unique_ptr<pomelo::Client> client_;
    int handlerId_ = 0;
    std::map<std::string, MessageCallback> routeMap_;     // push name -> callback
    std::map<uint32_t, RequestCallback> pendingRequests_; // request id -> callback
};
