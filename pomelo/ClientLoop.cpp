/*
 * Runs the network thread: callers append commands under mutex_ and wake the thread, which alone
 * works on the socket, the buffers and the pending requests. Each pass of run() takes the queued
 * commands, handles due timers, then polls until the socket, a command or the next deadline needs
 * attention. phase_ tracks the connection on that thread, while stateLocked_ is what callers see
 * and can change ahead of it. Callbacks and listeners are called without mutex_ held, so they may
 * call the client again.
 */
#include "pomelo/ClientLoop.h"

#include "pomelo/Handshake.h"

#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <poll.h>
#include <system_error>

namespace pomelo {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
// Bounds one wake-up to 16 reads of 64 KiB, 1 MiB in total, so that a fast server cannot hold up
// commands and timers. poll reports what is left on the next pass.
constexpr int kMaxReadsPerWake = 16;
constexpr uint32_t kMaxRequestId = 0x7FFFFFFF;

} // namespace

Client::Impl::Impl(const ClientConfig& config) : config_(config), reader_(config.maxPackageBody)
{
}

// If either step fails, started_ stays false: connect() then returns Error and request() answers
// on the caller's thread.
void Client::Impl::start()
{
    if (wake_.fd() < 0) {
        engine::log("pomelo: no wake-up descriptor; the client cannot run");
        return;
    }
    try {
        thread_ = std::thread([this] { run(); });
        started_ = true;
    } catch (const std::system_error& error) {
        engine::log("pomelo: cannot start the network thread: %s", error.what());
    }
}

void Client::Impl::requestStop()
{
    Command command;
    command.kind = Command::Kind::Stop;
    pushCommand(std::move(command));
}

void Client::Impl::join()
{
    // Not joinable when start() failed, and joining such a thread object would throw.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void Client::Impl::detach()
{
    if (thread_.joinable()) {
        thread_.detach();
    }
}

bool Client::Impl::isNetworkThread() const
{
    // A thread that was not started has the default id, which no running thread shares, so this is
    // false then.
    return std::this_thread::get_id() == thread_.get_id();
}

int Client::Impl::addListener(std::shared_ptr<EventListener> listener)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int id = nextListenerId_++;
    // A null listener still uses up an id but is not stored, so emit() can call its entries
    // without a check.
    if (listener) {
        listeners_.emplace_back(id, std::move(listener));
    }
    return id;
}

void Client::Impl::removeListener(int id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const auto& entry) { return entry.first == id; }),
                     listeners_.end());
}

Result Client::Impl::connect(const std::string& host, int port, const std::string& handshakeUser)
{
    if (!started_) {
        return Result::Error;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    switch (stateLocked_) {
    case State::Connecting:
    case State::Connected:
        return Result::Ok;
    case State::Disconnecting:
        return Result::InvalidState;
    default:
        break;
    }
    // The state changes under the same lock that queues the command. A second connect() therefore
    // sees Connecting at once and does not queue another attempt.
    setStateLocked(State::Connecting);
    Command command;
    command.kind = Command::Kind::Connect;
    command.host = host;
    command.port = port;
    command.handshakeUser = handshakeUser;
    commands_.push_back(std::move(command));
    wake_.notify();
    return Result::Ok;
}

Result Client::Impl::disconnect()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stateLocked_ != State::Connecting && stateLocked_ != State::Connected) {
        return Result::InvalidState;
    }
    setStateLocked(State::Disconnecting);
    Command command;
    command.kind = Command::Kind::Disconnect;
    commands_.push_back(std::move(command));
    wake_.notify();
    return Result::Ok;
}

uint32_t Client::Impl::request(const std::string& route, const std::string& body,
                               std::chrono::milliseconds timeout, ResponseCallback callback, Result refusal)
{
    std::unique_lock<std::mutex> lock(mutex_);
    Command command;
    command.kind = Command::Kind::Request;
    command.request.id = nextRequestId_;
    // Ids wrap from 0x7FFFFFFF to 1, which leaves out 0.
    nextRequestId_ = nextRequestId_ >= kMaxRequestId ? 1 : nextRequestId_ + 1;
    command.request.route = route;
    // The deadline is fixed here, so time spent in the queue or waiting for a handshake counts
    // against it. A negative time-out is treated as zero.
    command.request.deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds(0));
    command.request.callback = std::move(callback);
    command.refusal = refusal;
    if (refusal == Result::Ok && stateLocked_ != State::Connecting && stateLocked_ != State::Connected) {
        command.refusal = Result::InvalidState;
    }
    if (command.refusal == Result::Ok) {
        command.request.body = body;
    }
    const uint32_t id = command.request.id;
    if (!started_) {
        // Nobody else will ever answer it: do it here, still exactly once.
        lock.unlock();
        answer(std::move(command.request), Result::InvalidState);
        return id;
    }
    // Refused requests take this way too, so that their callbacks run on the network thread like
    // the others.
    commands_.push_back(std::move(command));
    wake_.notify();
    return id;
}

