/*
 * Drives HttpClient over real loopback sockets and checks what its callbacks report. send() builds
 * a request whose callback copies the response into answers, keyed by tag, and hands it to the
 * client. A finished request waits in MainThreadQueue until pumpUntil() runs that queue on the
 * test's own thread, so answers needs no lock. LoopbackServer gives ordinary, slow and trickled
 * replies, while BlackHole and SilentServer stand for a peer that cannot be reached and one that
 * never replies. TearDown destroys the client first, then empties the queue and the autorelease
 * pool while the fixture that the callbacks point to still exists.
 */
#include "engine/platform/HttpClient.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using Clock = std::chrono::steady_clock;

// A real HTTP server on 127.0.0.1, on a free port, for the life of a test.
class LoopbackServer {
public:
    // Routes are registered before the listening thread starts. The port is bound here on the
    // calling thread, so port_ is final before any url() call, and only the accept loop runs on
    // thread_.
    LoopbackServer()
    {
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello from the server", "text/plain");
        });
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body " + std::string(req.matches[1]), "text/plain");
        });
        // Reports what arrived as method|Content-Type|X-Tag|body, so one string comparison covers
        // all four. A header that was not sent leaves its field empty, but the bars stay.
        const auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" +
                                req.get_header_value("X-Tag") + "|" + req.body,
                            "application/octet-stream");
        };
        server_.Get("/echo", echo);
        server_.Post("/echo", echo);
        server_.Put("/echo", echo);
        // Answers after ?ms= milliseconds, or at once when the test ends.
        server_.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            const int ms = std::stoi(req.get_param_value("ms"));
            std::unique_lock<std::mutex> lock(mutex_);
            // Waits on the condition variable instead of sleeping, because a plain sleep would
            // hold up the destructor for the rest of ms. The predicate also covers a stop that was
            // signalled before this wait began.
            wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
            res.set_content("slow answer", "text/plain");
        });
        // Answers in ?pieces= bytes, one every ?ms= milliseconds.
        server_.Post("/trickle", [this](const httplib::Request& req, httplib::Response& res) {
            const int pieces = std::stoi(req.get_param_value("pieces"));
            const int ms = std::stoi(req.get_param_value("ms"));
            // The provider is called again and again until it calls done(). Each call writes one
            // byte, so offset equals the number of pieces already sent: with pieces=25, offsets 0
            // to 24 write a dot and offset 25 ends the answer.
            res.set_chunked_content_provider(
                "text/plain", [this, pieces, ms](size_t offset, httplib::DataSink& sink) {
                    std::unique_lock<std::mutex> lock(mutex_);
                    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
                    if (stopping_ || offset >= static_cast<size_t>(pieces)) {
                        sink.done();
                        return true;
                    }
                    sink.write(".", 1);
                    return true;
                });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The constructor returns only once the accept loop runs, so that a test may send at once
        // and the destructor's stop() finds a running server.
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The order matters: stopping_ is set under the mutex so that no handler can miss it between
    // its check and its wait, then the sleeping handlers are woken, and only then is the server
    // stopped and joined. Without the wake-up, join() would last as long as the slowest handler
    // still under way.
    ~LoopbackServer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

// One delivered answer, copied out of the callback.
struct Answer {
    bool succeeded = false;
    bool transferSucceeded = false;
    long code = 0;
    std::string body;
    std::string error;
    std::string tag;
    std::thread::id thread;
    Clock::time_point at;
};

// Gives each test its own server and its own client instance, with both time-outs at 5 seconds
// unless the test changes them.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = HttpClient::getInstance();
        client->setTimeoutForConnect(5);
        client->setTimeoutForRead(5);
    }
    void TearDown() override
    {
        // Destroying the client comes first, so that it can queue nothing more. Callbacks still
        // queued then run here, where the fixture they capture is alive, and the drain releases
        // what they left in the pool.
        HttpClient::destroyInstance();
        engine::MainThreadQueue::instance().runPending();
        engine::AutoreleasePool::current().drain();
    }

    // Sends a request through the shared client and returns a reference, which a test keeps if it
    // wants to look at the request later. Tags must differ within a test: a second answer with the
    // same tag replaces the first, and pumpUntil() would count the two as one.
    engine::RefPtr<HttpRequest> send(const std::string& url, const std::string& tag,
                                     HttpRequest::Type type = HttpRequest::Type::Get,
                                     const std::string& body = {}, std::vector<std::string> headers = {})
    {
        engine::RefPtr<HttpRequest> request = HttpRequest::create();
        request->setRequestType(type);
        request->setUrl(url);
        request->setTag(tag);
        request->setHeaders(headers);
        // Pointer and size are passed together, so a body with zero bytes in it goes out at full
        // length.
        request->setRequestData(body.data(), body.size());
        // The callback captures the fixture, so it must have run or been dropped before the
        // fixture ends; TearDown sees to that.
        request->setResponseCallback([this](HttpClient* from, HttpResponse* response) {
            EXPECT_EQ(from, client);
            // Everything a test checks later is copied now, since the response may be released at
            // the next drain of the autorelease pool.
            Answer answer;
            answer.succeeded = response->isSucceed();
            answer.transferSucceeded = response->isTransferSucceeded();
            answer.code = response->getResponseCode();
            answer.body = response->getResponseDataString();
            answer.error = response->getErrorBuffer();
            answer.tag = response->getTag();
            answer.thread = std::this_thread::get_id();
            answer.at = Clock::now();
            // The map holds only finished requests, so its size is the progress count that
            // pumpUntil() watches.
            answers[answer.tag] = answer;
        });
        client->sendImmediate(request.get());
        return request;
    }

    // Pumps the main-thread queue, as frames would, until `count` answers are in.
    bool pumpUntil(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
    {
        // The count is a total for the test, not the number of new answers: after pumpUntil(1), a
        // call of pumpUntil(2) waits for one more. If enough answers are already in, the queue is
        // not run at all.
        const auto deadline = Clock::now() + limit;
        while (answers.size() < count && Clock::now() < deadline) {
            engine::MainThreadQueue::instance().runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Checks the size again instead of reporting the time-out, so answers delivered by the
        // very last pump still count.
        return answers.size() >= count;
    }

    // Waits until the worker has handed `count` answers to the main thread.
    static bool waitForQueued(size_t count)
    {
        // Only looks at the queue length and never runs the queue. This lets a test see the state
        // between "finished" and "delivered", which pumpUntil() would pass over.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (engine::MainThreadQueue::instance().pendingCount() < count && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return engine::MainThreadQueue::instance().pendingCount() >= count;
    }

    LoopbackServer server;
    HttpClient* client = nullptr;
    // Keyed by tag, since requests run in parallel and may finish in any order.
    std::map<std::string, Answer> answers;
    engine::LogCapture quiet;
};

TEST_F(HttpClientTest, AnswerReachesTheCallbackOnTheMainThreadOnlyWhenPumped)
{
    // The reference is kept to the end of the test so that the final count of 1 can only be this
    // one.
    const auto request = send(server.url("/text"), "XMLGet");
    ASSERT_TRUE(waitForQueued(1));
    EXPECT_TRUE(answers.empty()); // finished, but not delivered behind the main thread's back

    engine::MainThreadQueue::instance().runPending();
    ASSERT_EQ(answers.count("XMLGet"), 1u);
    const Answer& answer = answers["XMLGet"];
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(answer.code, 200);
    EXPECT_EQ(answer.body, "hello from the server");
    EXPECT_EQ(answer.error, "");
    // The callback recorded its thread id, so this shows that it ran on the thread that pumped the
    // queue.
    EXPECT_EQ(answer.thread, std::this_thread::get_id());
    engine::AutoreleasePool::current().drain();  // the frame ends: the response goes
    EXPECT_EQ(request->getReferenceCount(), 1u); // and the client let go of the request
}

TEST_F(HttpClientTest, StatusIsKeptAndOnly2xxSucceeds)
{
    // 299 and 302 lie on either side of the upper limit of success. The 302 is sent without a
    // Location header, so there is nowhere to go and the code itself must be reported.
    const struct {
        long code;
        bool succeeded;
    } cases[] = {{200, true}, {201, true}, {299, true}, {302, false}, {404, false}, {500, false}};
    for (const auto& c : cases) {
        send(server.url("/status/" + std::to_string(c.code)), std::to_string(c.code));
    }
    ASSERT_TRUE(pumpUntil(std::size(cases)));
    for (const auto& c : cases) {
        const Answer& answer = answers[std::to_string(c.code)];
        EXPECT_EQ(answer.code, c.code);
        // The two flags differ on purpose: a 404 or 500 is a complete HTTP answer, so the transfer
        // succeeded although the request did not.
        EXPECT_TRUE(answer.transferSucceeded) << c.code;
        EXPECT_EQ(answer.succeeded, c.succeeded) << c.code;
        EXPECT_EQ(answer.body, "status body " + std::to_string(c.code));
        // The error text must be empty exactly when the request succeeded, so a 404 has to bring a
        // message even though its transfer went well.
        EXPECT_EQ(answer.error.empty(), c.succeeded) << answer.error;
    }
}

TEST_F(HttpClientTest, MethodsHeadersAndBodiesGoOutAsGiven)
{
    // The length is given because the text holds a zero byte: 7 bytes of JSON, then 0x00, 0xff and
    // 0x01 make 10. Without it the string would end after the JSON.
    const std::string binary("{\"a\":1}\0\xff\x01", 10);
    const std::vector<std::string> headers = {"Content-Type: application/json; charset=utf-8", "X-Tag: t1"};
    send(server.url("/echo"), "post", HttpRequest::Type::Post, binary, headers);
    send(server.url("/echo"), "put", HttpRequest::Type::Put, "{\"user_id\":\"7\"}", headers);
    send(server.url("/echo"), "get", HttpRequest::Type::Get, "ignored on GET", headers);
    send(server.url("/echo"), "empty post", HttpRequest::Type::Post);
    ASSERT_TRUE(pumpUntil(4));
    EXPECT_EQ(answers["post"].body, "POST|application/json; charset=utf-8|t1|" + binary);
    EXPECT_EQ(answers["put"].body, "PUT|application/json; charset=utf-8|t1|{\"user_id\":\"7\"}");
    // Nothing follows the last bar: the data set on a GET request is not sent, while its headers
    // are.
    EXPECT_EQ(answers["get"].body, "GET|application/json; charset=utf-8|t1|");
    EXPECT_TRUE(answers["empty post"].succeeded);
    // Only the start is compared, because the test leaves open which Content-Type an empty POST
    // carries when none is given.
    EXPECT_EQ(answers["empty post"].body.rfind("POST|", 0), 0u);
}

TEST_F(HttpClientTest, RequestsRunSideBySide)
{
    // The slow request goes first. A client that worked through its requests one by one would
    // deliver "slow" before "fast" and fail the checks after the first pump.
    send(server.url("/slow?ms=1500"), "slow");
    send(server.url("/text"), "fast");
    ASSERT_TRUE(pumpUntil(1));
    EXPECT_EQ(answers.count("fast"), 1u);
    EXPECT_EQ(answers.count("slow"), 0u);
    ASSERT_TRUE(pumpUntil(2));
    EXPECT_TRUE(answers["slow"].succeeded);
}

TEST_F(HttpClientTest, ReadTimeOutInForceAtSendTimeApplies)
{
    // The values are chosen so that a mix-up shows. "strict" has 1 s for an answer that takes 4 s
    // and must fail; "patient" has 10 s for one that takes 2 s and must succeed, which it could
    // not do under the 1 s set after it was sent.
    client->setTimeoutForRead(1);
    const auto strict = send(server.url("/slow?ms=4000"), "strict");
    client->setTimeoutForRead(10);
    const auto patient = send(server.url("/slow?ms=2000"), "patient");
    client->setTimeoutForRead(1); // too late for the request under way
    const auto sentAt = Clock::now();

    EXPECT_EQ(strict->getReadTimeout(), 1);
    EXPECT_EQ(patient->getReadTimeout(), 10);
    ASSERT_TRUE(pumpUntil(2));
    EXPECT_FALSE(answers["strict"].succeeded);
    EXPECT_FALSE(answers["strict"].transferSucceeded);
    EXPECT_FALSE(answers["strict"].error.empty());
    // The limit lies between the 1 s time-out and the 4 s answer, with room for a slow machine, so
    // a failure this early cannot come from waiting for the answer.
    EXPECT_LT(answers["strict"].at - sentAt, std::chrono::milliseconds(3500));
    EXPECT_TRUE(answers["patient"].succeeded) << answers["patient"].error;
    EXPECT_EQ(answers["patient"].body, "slow answer");
}

// A listening socket whose accept queue is full: connecting to it hangs.
class BlackHole {
public:
    // Port 0 in the zeroed address lets the system choose a free port, which getsockname() then
    // writes back into address. The backlog is 0, and the filler's own connection takes the place
    // in the queue. Nothing ever accepts it, so the queue stays full for as long as this object
    // lives.
    BlackHole()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Must stay open until the destructor, since it is what keeps the next connection waiting.
        filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~BlackHole()
    {
        ::close(filler_);
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int listener_ = -1;
    int filler_ = -1;
    int port_ = 0;
};

// The request is sent with 1 s in force and the setting is raised to 30 s straight after. An end
// within 4 s rules out both the later value and the 5 s read time-out from SetUp.
TEST_F(HttpClientTest, ConnectTimeOutInForceAtSendTimeApplies)
{
    BlackHole hole;
    client->setTimeoutForConnect(1);
    const auto request = send(hole.url(), "hole");
    client->setTimeoutForConnect(30);
    const auto sentAt = Clock::now();
    EXPECT_EQ(request->getConnectTimeout(), 1);
    ASSERT_TRUE(pumpUntil(1, std::chrono::milliseconds(8000)));
    EXPECT_FALSE(answers["hole"].succeeded);
    // No HTTP answer was received, so there is no status and the code stays 0.
    EXPECT_EQ(answers["hole"].code, 0);
    EXPECT_FALSE(answers["hole"].error.empty());
    EXPECT_LT(answers["hole"].at - sentAt, std::chrono::milliseconds(4000));
}

// Accepts every connection and reads whatever comes, but never answers and
// never closes: only the client's own time-out can end a request to it.
class SilentServer {
public:
    // The socket listens and the stop pipe exists before the thread starts, because run() polls
    // both from its first round on.
    SilentServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::pipe(stop_);
        thread_ = std::thread([this] { run(); });
    }
    // poll() in run() waits without a time limit, so a byte in the pipe is what wakes it. The
    // sockets are closed only after the join, when the thread can no longer use them or change
    // connections_.
    ~SilentServer()
    {
        const char byte = 0;
        (void)::write(stop_[1], &byte, 1);
        thread_.join();
        for (const auto& entry : connections_) {
            ::close(entry.first);
        }
        ::close(listener_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Everything received so far, all connections together.
    std::string received()
    {
        // Returns a copy made under the lock, as the server thread may be appending at the same
        // moment.
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    // Connections the client has closed (it gave up on them).
    int closedByClient()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return closedByClient_;
    }

private:
    // One thread serves the listener and all connections through poll(). It reads and stores what
    // arrives but writes nothing back, and it closes a connection only after the client has done
    // so or a read has failed.
    void run()
    {
        for (;;) {
            // The list is rebuilt in each round because connections come and go. The places are
            // fixed: 0 is the stop pipe, 1 the listener, and connections start at 2.
            std::vector<pollfd> watched = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const auto& entry : connections_) {
                watched.push_back({entry.first, POLLIN, 0});
            }
            // A negative result, such as an interruption by a signal, leaves revents without
            // meaning, so the round is started again.
            if (::poll(watched.data(), watched.size(), -1) < 0) {
                continue;
            }
            if (watched[0].revents) {
                return;
            }
            if (watched[1].revents & POLLIN) {
                const int connection = ::accept(listener_, nullptr, nullptr);
                if (connection >= 0) {
                    // The new connection is not in watched yet and is first polled in the next
                    // round. The map serves as a set of descriptors; its bool is not read.
                    connections_[connection] = true;
                }
            }
            // Walks watched and not connections_, because a connection that has ended is erased
            // from the map inside this loop.
            for (size_t i = 2; i < watched.size(); ++i) {
                if (!watched[i].revents) {
                    continue;
                }
                char buffer[4096];
                const ssize_t got = ::read(watched[i].fd, buffer, sizeof buffer);
                std::lock_guard<std::mutex> lock(mutex_);
                // Zero means that the client closed its end and a negative value that the read
                // failed; both end the connection here.
                if (got > 0) {
                    received_.append(buffer, static_cast<size_t>(got));
                } else {
                    ::close(watched[i].fd);
                    connections_.erase(watched[i].fd);
                    ++closedByClient_;
                }
            }
        }
    }

    int listener_ = -1;
    // run() polls the read end [0], and the destructor writes to [1].
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::map<int, bool> connections_; // the server thread's own
    std::thread thread_;
    std::mutex mutex_;
    std::string received_;
    int closedByClient_ = 0;
};

// Sends GET, POST and PUT with 1 s each and one more GET with 4 s, all to a server that never
// answers. The 4 s request is the yardstick: if time-outs were noticed only when some other
// request ended, the three short ones would not finish clearly before it.
TEST_F(HttpClientTest, EveryMethodFailsAtItsOwnReadTimeOutWhenTheServerStaysSilent)
{
    SilentServer silent;
    // The text is distinctive so that it can be counted in the bytes of all connections together.
    const std::string body = "{\"user_id\":\"silent-body\"}";
    client->setTimeoutForRead(1);
    send(silent.url("/get"), "GET", HttpRequest::Type::Get);
    send(silent.url("/post"), "POST", HttpRequest::Type::Post, body);
    send(silent.url("/put"), "PUT", HttpRequest::Type::Put, body);
    client->setTimeoutForRead(4);
    send(silent.url("/patient"), "patient", HttpRequest::Type::Get);
    client->setTimeoutForRead(60); // too late for the requests under way

    // The deadline only ends a hung test: nothing else would end them.
    ASSERT_TRUE(pumpUntil(4, std::chrono::milliseconds(30000)))
        << answers.size() << " of 4 ended; received: " << silent.received();
    for (const auto& [tag, answer] : answers) {
        EXPECT_FALSE(answer.transferSucceeded) << tag;
        EXPECT_EQ(answer.code, 0) << tag;
        EXPECT_EQ(answer.body, "") << tag;
        EXPECT_FALSE(answer.error.empty()) << tag;
    }
    // Cut by their own 1 s, not some later check: all before the 4 s one.
    const auto patientAt = answers["patient"].at;
    for (const char* method : {"GET", "POST", "PUT"}) {
        // The difference is signed, so a method that ended after the patient request gives a
        // negative lead. It is cut to whole milliseconds, so a lead of less than 1 ms counts as 0
        // and fails as well.
        const auto lead =
            std::chrono::duration_cast<std::chrono::milliseconds>(patientAt - answers[method].at);
        EXPECT_GT(lead.count(), 0) << method << " ended " << -lead.count()
                                   << " ms after the 4 s request: " << answers[method].error;
    }
    // Each request reached the server whole, body included, before the silence.
    const std::string received = silent.received();
    // The space after each path makes the whole path match, not just its beginning.
    for (const char* line : {"GET /get ", "POST /post ", "PUT /put ", "GET /patient "}) {
        EXPECT_NE(received.find(line), std::string::npos) << line;
    }
    size_t bodies = 0;
    // Counts how often the body occurs. Only the POST and the PUT carry one, hence 2.
    for (size_t at = received.find(body); at != std::string::npos; at = received.find(body, at + 1)) {
        ++bodies;
    }
    EXPECT_EQ(bodies, 2u) << received;
}

TEST_F(HttpClientTest, AnAnswerThatKeepsComingIsNotCutByTheReadTimeOut)
{
    // 25 pieces 100 ms apart: longer than both time-outs together, but never
    // a whole second without a byte.
    client->setTimeoutForConnect(1);
    client->setTimeoutForRead(1);
    send(server.url("/trickle?pieces=25&ms=100"), "trickle", HttpRequest::Type::Post, "{\"a\":1}");
    ASSERT_TRUE(pumpUntil(1, std::chrono::milliseconds(30000)));
    EXPECT_TRUE(answers["trickle"].succeeded) << answers["trickle"].error;
    // All 25 dots must be there, since an answer cut short could otherwise pass for a success.
    EXPECT_EQ(answers["trickle"].body, std::string(25, '.'));
}

// Finds a loopback port on which nothing listens: the system picks a free one for the probe
// socket, its number is read back, and the socket is closed without ever having listened. A
// connection to it is then refused at once instead of hanging as with BlackHole.
int closedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

TEST_F(HttpClientTest, FailuresArriveThroughTheCallbackToo)
{
    // Covers a refused connection, two schemes other than HTTP, an empty address and one without a
    // host. Some of these could be turned down before any connection is made, yet all must take
    // the same route through the queue and the callback.
    send("http://127.0.0.1:" + std::to_string(closedPort()) + "/", "refused");
    send("file:///etc/passwd", "file");
    send("ftp://127.0.0.1/x", "ftp");
    send("", "empty");
    send("http://", "no host");
    EXPECT_TRUE(answers.empty()); // never inside the send call
    ASSERT_TRUE(pumpUntil(5));
    for (const auto& [tag, answer] : answers) {
        EXPECT_FALSE(answer.succeeded) << tag;
        EXPECT_FALSE(answer.transferSucceeded) << tag;
        EXPECT_EQ(answer.code, 0) << tag;
        EXPECT_EQ(answer.body, "") << tag;
        EXPECT_FALSE(answer.error.empty()) << tag;
        EXPECT_EQ(answer.thread, std::this_thread::get_id()) << tag;
    }
}

TEST_F(HttpClientTest, CallbackMaySendAgainAndHearsInALaterPump)
{
    int tries = 0;
    // A std::function, because the callback inside has to call attempt again by name. It is
    // captured by reference, so the pumping must happen while this test function is still running.
    std::function<void()> attempt = [&] {
        engine::RefPtr<HttpRequest> request = HttpRequest::create();
        // The first two tries, with tries at 0 and 1, go to a closed port. Each failure raises the
        // count and sends again, so the third goes to the working server and its callback leaves
        // tries at 3.
        request->setUrl(tries < 2 ? "http://127.0.0.1:" + std::to_string(closedPort()) + "/"
                                  : server.url("/text"));
        request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
            ++tries;
            if (!response->isSucceed()) {
                attempt();
                return;
            }
            // Only the success writes to answers, so pumpUntil(1) keeps pumping through both
            // failures.
            answers["done"].body = response->getResponseDataString();
        });
        client->sendImmediate(request.get());
    };
    attempt();
    ASSERT_TRUE(pumpUntil(1));
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(answers["done"].body, "hello from the server");
}

TEST_F(HttpClientTest, ShutdownWithARequestUnderWayIsPromptAndDeliversNothing)
{
    const long before = engine::Ref::liveObjectCount();
    {
        // The block drops the test's own reference before the shutdown, so that the count of live
        // objects can fall back to its earlier value.
        const auto request = send(server.url("/slow?ms=5000"), "abandoned");
        // Gives the request time to get under way, so that the shutdown meets a running transfer
        // and not one that has yet to start.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto start = Clock::now();
    HttpClient::destroyInstance();
    // Far below both the 5 s answer and the 5 s read time-out, so the shutdown must break off the
    // transfer and cannot have waited for either.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    engine::MainThreadQueue::instance().runPending();
    engine::AutoreleasePool::current().drain();
    EXPECT_TRUE(answers.empty());
    // The queue and the pool were emptied just before, so an object still counted here would be
    // one left behind by the abandoned request.
    EXPECT_EQ(engine::Ref::liveObjectCount(), before);

    // A new client works after the old one is gone.
    client = HttpClient::getInstance();
    send(server.url("/text"), "after");
    ASSERT_TRUE(pumpUntil(1));
    EXPECT_TRUE(answers["after"].succeeded);
}

} // namespace
