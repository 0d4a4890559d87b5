/*
 * Declares the working state of one client connection and the steps that move it along, split by
 * thread. A public call's arguments travel by value inside a Command, so the network thread never
 * reaches back into the caller's data. Phase, the address list, the package reader, the send
 * buffer and the deadlines belong to the network thread and need no lock; the fields under mutex_
 * are where the threads meet.
 */
#pragma once

#include "pomelo/Client.h"
#include "pomelo/Message.h"
#include "pomelo/Package.h"
#include "pomelo/PendingRequests.h"
#include "pomelo/RouteDictionary.h"
#include "pomelo/TcpSocket.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pomelo {

// The client's insides: calls from any thread put commands in a queue under
// one mutex; the network thread owns the socket, the timers and the pending
// requests, and is the only one to call listeners and callbacks.
struct Client::Impl {
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    explicit Impl(const ClientConfig& config);

    void start();
    void requestStop();
    void join();
    void detach();
    bool isNetworkThread() const;

    int addListener(std::shared_ptr<EventListener> listener);
    void removeListener(int id);
    Result connect(const std::string& host, int port, const std::string& handshakeUser);
    Result disconnect();
    // Reads the atomic copy instead of taking mutex_, so polling never waits for a thread that
    // holds the lock. The answer may be out of date by the time the caller acts on it.
    State state() const { return static_cast<State>(stateMirror_.load(std::memory_order_acquire)); }
    uint32_t request(const std::string& route, const std::string& body, std::chrono::milliseconds timeout,
                     ResponseCallback callback, Result refusal);
    Result notify(const std::string& route, const std::string& body);

private:
    struct Command {
        enum class Kind { Connect, Disconnect, Request, Notify, Stop } kind = Kind::Stop;
        std::string host;
        int port = 0;
        std::string handshakeUser;
        PendingRequest request;
        Result refusal = Result::Ok;
        Message notification;
    };

    // Finer than State, which has a single Connecting value and cannot tell a TCP connect from a
    // handshake.
    enum class Phase { Idle, TcpConnecting, Handshaking, Open, WaitingRetry };

    void pushCommand(Command command);
    void setStateLocked(State state);
    void setState(State state);

    // Network thread.
    void run();
    void processCommands();
    void handleRequestCommand(Command& command);
    void handleTimers(TimePoint now);
    int pollTimeoutMs(TimePoint now) const;
    void handleSocket(short revents);
    void readAvailable();
    void handlePackage(Package package);
    void handleHandshakeReply(const std::string& body);
    void handleData(const std::string& body);
    void flush();
    void handleWriteError();

    void startAttempt();
    void tryNextAddress(std::string lastError);
    void connectError(const std::string& reason);
    void scheduleRetryOrGiveUp();
    void connectionLost(EventType type, const std::string& reason);
    void endSession(State next, EventType type, const std::string& reason);
    void closeSocket();

    void sendRequest(PendingRequest request);
    bool queueBytes(std::string bytes);
    void answer(PendingRequest request, Result result, std::string body = {});
    void answerAll(Result result);
    void emit(EventType type, std::string route, std::string body, std::string reason);

    const ClientConfig config_;

    // Shared between threads, guarded by mutex_.
    mutable std::mutex mutex_;
    State stateLocked_ = State::Inited;
    // Must start equal to stateLocked_, or early polls would disagree with the locked value.
    std::atomic<int> stateMirror_{static_cast<int>(State::Inited)};
    std::vector<Command> commands_;
    // Shared ownership: a copy of the pointer keeps a listener alive even if its entry is removed
    // meanwhile.
    std::vector<std::pair<int, std::shared_ptr<EventListener>>> listeners_;
    int nextListenerId_ = 1;
    uint32_t nextRequestId_ = 1;
    WakeSignal wake_;
    // A std::thread that is still joinable when destroyed ends the process, so join() or detach()
    // has to come first. The network thread's fields below are destroyed before this one.
    std::thread thread_;
    bool started_ = false; // written before any other thread can see this object

    // Network thread only.
    bool running_ = true;
    Phase phase_ = Phase::Idle;
    std::string host_;
    int port_ = 0;
    std::string handshakeUser_;
    std::vector<SocketAddress> addresses_;
    size_t addressIndex_ = 0;
    TcpSocket socket_;
    // Has no default constructor, so the body limit must be given at construction. A failure
    // sticks until reset().
    PackageReader reader_;
    std::string sendBuffer_;
    std::string writeError_;
    RouteDictionary dictionary_;
    std::chrono::milliseconds heartbeatInterval_{0};
    // A default TimePoint is the clock's epoch, so a deadline means nothing until it has been set.
    TimePoint connectDeadline_{};
    TimePoint retryAt_{};
    TimePoint nextHeartbeat_{};
    TimePoint heartbeatDeadline_{};
    bool heartbeatSent_ = false;
    int attempt_ = 0;
    PendingRequests pending_;
    // Kept as messages, not bytes, because encoding needs the route dictionary that arrives with
    // the handshake reply.
    std::deque<Message> waitingNotifies_;
};

} // namespace pomelo