Result Client::Impl::notify(const std::string& route, const std::string& body)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stateLocked_ != State::Connecting && stateLocked_ != State::Connected) {
        return Result::InvalidState;
    }
    Command command;
    command.kind = Command::Kind::Notify;
    command.notification.type = MessageType::Notify;
    command.notification.route = route;
    command.notification.body = body;
    commands_.push_back(std::move(command));
    wake_.notify();
    return Result::Ok;
}

void Client::Impl::pushCommand(Command command)
{
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back(std::move(command));
    wake_.notify();
}

// The caller must hold mutex_. Decisions that depend on the state read stateLocked_ under that
// lock; the atomic copy serves readers without it.
void Client::Impl::setStateLocked(State state)
{
    stateLocked_ = state;
    stateMirror_.store(static_cast<int>(state), std::memory_order_release);
}

void Client::Impl::setState(State state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    setStateLocked(state);
}

// ---- network thread ----

void Client::Impl::run()
{
    while (running_) {
        processCommands();
        if (!running_) {
            break;
        }
        handleTimers(Clock::now());

        // The second entry is passed to poll only while a socket is open; the wake-up descriptor
        // is watched in every pass.
        pollfd fds[2] = {{wake_.fd(), POLLIN, 0}, {-1, 0, 0}};
        nfds_t count = 1;
        if (socket_.isOpen()) {
            short events = POLLIN;
            // A non-blocking connect reports its end, good or bad, as writability. Later, POLLOUT
            // is asked for only while bytes are waiting, because an idle socket is nearly always
            // writable and poll would return at once in a busy loop.
            if (phase_ == Phase::TcpConnecting) {
                events = POLLOUT;
            } else if (!sendBuffer_.empty()) {
                events |= POLLOUT;
            }
            fds[1] = {socket_.fd(), events, 0};
            count = 2;
        }
        const int ready = ::poll(fds, count, pollTimeoutMs(Clock::now()));
        // A time-out or an interrupted poll needs no work here: the next pass runs the timers and
        // works out a new wait.
        if (ready <= 0) {
            continue;
        }
        if (fds[0].revents & POLLIN) {
            // Draining comes before the next pass takes the commands. A command queued after the
            // drain signals again, so its wake-up is not lost.
            wake_.drain();
        }
        if (count == 2 && fds[1].revents != 0) {
            handleSocket(fds[1].revents);
        }
    }
    // Requests still waiting or sent are answered with Reset before the thread ends, which keeps
    // the promise of one callback per request.
    closeSocket();
    phase_ = Phase::Idle;
    answerAll(Result::Reset);
}

void Client::Impl::processCommands()
{
    std::vector<Command> commands;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the queue out lets the commands run without the lock. A callback that queues a
        // new command neither deadlocks nor changes the vector being walked; its command is taken
        // in the next pass.
        commands.swap(commands_);
    }
    for (auto& command : commands) {
        switch (command.kind) {
        case Command::Kind::Stop:
            // This leaves the switch, not the loop, so requests behind the stop in this batch are
            // still taken up and get an answer.
            running_ = false;
            break;
        case Command::Kind::Connect:
            if (phase_ == Phase::Idle) {
                host_ = command.host;
                port_ = command.port;
                handshakeUser_ = command.handshakeUser;
                attempt_ = 0;
                startAttempt();
            }
            break;
        case Command::Kind::Disconnect:
            // A kick or a refused handshake may have ended the session after disconnect() queued
            // this. The state is then no longer Disconnecting, and a stale command must not end a
            // connection that a newer connect() asked for.
            if (state() == State::Disconnecting) {
                endSession(State::Inited, EventType::Disconnect, "disconnected");
            }
            break;
        case Command::Kind::Request:
            handleRequestCommand(command);
            break;
        case Command::Kind::Notify:
            if (phase_ == Phase::Open) {
                queueBytes(
                    encodePackage(PackageType::Data, encodeMessage(command.notification, dictionary_)));
            } else if (phase_ != Phase::Idle) {
                waitingNotifies_.push_back(std::move(command.notification));
            }
            break;
        }
    }
    // Sending in the loop above may have failed, and flush() merely records that, so the failure
    // is acted on once the batch is done.
    handleWriteError();
}

