/*
 * Relays TCP connections between loopback ports and applies the chosen fault to the bytes on their
 * way. After bind, run polls all sockets, lets serve move data for each connection, and then
 * accepts new clients. readInto queues what it receives as chunks with a due time, and writeDue
 * sends them on as the fault permits. hasDue and nextWake look at the same queues to decide what
 * to poll for and how long to sleep. Every ending goes through finish, which closes the sockets
 * and leaves a done mark for run to sweep up.
 */
#include "Proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace faultproxy {

namespace {

constexpr size_t kReadSize = 16 * 1024;
// Tested before a read, so a queue can exceed this by almost one kReadSize.
constexpr size_t kMaxPending = 1 << 20; // per direction; reading stops until it drains
// Caps each poll, so run rechecks stop and mode even when no socket stirs.
constexpr auto kMaxWait = std::chrono::milliseconds(20);

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A close that sends RST instead of FIN: what a broken path looks like.
void resetAndClose(int fd)
{
    if (fd < 0) {
        return;
    }
    // Lingering switched on with a zero timeout makes close discard unsent data and reset the
    // connection.
    linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
}

} // namespace

Proxy::Proxy(Options options) : options_(std::move(options))
{
    if (!options_.logFile.empty()) {
        log_ = std::fopen(options_.logFile.c_str(), "a");
    }
}

Proxy::~Proxy()
{
    // Must come before the log is closed, since finish writes a line for each connection still
    // open.
    for (auto& c : connections_) {
        finish(*c, false, "proxy stopped");
    }
    if (listener_ >= 0) {
        close(listener_);
    }
    if (log_) {
        std::fclose(log_);
    }
}

void Proxy::log(const char* format, ...)
{
    if (!log_) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(log_, format, args);
    va_end(args);
    std::fputc('\n', log_);
    std::fflush(log_);
}

// With port 0 the system picks a free port, and getsockname reads back which one. On failure the
// destructor closes whatever socket was opened.
int Proxy::bind()
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        return -1;
    }
    const int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = loopback(options_.listenPort);
    // The leading :: is needed, as the member function bind hides the socket call.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0) {
        return -1;
    }
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    // acceptAll calls accept until it fails; on a blocking listener it would hang there once the
    // queue was empty.
    setNonBlocking(listener_);
    return ntohs(address.sin_port);
}

void Proxy::acceptAll(Mode mode)
{
    for (;;) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        auto c = std::make_unique<Connection>();
        c->id = nextId_++;
        c->client = client;
        // Ids start at 1, so a limit of 3 gives the fault to connections 1, 2 and 3, and a limit
        // of 0 to none. Broken mode ignores the limit.
        const bool faulty =
            mode == Mode::Broken ||
            (mode == Mode::Normal && (options_.faultyConnections < 0 || c->id <= options_.faultyConnections));
        if (faulty) {
            c->fault = options_.fault;
        }
        log("connection %d: %s", c->id, faultName(c->fault.kind));
        // Finished before it joins connections_, so the server is never contacted.
        if (c->fault.kind == FaultKind::Cut && c->fault.cutAfterBytes == 0) {
            finish(*c, true, "cut at once");
            continue;
        }
        // A dropped connection gets no server socket; server stays -1, which poll ignores.
        if (c->fault.kind != FaultKind::Drop) {
            c->server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const sockaddr_in target = loopback(options_.targetPort);
            // A non-blocking connect normally reports EINPROGRESS. Its real outcome arrives later
            // as a poll event, which serve examines.
            if (c->server < 0 ||
                (connect(c->server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0 &&
                 errno != EINPROGRESS)) {
                finish(*c, true, "the server cannot be reached");
                continue;
            }
        }
        connections_.push_back(std::move(c));
    }
}

