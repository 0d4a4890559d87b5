/*
 * Carries events and request results from the protocol client's network thread to the thread that
 * calls update(). The listener and a lambda per request copy what arrives into a shared Queues
 * object under eventLock; update() swaps the queues out and finds the callbacks in routeMap_ and
 * pendingRequests_. Those maps have no lock, so registering, requesting and updating belong on one
 * thread.
 */
#include "network/PomeloClient.h"

#include <chrono>
#include <utility>

std::mutex PomeloClient::eventLock;

// Runs on the network thread; holds the queues, not the client, so that it
// stays safe whatever the order of tear-down.
class PomeloClient::Listener : public pomelo::EventListener {
public:
    explicit Listener(std::shared_ptr<Queues> queues) : queues_(std::move(queues)) {}
    void onEvent(const pomelo::Event& event) override { PomeloClient::eventCb(queues_, event); }

private:
    std::shared_ptr<Queues> queues_;
};

std::unique_ptr<PomeloClient> PomeloClient::createClient(const pomelo::ClientConfig& config)
{
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<PomeloClient>(new PomeloClient(config));
}

PomeloClient::PomeloClient(const pomelo::ClientConfig& config)
    : queues_(std::make_shared<Queues>()), client_(std::make_unique<pomelo::Client>(config))
{
    handlerId_ = client_->addListener(std::make_shared<Listener>(queues_));
}

PomeloClient::~PomeloClient()
{
    client_->removeListener(handlerId_);
    client_.reset(); // ends the network thread; answers still due go to the queues, unread
}

int PomeloClient::connect(const char* host, int port, const char* handshakeOpts)
{
    return static_cast<int>(client_->connect(host ? host : "", port, handshakeOpts ? handshakeOpts : ""));
}

int PomeloClient::disconnect()
{
    return static_cast<int>(client_->disconnect());
}

int PomeloClient::getState() const
{
    return static_cast<int>(client_->state());
}

uint32_t PomeloClient::requestWithTimeout(const char* route, const char* msg, int timeoutSeconds,
                                          RequestCallback callback)
{
    // A local copy lets the lambda capture the queues without capturing this.
    std::shared_ptr<Queues> queues = queues_;
    const uint32_t id =
        client_->request(route ? route : "", msg ? msg : "", std::chrono::seconds(timeoutSeconds),
                         [queues](const pomelo::Response& response) { requestCb(queues, response); });
    // The answer can only be handed out by a later update() on this thread,
    // so keeping the callback after the send is in time.
    pendingRequests_[id] = std::move(callback);
    return id;
}

int PomeloClient::registerEventCb(const char* name, MessageCallback callback)
{
    // An empty callback silences the name, since update() tests for one before calling. The name
    // "onConnected" also receives the client's Connected event.
    routeMap_[name ? name : ""] = std::move(callback);
    return 0;
}

void PomeloClient::eventCb(const std::shared_ptr<Queues>& queues, const pomelo::Event& event)
{
    EventCbData data;
    data.type = static_cast<int>(event.type);
    data.first = event.route;
    data.second = event.body;
    // Taken only after the texts are copied, which keeps the locked part short. The count is
    // raised inside it so that it agrees with the queues whenever the lock is free.
    std::lock_guard<std::mutex> lock(eventLock);
    queues->events.push_back(std::move(data));
    queues->count.fetch_add(1);
}

void PomeloClient::requestCb(const std::shared_ptr<Queues>& queues, const pomelo::Response& response)
{
    RequestCbData data;
    data.result = static_cast<int>(response.result);
    data.response = response.body;
    data.route = response.route;
    data.requestId = response.requestId;
    std::lock_guard<std::mutex> lock(eventLock);
    queues->requests.push_back(std::move(data));
    queues->count.fetch_add(1);
}

std::vector<pomelo::EventType> PomeloClient::update(float)
{
    std::vector<pomelo::EventType> connectionEvents;
    // Read without the lock: an item queued just after this test waits for the next call.
    if (queues_->count.load() == 0) {
        return connectionEvents;
    }
    std::vector<EventCbData> events;
    std::vector<RequestCbData> requests;
    {
        std::lock_guard<std::mutex> lock(eventLock);
        events.swap(queues_->events);
        requests.swap(queues_->requests);
        // Reset under the same lock as the swap; outside it, an item added in between would be
        // queued but not counted.
        queues_->count.store(0);
    }
    // Copies: a callback may register or send on its own name while it runs.
    for (const EventCbData& event : events) {
        const auto type = static_cast<pomelo::EventType>(event.type);
        // Pushes go only to their route's callback, Connected goes both to the returned list and
        // to "onConnected", and the rest are only returned.
        if (type != pomelo::EventType::Push && type != pomelo::EventType::Connected) {
            connectionEvents.push_back(type);
            continue;
        }
        if (type == pomelo::EventType::Connected) {
            connectionEvents.push_back(type);
        }
        const auto found = routeMap_.find(type == pomelo::EventType::Push ? event.first : "onConnected");
        if (found != routeMap_.end() && found->second) {
            MessageCallback callback = found->second;
            callback(type == pomelo::EventType::Push ? event.second.c_str() : "");
        }
    }
    // Results come after all events of this batch, even one that arrived before a push.
    for (const RequestCbData& request : requests) {
        const auto found = pendingRequests_.find(request.requestId);
        if (found == pendingRequests_.end()) {
            continue;
        }
        RequestCallback callback = std::move(found->second);
        // Erased before the call, because the callback may send a new request and so change the
        // map.
        pendingRequests_.erase(found);
        if (callback) {
            callback(request.result, request.response.c_str());
        }
    }
    return connectionEvents;
}