void Client::Impl::handleWriteError()
{
    if (writeError_.empty() || !socket_.isOpen()) {
        return;
    }
    // Copied because closeSocket() clears writeError_ before the reason reaches the listeners.
    const std::string reason = writeError_;
    if (phase_ == Phase::Handshaking) {
        connectError(reason);
    } else {
        connectionLost(EventType::UnexpectedDisconnect, reason);
    }
}

void Client::Impl::handleRequestCommand(Command& command)
{
    if (command.refusal != Result::Ok) {
        answer(std::move(command.request), command.refusal);
        return;
    }
    switch (phase_) {
    case Phase::Open:
        sendRequest(std::move(command.request));
        break;
    case Phase::Idle:
        // The connection ended between the call and now.
        answer(std::move(command.request), Result::Reset);
        break;
    default:
        // Held while connecting, shaking hands or waiting for a retry. handleHandshakeReply()
        // sends these requests, unless their time-out comes first.
        pending_.addWaiting(std::move(command.request));
        break;
    }
}

void Client::Impl::handleTimers(TimePoint now)
{
    // Runs in every phase, so a request also times out while there is no connection yet.
    for (auto& request : pending_.takeExpired(now)) {
        answer(std::move(request), Result::Timeout);
    }
    switch (phase_) {
    case Phase::TcpConnecting:
    case Phase::Handshaking:
        if (now >= connectDeadline_) {
            connectError("connect timed out");
        }
        break;
    case Phase::WaitingRetry:
        if (now >= retryAt_) {
            startAttempt();
        }
        break;
    case Phase::Open:
        // An interval of zero from the handshake turns heartbeats off. With 30 s, ours goes out 30
        // s after the server's last one, and 60 s without another ends the connection.
        // heartbeatSent_ keeps it to one per interval.
        if (heartbeatInterval_.count() > 0) {
            if (now >= heartbeatDeadline_) {
                connectionLost(EventType::UnexpectedDisconnect, "heartbeat timed out");
            } else if (!heartbeatSent_ && now >= nextHeartbeat_) {
                heartbeatSent_ = true;
                queueBytes(encodePackage(PackageType::Heartbeat));
                handleWriteError();
            }
        }
        break;
    case Phase::Idle:
        break;
    }
}

int Client::Impl::pollTimeoutMs(TimePoint now) const
{
    std::optional<TimePoint> next = pending_.nextDeadline();
    auto consider = [&next](TimePoint at) {
        if (!next || at < *next) {
            next = at;
        }
    };
    switch (phase_) {
    case Phase::TcpConnecting:
    case Phase::Handshaking:
        consider(connectDeadline_);
        break;
    case Phase::WaitingRetry:
        consider(retryAt_);
        break;
    case Phase::Open:
        if (heartbeatInterval_.count() > 0) {
            consider(heartbeatDeadline_);
            if (!heartbeatSent_) {
                consider(nextHeartbeat_);
            }
        }
        break;
    case Phase::Idle:
        break;
    }
    // Without a deadline poll waits with no limit; a command or the socket ends the wait.
    if (!next) {
        return -1;
    }
    if (*next <= now) {
        return 0;
    }
    // Rounded up: with 0.4 ms left, rounding down would give 0 and poll would spin until the
    // deadline. The cap of one hour keeps the value within an int, and waking early just computes
    // the wait again.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
    return static_cast<int>(std::min<long long>(wait, 60 * 60 * 1000));
}

void Client::Impl::handleSocket(short revents)
{
    if (phase_ == Phase::TcpConnecting) {
        std::string error;
        if (socket_.finishConnect(error)) {
            phase_ = Phase::Handshaking;
            // Nothing from an earlier connection may reach the new one: the reader starts at a
            // package boundary and the handshake is the first thing in the send buffer.
            reader_.reset();
            sendBuffer_.clear();
            writeError_.clear();
            queueBytes(encodePackage(PackageType::Handshake, buildHandshake(handshakeUser_)));
            handleWriteError();
        } else {
            ++addressIndex_;
            tryNextAddress(error);
        }
        return;
    }
    // Hang-ups and errors go through a read as well, which returns data that is still buffered
    // before it reports the end.
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        readAvailable();
    }
    if (socket_.isOpen() && (revents & POLLOUT)) {
        flush();
    }
    handleWriteError();
}