// Does one recv per call; poll reports the socket again if more is waiting. An orderly end is not
// a failure: it sets ended and returns true, so that queued bytes can still go out.
bool Proxy::readInto(Connection& c, int source, Direction& way)
{
    char buffer[kReadSize];
    const ssize_t n = recv(source, buffer, sizeof buffer, 0);
    if (n == 0) {
        way.ended = true;
        return true;
    }
    if (n < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    if (c.fault.kind == FaultKind::Drop) {
        way.passed += static_cast<size_t>(n); // swallowed
        return true;
    }
    // Without a delay the chunk is due at once. The clock is steady and a delay, once set, stays,
    // so the front of the queue is the first to fall due.
    const auto due =
        Clock::now() + std::chrono::milliseconds(c.fault.kind == FaultKind::Delay ? c.fault.delayMs : 0);
    way.pending.push_back(Chunk{due, std::string(buffer, static_cast<size_t>(n)), 0});
    way.pendingBytes += static_cast<size_t>(n);
    return true;
}

bool Proxy::hasDue(const Connection& c, const Direction& way, Clock::time_point now) const
{
    if (way.pending.empty() || way.pending.front().due > now) {
        return false;
    }
    // Works out what the refill in writeDue would give, without storing it. At 100 bytes per
    // second, 0.2 tokens and 10 ms since the last refill make 1.2, enough for one byte.
    return c.fault.kind != FaultKind::Slow || way.tokens >= 1.0 ||
           way.tokens + static_cast<double>(c.fault.bytesPerSecond) *
                            std::chrono::duration<double>(now - way.refilled).count() >=
               1.0;
}

// A false return has two meanings: the cut was made and finish has already run, or send failed and
// the caller must finish. serve tells them apart by c.done.
bool Proxy::writeDue(Connection& c, int destination, Direction& way)
{
    const auto now = Clock::now();
    if (c.fault.kind == FaultKind::Slow) {
        const double rate = static_cast<double>(c.fault.bytesPerSecond);
        // Unused allowance is capped at a tenth of a second's worth: 500 bytes at a rate of 5000.
        // At a rate of 5 the tenth is 0.5, so the floor of 1.0 is what lets a byte go at all.
        way.tokens = std::min(way.tokens + rate * std::chrono::duration<double>(now - way.refilled).count(),
                              std::max(1.0, rate / 10.0));
        way.refilled = now;
    }
    while (!way.pending.empty() && way.pending.front().due <= now) {
        Chunk& chunk = way.pending.front();
        size_t length = chunk.bytes.size() - chunk.sent;
        if (c.fault.kind == FaultKind::Slow) {
            // The cast rounds down, so a fraction of a token sends nothing and is kept for the
            // next refill.
            length = std::min(length, static_cast<size_t>(way.tokens));
            if (length == 0) {
                return true;
            }
        }
        bool cutHere = false;
        if (c.fault.kind == FaultKind::Cut) {
            // The mark counts both directions together. With a mark of 1000, 990 passed and 50
            // waiting, length becomes 10.
            const size_t total = c.up.passed + c.down.passed;
            if (total + length >= c.fault.cutAfterBytes) {
                // A link broken late may have passed the mark already.
                length = total >= c.fault.cutAfterBytes ? 0 : c.fault.cutAfterBytes - total;
                cutHere = true;
            }
        }
        const ssize_t n =
            length == 0 ? 0 : send(destination, chunk.bytes.data() + chunk.sent, length, MSG_NOSIGNAL);
        if (n < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
        chunk.sent += static_cast<size_t>(n);
        way.passed += static_cast<size_t>(n);
        way.pendingBytes -= static_cast<size_t>(n);
        if (c.fault.kind == FaultKind::Slow) {
            way.tokens -= static_cast<double>(n);
        }
        // The cut waits until the socket has taken every byte up to the mark. If only 6 of 10
        // went, the connection stays and a later call sends the other 4.
        if (cutHere && static_cast<size_t>(n) == length) {
            finish(c, true, "cut");
            return false;
        }
        if (chunk.sent < chunk.bytes.size()) {
            return true; // the socket is full, or the rate is used up
        }
        way.pending.pop_front();
    }
    return true;
}

// Gives the earliest moment a queued chunk may move, or the maximum time when both queues are
// empty; run then falls back on its own limit.
Proxy::Clock::time_point Proxy::nextWake(const Connection& c) const
{
    auto wake = Clock::time_point::max();
    for (const Direction* way : {&c.up, &c.down}) {
        if (way->pending.empty()) {
            continue;
        }
        auto at = way->pending.front().due;
        if (c.fault.kind == FaultKind::Slow && way->tokens < 1.0) {
            // Time until one whole token exists, counted from the last refill: 0.5 tokens at 50
            // bytes per second gives 10 ms.
            const double wait = (1.0 - way->tokens) / static_cast<double>(c.fault.bytesPerSecond);
            at = std::max(at, way->refilled + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(wait)));
        }
        wake = std::min(wake, at);
    }
    return wake;
}

// Handles one connection for one turn: settle the connect, read both sides, write both sides, then
// pass on ends. It runs even without events, because delayed or slowed chunks fall due by time
// alone.
void Proxy::serve(Connection& c, short clientEvents, short serverEvents)
{
    if (c.server >= 0 && !c.serverReady && (serverEvents & (POLLOUT | POLLERR | POLLHUP))) {
        int error = 0;
        socklen_t length = sizeof error;
        // The socket turns writable whether the connect succeeded or failed; SO_ERROR tells which.
        getsockopt(c.server, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            finish(c, true, "the server refused");
            return;
        }
        c.serverReady = true;
    }
    // Hangup and error count as readable, so that recv delivers what is left and then the end or
    // the error.
    if ((clientEvents & (POLLIN | POLLHUP | POLLERR)) && !c.up.ended && !readInto(c, c.client, c.up)) {
        finish(c, true, "the client broke off");
        return;
    }
    if (c.serverReady && (serverEvents & (POLLIN | POLLHUP | POLLERR)) && !c.down.ended &&
        !readInto(c, c.server, c.down)) {
        finish(c, true, "the server broke off");
        return;
    }
    // Nothing is forwarded under this fault, so the client's end is the only orderly way out.
    if (c.fault.kind == FaultKind::Drop) {
        if (c.up.ended) {
            finish(c, false, "the client left");
        }
        return;
    }
    if (c.serverReady && !writeDue(c, c.server, c.up)) {
        if (!c.done) {
            finish(c, true, "the server cannot take more");
        }
        return;
    }
    if (c.done) {
        return;
    }
    if (!writeDue(c, c.client, c.down)) {
        if (!c.done) {
            finish(c, true, "the client cannot take more");
        }
        return;
    }
    // An end passes on once everything before it has.
    if (c.serverReady && c.up.ended && c.up.pending.empty() && !c.up.shutDown) {
        shutdown(c.server, SHUT_WR);
        c.up.shutDown = true;
    }
    if (c.down.ended && c.down.pending.empty() && !c.down.shutDown) {
        shutdown(c.client, SHUT_WR);
        c.down.shutDown = true;
    }
    if (c.up.shutDown && c.down.shutDown) {
        finish(c, false, "closed");
    }
}

// Does nothing the second time, so no descriptor is closed twice. The connection object stays in
// connections_ until run removes it, which keeps the indices in run's loop valid.
void Proxy::finish(Connection& c, bool reset, const char* why)
{
    if (c.done) {
        return;
    }
    c.done = true;
    log("connection %d: %s after %zu bytes up, %zu down", c.id, why, c.up.passed, c.down.passed);
    if (reset) {
        resetAndClose(c.client);
        resetAndClose(c.server);
    } else {
        close(c.client);
        if (c.server >= 0) {
            close(c.server);
        }
    }
    c.client = c.server = -1;
}

void Proxy::breakOpenConnections()
{
    for (auto& c : connections_) {
        // Connections that already have this kind of fault keep their state and get no second log
        // line.
        if (c->fault.kind != options_.fault.kind) {
            c->fault = options_.fault;
            log("connection %d: %s from now on", c->id, faultName(c->fault.kind));
        }
        if (c->fault.kind == FaultKind::Drop) {
            // What was on its way is lost with the link.
            c->up.pending.clear();
            c->down.pending.clear();
            // The counts must be cleared with the queues: run stops reading a side whose count has
            // reached kMaxPending.
            c->up.pendingBytes = c->down.pendingBytes = 0;
        }
    }
}

void Proxy::run(const std::atomic<bool>& stop, const std::atomic<Mode>& mode)
{
    std::vector<pollfd> fds;
    while (!stop) {
        const Mode current = mode;
        const bool broken = current == Mode::Broken;
        // Acts only on the change into broken mode. Healing does not undo it: connections already
        // open keep their fault.
        if (broken && !broken_) {
            breakOpenConnections();
        }
        broken_ = broken;
        if (current != seenMode_) {
            // Tests wait for this line: every connection from here on sees the new mode.
            seenMode_ = current;
            log("mode: %s", current == Mode::Broken   ? "broken"
                            : current == Mode::Healed ? "healed"
                                                      : "normal");
        }
        fds.clear();
        // The listener takes slot 0 and connection i takes slots 1 + 2i and 2 + 2i, so index 2 has
        // its client at 5 and its server at 6. The serving loop relies on this order.
        fds.push_back({listener_, POLLIN, 0});
        const auto now = Clock::now();
        auto wake = now + kMaxWait;
        for (const auto& c : connections_) {
            short clientWants = 0;
            short serverWants = 0;
            // A full queue stops the reading, so the sender is held back by TCP instead of filling
            // memory here.
            if (!c->up.ended && c->up.pendingBytes < kMaxPending) {
                clientWants |= POLLIN;
            }
            // Writability is asked for only when something may go; an idle socket is nearly always
            // writable and would end each poll at once.
            if (hasDue(*c, c->down, now)) {
                clientWants |= POLLOUT;
            }
            if (c->server >= 0) {
                if (!c->serverReady) {
                    serverWants |= POLLOUT;
                } else {
                    if (!c->down.ended && c->down.pendingBytes < kMaxPending) {
                        serverWants |= POLLIN;
                    }
                    if (hasDue(*c, c->up, now)) {
                        serverWants |= POLLOUT;
                    }
                }
            }
            fds.push_back({c->client, clientWants, 0});
            fds.push_back({c->server, serverWants, 0}); // -1 is ignored by poll
            wake = std::min(wake, nextWake(*c));
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        // The cast drops fractions, so 3.6 ms becomes 3 and the added 1 keeps poll from waking
        // early. The lower bound matters because a negative timeout would make poll wait without
        // limit.
        const int timeout = static_cast<int>(std::clamp<long long>(wait + 1, 0, kMaxWait.count()));
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            return;
        }
        for (size_t i = 0; i < connections_.size(); ++i) {
            serve(*connections_[i], fds[1 + 2 * i].revents, fds[2 + 2 * i].revents);
        }
        // Removal waits until the loop is over, since erasing inside it would shift connections
        // away from their poll slots.
        connections_.erase(
            std::remove_if(connections_.begin(), connections_.end(), [](const auto& c) { return c->done; }),
            connections_.end());
        // New clients come last, because connections added before the serving loop would have no
        // slots in fds.
        if (fds[0].revents & POLLIN) {
            acceptAll(mode);
        }
    }
}

} // namespace faultproxy