void Client::Impl::readAvailable()
{
    char buffer[kReadChunk];
    for (int i = 0; i < kMaxReadsPerWake && socket_.isOpen(); ++i) {
        size_t count = 0;
        std::string error;
        const auto status = socket_.readSome(buffer, sizeof buffer, count, error);
        if (status == TcpSocket::IoStatus::WouldBlock) {
            return;
        }
        // Before the handshake is done a failure counts as a failed attempt, which keeps waiting
        // requests for the retry. Afterwards it is a lost connection, which answers them with
        // Reset.
        if (status != TcpSocket::IoStatus::Done) {
            const std::string reason = status == TcpSocket::IoStatus::Closed ? "closed by the server" : error;
            if (phase_ == Phase::Handshaking) {
                connectError(reason);
            } else {
                connectionLost(EventType::UnexpectedDisconnect, reason);
            }
            return;
        }
        if (!reader_.feed(buffer, count)) {
            // The text is built first because both error paths reset the reader that holds the
            // announced length.
            const std::string reason =
                engine::formatString("package of %zu bytes is past the bound of %zu",
                                     reader_.announcedLength(), config_.maxPackageBody);
            engine::log("pomelo: %s", reason.c_str());
            if (phase_ == Phase::Handshaking) {
                connectError(reason);
            } else {
                connectionLost(EventType::ProtocolError, reason);
            }
            return;
        }
        // The phase is tested again for each package, since a kick or a bad message closes the
        // connection and resets the reader. Handling packages after each chunk also means that a
        // kick sent just before the server closes is seen before the close, so no reconnect
        // follows.
        while (reader_.hasPackage() && (phase_ == Phase::Handshaking || phase_ == Phase::Open)) {
            handlePackage(reader_.take());
        }
    }
}

void Client::Impl::handlePackage(Package package)
{
    switch (static_cast<PackageType>(package.type)) {
    case PackageType::Handshake:
        if (phase_ == Phase::Handshaking) {
            handleHandshakeReply(package.body);
        }
        return;
    case PackageType::Heartbeat:
        if (phase_ == Phase::Open) {
            const auto now = Clock::now();
            // A heartbeat from the server restarts both timers and allows the next one of ours;
            // Data packages do not move them.
            heartbeatSent_ = false;
            nextHeartbeat_ = now + heartbeatInterval_;
            heartbeatDeadline_ = now + 2 * heartbeatInterval_;
        }
        return;
    case PackageType::Data:
        if (phase_ == Phase::Open) {
            handleData(package.body);
        } else {
            connectError("data before the handshake finished");
        }
        return;
    case PackageType::Kick:
        // The session ends at Inited without a retry, and the package body becomes the event's
        // reason.
        endSession(State::Inited, EventType::Kicked, package.body);
        return;
    case PackageType::HandshakeAck:
        break;
    }
    // The length still frames the stream, so an unknown package is skipped.
    engine::log("pomelo: dropped a package of unknown type %u", unsigned(package.type));
}

void Client::Impl::handleHandshakeReply(const std::string& body)
{
    const HandshakeReply reply = parseHandshakeReply(body);
    // A refusal ends the session at once, unlike a time-out or a broken connection, which go
    // through connectError() and may be retried.
    if (reply.code != kHandshakeAccepted) {
        engine::log("pomelo: handshake refused with code %d", reply.code);
        endSession(State::Inited, EventType::ConnectFailed,
                   engine::formatString("handshake refused: %d", reply.code));
        return;
    }
    dictionary_ = reply.dictionary;
    heartbeatInterval_ = std::chrono::seconds(reply.heartbeatSeconds);
    // Queued before any request or notify, so the acknowledgement is ahead of the first data in
    // the byte stream.
    queueBytes(encodePackage(PackageType::HandshakeAck));
    const auto now = Clock::now();
    heartbeatSent_ = false;
    nextHeartbeat_ = now + heartbeatInterval_;
    heartbeatDeadline_ = now + 2 * heartbeatInterval_;
    phase_ = Phase::Open;
    attempt_ = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // If disconnect() was called meanwhile, the state stays Disconnecting so that its queued
        // command still ends the session.
        if (stateLocked_ == State::Connecting) {
            setStateLocked(State::Connected);
        }
    }
    for (auto& request : pending_.takeWaiting()) {
        sendRequest(std::move(request));
    }
    // Held notifies follow the held requests, so the order between the two kinds is not the order
    // of the calls.
    for (auto& notification : waitingNotifies_) {
        queueBytes(encodePackage(PackageType::Data, encodeMessage(notification, dictionary_)));
    }
    waitingNotifies_.clear();
    emit(EventType::Connected, {}, {}, {});
}

void Client::Impl::handleData(const std::string& body)
{
    DecodedMessage decoded = decodeMessage(body, dictionary_);
    if (!decoded.message) {
        engine::log("pomelo: dropped a message: %s", decoded.error.c_str());
        return;
    }
    Message& message = *decoded.message;
    switch (message.type) {
    case MessageType::Response: {
        auto request = pending_.takeSent(message.id);
        // A reply may arrive after its request has timed out. The request was answered then, so
        // the late reply is dropped and not answered twice.
        if (!request) {
            engine::log("pomelo: dropped a response to unknown request %u", message.id);
            return;
        }
        // An empty body is accepted as Ok; any other has to be valid JSON.
        if (!message.body.empty() && !nlohmann::json::accept(message.body)) {
            answer(std::move(*request), Result::InvalidJson);
        } else {
            answer(std::move(*request), Result::Ok, std::move(message.body));
        }
        return;
    }
    case MessageType::Push:
        emit(EventType::Push, std::move(message.route), std::move(message.body), {});
        return;
    case MessageType::Request:
    case MessageType::Notify:
        engine::log("pomelo: dropped a message of a type only clients send");
        return;
    }
}

void Client::Impl::flush()
{
    while (!sendBuffer_.empty() && socket_.isOpen() && writeError_.empty()) {
        size_t count = 0;
        std::string error;
        const auto status = socket_.writeSome(sendBuffer_.data(), sendBuffer_.size(), count, error);
        if (status == TcpSocket::IoStatus::Done) {
            // A write may take part of the buffer, so what remains moves to the front and is tried
            // again.
            sendBuffer_.erase(0, count);
        } else if (status == TcpSocket::IoStatus::WouldBlock) {
            return;
        } else {
            // The error is stored and the socket left open, because flush() runs inside steps such
            // as the handshake reply, which would go on with a closed connection.
            // handleWriteError() closes it once the step is done.
            writeError_ = error.empty() ? "write failed" : error;
        }
    }
}

void Client::Impl::startAttempt()
{
    closeSocket();
    std::string error;
    addresses_ = resolveAddress(host_, port_, error);
    addressIndex_ = 0;
    // Set once per attempt, so the addresses tried and the handshake share one time limit. Name
    // resolution comes before it and is not counted.
    connectDeadline_ = Clock::now() + config_.connectTimeout;
    if (addresses_.empty()) {
        connectError(engine::formatString("cannot resolve %s: %s", host_.c_str(), error.c_str()));
        return;
    }
    tryNextAddress({});
}

// Starts with the address at addressIndex_ and moves on while a connect fails at once. When one
// fails later, handleSocket() advances the index and calls this again, so the attempt fails only
// after the last address.
void Client::Impl::tryNextAddress(std::string lastError)
{
    while (addressIndex_ < addresses_.size()) {
        std::string error;
        if (socket_.startConnect(addresses_[addressIndex_], error)) {
            phase_ = Phase::TcpConnecting;
            return;
        }
        lastError = error;
        ++addressIndex_;
    }
    connectError(lastError.empty() ? "connect failed" : lastError);
}

void Client::Impl::connectError(const std::string& reason)
{
    closeSocket();
    phase_ = Phase::Idle;
    emit(EventType::ConnectError, {}, {}, reason);
    // Waiting requests are not answered here; they stay for the next attempt and are reset if
    // endSession() gives up.
    scheduleRetryOrGiveUp();
}

void Client::Impl::scheduleRetryOrGiveUp()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stateLocked_ != State::Connecting) {
            return; // disconnecting: the queued disconnect finishes the job
        }
    }
    // attempt_ counts retries, not the first try: with a limit of 3, a connect that keeps failing
    // is tried four times. A negative limit allows any number.
    const bool allowed =
        config_.reconnect && (config_.reconnectMaxAttempts < 0 || attempt_ < config_.reconnectMaxAttempts);
    if (allowed) {
        ++attempt_;
        retryAt_ = Clock::now() + reconnectDelayFor(config_, attempt_);
        phase_ = Phase::WaitingRetry;
        return;
    }
    endSession(State::Inited, EventType::ConnectFailed, "no more connect attempts");
}

void Client::Impl::connectionLost(EventType type, const std::string& reason)
{
    engine::log("pomelo: connection lost: %s", reason.c_str());
    closeSocket();
    phase_ = Phase::Idle;
    answerAll(Result::Reset);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A pending disconnect keeps its Disconnecting state, and scheduleRetryOrGiveUp() then
        // plans no retry.
        if (stateLocked_ == State::Connected) {
            setStateLocked(State::Connecting);
        }
    }
    emit(type, {}, {}, reason);
    attempt_ = 0;
    scheduleRetryOrGiveUp();
}

void Client::Impl::endSession(State next, EventType type, const std::string& reason)
{
    closeSocket();
    phase_ = Phase::Idle;
    answerAll(Result::Reset);
    // The state is set before the event goes out, so a listener that calls connect() from it finds
    // Inited and starts a new session.
    setState(next);
    emit(type, {}, {}, reason);
}

void Client::Impl::closeSocket()
{
    socket_.close();
    reader_.reset();
    sendBuffer_.clear();
    writeError_.clear();
    // The route dictionary and the heartbeat interval come from one handshake and must not be used
    // on the next connection.
    dictionary_ = RouteDictionary();
    heartbeatInterval_ = std::chrono::milliseconds(0);
}

void Client::Impl::sendRequest(PendingRequest request)
{
    Message message;
    message.type = MessageType::Request;
    message.id = request.id;
    message.route = request.route;
    // The body alone is moved out; the refusals below still need the request's route and callback.
    message.body = std::move(request.body);
    std::string encoded = encodeMessage(message, dictionary_);
    if (encoded.size() > kMaxPackageBodyOnWire) {
        answer(std::move(request), Result::InvalidArgument);
        return;
    }
    // Checked before addSent(), so a refused request is answered once and is not left among the
    // sent ones to be answered again at its time-out.
    if (sendBuffer_.size() + encoded.size() + kPackageHeaderSize > config_.maxSendBuffer) {
        answer(std::move(request), Result::TransportError);
        return;
    }
    pending_.addSent(std::move(request));
    queueBytes(encodePackage(PackageType::Data, encoded));
}

bool Client::Impl::queueBytes(std::string bytes)
{
    // Allows two package headers more than sendRequest() does, so a heartbeat without a body still
    // fits behind requests that have filled the buffer.
    if (sendBuffer_.size() + bytes.size() > config_.maxSendBuffer + kPackageHeaderSize * 2) {
        engine::log("pomelo: send buffer full, dropped %zu bytes", bytes.size());
        return false;
    }
    sendBuffer_.append(bytes);
    flush();
    return true;
}

void Client::Impl::answer(PendingRequest request, Result result, std::string body)
{
    Response response;
    response.requestId = request.id;
    response.route = std::move(request.route);
    response.result = result;
    response.body = std::move(body);
    if (!request.callback) {
        return;
    }
    // An exception that left the callback would leave the thread function too and end the program.
    try {
        request.callback(response);
    } catch (const std::exception& error) {
        engine::log("pomelo: a response callback threw: %s", error.what());
    } catch (...) {
        engine::log("pomelo: a response callback threw");
    }
}

void Client::Impl::answerAll(Result result)
{
    // The requests are taken out of pending_ before the first callback runs, so none is answered a
    // second time. Waiting notifies are dropped without a report, as they have no callback.
    for (auto& request : pending_.takeAll()) {
        answer(std::move(request), result);
    }
    waitingNotifies_.clear();
}

void Client::Impl::emit(EventType type, std::string route, std::string body, std::string reason)
{
    // Listeners are copied under the lock and called without it, so onEvent() may add or remove
    // listeners. The shared pointers keep a listener alive if it is removed meanwhile, and it may
    // still get this one event.
    std::vector<std::shared_ptr<EventListener>> listeners;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listeners.reserve(listeners_.size());
        for (const auto& entry : listeners_) {
            listeners.push_back(entry.second);
        }
    }
    Event event;
    event.type = type;
    event.route = std::move(route);
    event.body = std::move(body);
    event.reason = std::move(reason);
    for (const auto& listener : listeners) {
        try {
            listener->onEvent(event);
        } catch (const std::exception& error) {
            engine::log("pomelo: an event listener threw: %s", error.what());
        } catch (...) {
            engine::log("pomelo: an event listener threw");
        }
    }
}

} // namespace pomelo
