/*
 * Drives the client over real sockets against a scripted fake server, which lets a test send exact
 * bytes, stay silent or close at a chosen moment. The client works on its own network thread, so
 * tests wait on the shared recorder for events and answers instead of reading them straight after
 * a call. Two promises run through the tests: each request is answered exactly once, whatever
 * happens to the connection, and a loss is followed by a reconnect unless it is final, as after a
 * kick, a refused handshake or disconnect(). Most tests begin with connect(), which takes both
 * sides through the handshake.
 */
#include "pomelo/Client.h"
#include "pomelo/Message.h"

#include "support/FakeServer.h"
#include "support/Recorder.h"

#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

namespace pomelo {
namespace {

using namespace std::chrono_literals;
using testing::FakeServer;
using testing::Recorder;

// Retries wait at most 200 ms, so 300 ms without a new connection is enough to show that the
// client has given up. The small body limit lets a bare header break it.
ClientConfig fastConfig()
{
    ClientConfig config;
    config.connectTimeout = 2s;
    config.reconnectDelay = 50ms;
    config.reconnectDelayMax = 200ms;
    config.maxPackageBody = 64 * 1024;
    return config;
}

// Samples the state every 2 ms and can miss one that passes quicker. Wait for an event on the
// recorder when the state may be brief.
bool waitState(const Client& client, State state, std::chrono::milliseconds timeout = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (client.state() != state) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A client connected to a fake server that accepted its handshake.
class ClientWithFake : public ::testing::Test {
protected:
    void SetUp() override
    {
        log_.emplace();
        engine::Log::setStderrEnabled(false);
        // The client is built from config_ here, so changing config_ in a test body has no effect.
        // Tests that need other settings build their own client.
        client_.emplace(config_);
        client_->addListener(recorder_);
    }
    void TearDown() override
    {
        // Ends the client and its network thread while the server and the recorder still exist.
        client_.reset();
        engine::Log::setStderrEnabled(true);
    }

    // Goes through the whole handshake and returns once the client has reported Connected. The
    // default reply has a heartbeat of 0, so a test may leave the server silent without losing the
    // connection.
    void connect(const std::string& reply = R"({"code":200,"sys":{"heartbeat":0}})")
    {
        // A test may connect twice. Counting from here keeps the Connected event of the first time
        // from ending the second wait.
        const size_t before = recorder_->count(EventType::Connected);
        ASSERT_EQ(client_->connect("127.0.0.1", server_.port()), Result::Ok);
        ASSERT_TRUE(server_.accept());
        ASSERT_TRUE(server_.handshake(reply));
        ASSERT_TRUE(recorder_->waitFor(
            [before](const Recorder& r) { return r.count(EventType::Connected) > before; }));
        ASSERT_EQ(client_->state(), State::Connected);
    }

    // Reads the next request the client sent.
    Message readRequest()
    {
        auto package = server_.readType(PackageType::Data);
        EXPECT_TRUE(package);
        // ASSERT cannot be used in a function that returns a value, so a missing package gives an
        // empty message and the caller's checks fail on it.
        if (!package) {
            return {};
        }
        auto decoded = decodeMessage(package->body, dictionary_);
        EXPECT_TRUE(decoded.message) << decoded.error;
        return decoded.message.value_or(Message{});
    }

    ClientConfig config_ = fastConfig();
    std::optional<engine::LogCapture> log_;
    FakeServer server_;
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
    std::optional<Client> client_;
    // The test's own copy of the routes, used to decode what the client sent. It must hold the
    // same codes as the handshake reply, or a compressed route cannot be read.
    RouteDictionary dictionary_;
};

TEST_F(ClientWithFake, CallsAreCheckedBeforeAnythingStarts)
{
    EXPECT_EQ(client_->state(), State::Inited);
    EXPECT_EQ(client_->connect("", 3010), Result::InvalidArgument);
    EXPECT_EQ(client_->connect("127.0.0.1", -1), Result::InvalidArgument);
    // 65535 is the highest port, so 65536 is the first one refused.
    EXPECT_EQ(client_->connect("127.0.0.1", 65536), Result::InvalidArgument);
    EXPECT_EQ(client_->disconnect(), Result::InvalidState);
    EXPECT_EQ(client_->notify("a.b.c", "{}"), Result::InvalidState);
    EXPECT_EQ(client_->state(), State::Inited);

    // A request with no connection is still answered, once.
    client_->request("a.b.c", "{}", 1s, recorder_->callback());
    client_->request("", "{}", 1s, recorder_->callback());
    client_->request("a.b.c", "{not json", 1s, recorder_->callback());
    ASSERT_TRUE(recorder_->waitResponses(3));
    const auto responses = recorder_->responses();
    // All three requests lack a connection, yet each gives a different result: the route and the
    // JSON are checked before the state is.
    EXPECT_EQ(responses[0].result, Result::InvalidState);
    EXPECT_EQ(responses[1].result, Result::InvalidRoute);
    EXPECT_EQ(responses[2].result, Result::InvalidJson);
}

TEST_F(ClientWithFake, HandshakeAckThenRequestsAnsweredByIdInAnyOrder)
{
    // The dictionary goes both ways: one table for the routes the client sends, one for the codes
    // it receives.
    connect(
        R"({"code":200,"sys":{"heartbeat":0,"useDict":true,"routeToCode":{"piano.pianoHandler.uploadPoint":9},"codeToRoute":{"9":"piano.pianoHandler.uploadPoint"}}})");
    dictionary_.add("piano.pianoHandler.uploadPoint", 9);
    const auto hello = nlohmann::json::parse(server_.lastHandshake());
    EXPECT_TRUE(hello["sys"].is_object());

    const uint32_t first = client_->request("piano.pianoHandler.uploadPoint", R"({"is_over":0,"point":10})",
                                            5s, recorder_->callback());
    const uint32_t second = client_->request("piano.pianoHandler.uploadPoint", R"({"is_over":0,"point":20})",
                                             5s, recorder_->callback());
    // Requests leave in the order of the calls; only the answers may come in another order.
    const Message a = readRequest();
    const Message b = readRequest();
    EXPECT_EQ(a.id, first);
    EXPECT_EQ(b.id, second);
    EXPECT_EQ(a.route, "piano.pianoHandler.uploadPoint");
    EXPECT_EQ(b.body, R"({"is_over":0,"point":20})");

    // The newer request is answered first; each answer still finds its own request.
    server_.send(PackageType::Data, testing::responseMessage(second, R"({"head":{"code":200},"n":20})"));
    server_.send(PackageType::Data, testing::responseMessage(first, R"({"head":{"code":500},"n":10})"));
    server_.send(PackageType::Data,
                 testing::responseMessage(first, R"({"again":true})")); // duplicate: dropped
    ASSERT_TRUE(recorder_->waitResponses(2));
    // Two answers are already there, so without this pause the count would be checked before the
    // duplicate could arrive.
    std::this_thread::sleep_for(50ms);
    const auto responses = recorder_->responses();
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].requestId, second);
    EXPECT_EQ(responses[0].body, R"({"head":{"code":200},"n":20})");
    EXPECT_EQ(responses[1].requestId, first);
    // The response message carries only an id, so the route comes from the client's record of the
    // request. The result is Ok in spite of the code 500 in the body: it speaks of the delivery,
    // not of what the server decided.
    EXPECT_EQ(responses[1].route, "piano.pianoHandler.uploadPoint");
    EXPECT_EQ(responses[1].result, Result::Ok);
}

TEST_F(ClientWithFake, RequestsMadeWhileConnectingGoOutAfterTheHandshake)
{
    ASSERT_EQ(client_->connect("127.0.0.1", server_.port()), Result::Ok);
    // The state cannot move on yet, because the server has not answered the handshake.
    EXPECT_EQ(client_->state(), State::Connecting);
    EXPECT_EQ(client_->connect("127.0.0.1", server_.port()), Result::Ok) << "already connecting";
    const uint32_t id =
        client_->request("connector.entryHandler.enter", R"({"player_id":"p1"})", 5s, recorder_->callback());
    ASSERT_TRUE(server_.accept());
    // read() is used here, not readType(), so that the type of the very next package can be
    // checked.
    auto hello = server_.read();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->type, static_cast<uint8_t>(PackageType::Handshake)) << "nothing before the handshake";
    server_.send(PackageType::Handshake, R"({"code":200,"sys":{}})");
    auto ack = server_.read();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->type, static_cast<uint8_t>(PackageType::HandshakeAck)) << "the ack comes before any data";
    const Message request = readRequest();
    EXPECT_EQ(request.id, id);
    EXPECT_EQ(request.body, R"({"player_id":"p1"})");
}

TEST_F(ClientWithFake, NotifiesCarryARouteButNoId)
{
    ASSERT_EQ(client_->connect("127.0.0.1", server_.port()), Result::Ok);
    EXPECT_EQ(client_->notify("piano.pianoHandler.ping", R"({"a":1})"), Result::Ok)
        << "waits for the handshake";
    // Bad JSON is refused at the call and is not queued, so the first data package after the
    // handshake is the good notify.
    EXPECT_EQ(client_->notify("piano.pianoHandler.ping", "{bad"), Result::InvalidJson);
    ASSERT_TRUE(server_.accept());
    ASSERT_TRUE(server_.handshake());
    const Message notify = readRequest();
    EXPECT_EQ(notify.type, MessageType::Notify);
    EXPECT_EQ(notify.id, 0u);
    EXPECT_EQ(notify.route, "piano.pianoHandler.ping");
    EXPECT_EQ(notify.body, R"({"a":1})");
}

TEST_F(ClientWithFake, SplitAndMergedWritesDeliverEveryPush)
{
    connect(R"({"code":200,"sys":{"codeToRoute":{"2":"onPoint"}}})");
    std::string stream;
    stream +=
        encodePackage(PackageType::Data, testing::pushMessage("onSitdown", R"({"data":{"player":{}}})"));
    stream +=
        encodePackage(PackageType::Data, testing::compressedPushMessage(2, R"({"data":{"points":[]}})"));
    stream += encodePackage(PackageType::Data, testing::pushMessage("onStart", ""));
    // Byte by byte for the first two packages, then the rest merged in one write.
    const size_t split = stream.size() - 8;
    // The cut lies inside the third package: its four-byte header and the seven letters of onStart
    // already make more than the eight bytes left over. The client thus has to keep a partial
    // package between reads.
    for (size_t i = 0; i < split; ++i) {
        server_.sendRaw(stream.substr(i, 1));
        // A short pause after every seventh byte makes it likely that the client reads pieces and
        // not one merged block.
        if (i % 7 == 0) {
            std::this_thread::sleep_for(1ms);
        }
    }
    server_.sendRaw(stream.substr(split));
    ASSERT_TRUE(recorder_->waitFor([](const Recorder& r) { return r.pushes().size() >= 3; }));
    const auto pushes = recorder_->pushes();
    EXPECT_EQ(pushes[0].route, "onSitdown");
    EXPECT_EQ(pushes[0].body, R"({"data":{"player":{}}})");
    EXPECT_EQ(pushes[1].route, "onPoint") << "compressed route from the dictionary";
    EXPECT_EQ(pushes[2].route, "onStart");
    EXPECT_EQ(pushes[2].body, "") << "an empty body still makes a push";
}

TEST_F(ClientWithFake, GarbageThatKeepsTheFramingIsDroppedAndTheConnectionStays)
{
    connect();
    const uint32_t id = client_->request("a.b.c", "{}", 5s, recorder_->callback());
    readRequest();
    // The length is given because the string holds zero bytes. The header announces 3 bytes and 3
    // follow, so the client can step over the package and find the next one.
    server_.sendRaw(std::string("\x09\x00\x00\x03xyz", 7));                    // unknown package type
    server_.send(PackageType::Data, testing::compressedPushMessage(77, "{}")); // code not in dictionary
    // The message type sits above the lowest bit, so this byte is 14.
    server_.send(PackageType::Data, std::string(1, char(7 << 1)));             // unknown message type
    server_.send(PackageType::Data, testing::responseMessage(id + 100, "{}")); // nobody asked
    // Unlike the others, this one belongs to an open request and therefore ends it, with
    // InvalidJson.
    server_.send(PackageType::Data, testing::responseMessage(id, "not json")); // reply that is not JSON
    // The connection keeps its order, so once this push is heard, everything sent before it has
    // been handled.
    server_.send(PackageType::Data, testing::pushMessage("onEnd", R"({"data":{}})"));
    ASSERT_TRUE(recorder_->waitFor([](const Recorder& r) { return !r.pushes().empty(); }));
    ASSERT_TRUE(recorder_->waitResponses(1));
    EXPECT_EQ(recorder_->responses()[0].result, Result::InvalidJson);
    EXPECT_EQ(recorder_->pushes().size(), 1u);
    EXPECT_EQ(recorder_->pushes()[0].route, "onEnd");
    EXPECT_EQ(client_->state(), State::Connected);
    EXPECT_EQ(recorder_->count(EventType::ProtocolError), 0u);
}

TEST_F(ClientWithFake, HugeLengthEndsTheConnectionResetsRequestsAndReconnects)
{
    connect();
    client_->request("a.b.c", "{}", 5s, recorder_->callback());
    readRequest();
    // Only the header is sent. Its length of 16,777,215 is far over the 65,536 of fastConfig(), so
    // the client must give up on the length alone and not wait for a body.
    server_.sendRaw(std::string("\x04\xff\xff\xff", 4)); // 16 MiB announced, nothing kept
    ASSERT_TRUE(recorder_->waitEvent(EventType::ProtocolError));
    ASSERT_TRUE(recorder_->waitResponses(1));
    EXPECT_EQ(recorder_->responses()[0].result, Result::Reset);
    // The old socket is closed before the new one is taken, so accept() below can only mean a
    // reconnect.
    EXPECT_TRUE(server_.waitClosed());
    ASSERT_TRUE(server_.accept()) << "the client comes back on its own";
    ASSERT_TRUE(server_.handshake());
    EXPECT_TRUE(recorder_->waitFor([](const Recorder& r) { return r.count(EventType::Connected) == 2; }));
    EXPECT_EQ(client_->state(), State::Connected);
}

TEST_F(ClientWithFake, KickInTheMiddleOfARequestIsFinal)
{
    connect();
    client_->request("piano.pianoHandler.startGame", "{}", 5s, recorder_->callback());
    readRequest();
    server_.send(PackageType::Kick, R"({"reason":"kick"})");
    ASSERT_TRUE(recorder_->waitEvent(EventType::Kicked));
    ASSERT_TRUE(recorder_->waitResponses(1));
    EXPECT_EQ(recorder_->responses()[0].result, Result::Reset);
    EXPECT_TRUE(waitState(*client_, State::Inited));
    const auto events = recorder_->events();
    EXPECT_EQ(events.back().reason, R"({"reason":"kick"})");
    // A retry would come after 50 ms, well inside this wait.
    EXPECT_FALSE(server_.accept(300ms)) << "no reconnect after a kick";
    for (const auto& event : events) {
        // Checks both ways: the kick counts as a loss, and no other event of this run does.
        EXPECT_EQ(isConnectionLoss(event.type), event.type == EventType::Kicked) << eventTypeName(event.type);
    }
    // A new connect works as from the start.
    connect();
}

TEST_F(ClientWithFake, RefusedHandshakeIsFinalAndAnswersWaitingRequests)
{
    ASSERT_EQ(client_->connect("127.0.0.1", server_.port()), Result::Ok);
    // Made while connecting, so it waits for the handshake; the refusal has to answer it, or its
    // callback would never run.
    client_->request("connector.entryHandler.enter", "{}", 5s, recorder_->callback());
    ASSERT_TRUE(server_.accept());
    ASSERT_TRUE(server_.readType(PackageType::Handshake));
    server_.send(PackageType::Handshake, R"({"code":500})");
    // ConnectFailed says that the client has stopped trying. A single attempt that failed and will
    // be retried gives ConnectError.
    ASSERT_TRUE(recorder_->waitEvent(EventType::ConnectFailed));
    EXPECT_TRUE(waitState(*client_, State::Inited));
    ASSERT_TRUE(recorder_->waitResponses(1));
    EXPECT_EQ(recorder_->responses()[0].result, Result::Reset);
    EXPECT_FALSE(server_.accept(300ms)) << "a refusal is not retried";
    EXPECT_TRUE(isConnectionLoss(EventType::ConnectFailed));
    EXPECT_EQ(recorder_->count(EventType::Connected), 0u);
}

// Each case needs a fresh server and client, so this test does without the fixture.
TEST(ClientHandshakeTest, FaultsBeforeTheHandshakeEnds)
{
    engine::LogCapture log;
    struct Case {
        const char* name;
        std::function<void(FakeServer&)> serverDoes;
        EventType expected;
        bool retried;
    };
    // What decides is whether the server gave a verdict: a kick or an unreadable reply is final,
    // while a closed connection, a wrong order or a broken length is retried.
    const std::vector<Case> cases = {
        {"reply that is not JSON", [](FakeServer& s) { s.send(PackageType::Handshake, "<html>"); },
         EventType::ConnectFailed, false},
        {"data before the reply",
         [](FakeServer& s) { s.send(PackageType::Data, testing::pushMessage("onStart", "")); },
         EventType::ConnectError, true},
        {"kick before the reply", [](FakeServer& s) { s.send(PackageType::Kick, "{}"); }, EventType::Kicked,
         false},
        {"close before the reply", [](FakeServer& s) { s.closeClient(); }, EventType::ConnectError, true},
        {"huge length before the reply", [](FakeServer& s) { s.sendRaw(std::string("\x01\xff\xff\xff", 4)); },
         EventType::ConnectError, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the client so that in each round the client is destroyed first.
        FakeServer server;
        Client client(fastConfig());
        auto recorder = std::make_shared<Recorder>();
        client.addListener(recorder);
        ASSERT_EQ(client.connect("127.0.0.1", server.port()), Result::Ok);
        ASSERT_TRUE(server.accept());
        // The client's handshake is read before the fault, so each case strikes while the client
        // waits for the reply.
        ASSERT_TRUE(server.readType(PackageType::Handshake));
        c.serverDoes(server);
        ASSERT_TRUE(recorder->waitEvent(c.expected));
        EXPECT_EQ(recorder->count(EventType::Connected), 0u);
        // A retry gets a long limit and ends the wait as soon as it comes. Its absence can only be
        // shown by waiting, so that limit is short.
        EXPECT_EQ(server.accept(c.retried ? 20s : 300ms), c.retried);
        if (!c.retried) {
            EXPECT_EQ(client.state(), State::Inited);
        }
    }
}

TEST_F(ClientWithFake, HeartbeatsGoOutAndAMissingReplyIsALoss)
{
    connect(R"({"code":200,"sys":{"heartbeat":1}})");
    const auto start = std::chrono::steady_clock::now();
    server_.send(PackageType::Heartbeat);
    auto beat = server_.readType(PackageType::Heartbeat, 20s);
    ASSERT_TRUE(beat) << "the client beats once per interval";
    // The clock starts a little after the client's interval of one second does, hence 900 ms and
    // not 1000.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
    // From now on the server stays silent: the client gives up after two intervals.
    ASSERT_TRUE(recorder_->waitEvent(EventType::UnexpectedDisconnect, 20s));
    // The reason tells this loss from a closed socket, which gives the same event type.
    EXPECT_EQ(recorder_->events().back().reason, "heartbeat timed out");
    // The client stays in Connecting until the server answers a handshake, so polling cannot miss
    // it.
    EXPECT_TRUE(waitState(*client_, State::Connecting));
    ASSERT_TRUE(server_.accept());
    ASSERT_TRUE(server_.handshake());
    EXPECT_TRUE(waitState(*client_, State::Connected));
}

TEST_F(ClientWithFake, TimedOutRequestIsAnsweredOnceAndItsLateReplyDropped)
{
    connect();
    const uint32_t id = client_->request("a.b.c", "{}", 150ms, recorder_->callback());
    readRequest();
    ASSERT_TRUE(recorder_->waitResponses(1));
    EXPECT_EQ(recorder_->responses()[0].result, Result::Timeout);
    // The id was valid, but its request is closed, so the reply is dropped like one that nobody
    // asked for.
    server_.send(PackageType::Data, testing::responseMessage(id, R"({"late":1})"));
    // Gives a wrong second answer time to show up; the count is already 1 before it.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(recorder_->responses().size(), 1u);
    EXPECT_EQ(client_->state(), State::Connected);
}

TEST_F(ClientWithFake, ServerDropIsALossFollowedByReconnect)
{
    connect();
    client_->request("a.b.c", "{}", 5s, recorder_->callback());
    readRequest();
    // The socket closes without a kick, which is what makes the client try again.
    server_.closeClient();
    ASSERT_TRUE(recorder_->waitEvent(EventType::UnexpectedDisconnect));
    ASSERT_TRUE(recorder_->waitResponses(1));
    EXPECT_EQ(recorder_->responses()[0].result, Result::Reset);
    ASSERT_TRUE(server_.accept());
    ASSERT_TRUE(server_.handshake());
    EXPECT_TRUE(waitState(*client_, State::Connected));
}

TEST_F(ClientWithFake, DisconnectEndsEverythingAndReportsIt)
{
    connect();
    client_->request("a.b.c", "{}", 5s, recorder_->callback());
    readRequest();
    EXPECT_EQ(client_->disconnect(), Result::Ok);
    // disconnect() only starts the closing. The state has left Connected by now but may not be
    // Inited until the event has been reported.
    EXPECT_NE(client_->state(), State::Connected);
    ASSERT_TRUE(recorder_->waitEvent(EventType::Disconnect));
    EXPECT_TRUE(waitState(*client_, State::Inited));
    ASSERT_TRUE(recorder_->waitResponses(1));
    EXPECT_EQ(recorder_->responses()[0].result, Result::Reset);
    EXPECT_TRUE(server_.waitClosed());
    EXPECT_FALSE(server_.accept(300ms)) << "no reconnect after disconnect";
}

TEST_F(ClientWithFake, DestroyingTheClientAnswersWhatIsPending)
{
    connect();
    client_->request("a.b.c", "{}", 5s, recorder_->callback());
    readRequest();
    client_.reset();
    // No wait here: the destructor has to deliver the open answers before it returns, as no thread
    // is left to do so later.
    ASSERT_EQ(recorder_->responses().size(), 1u);
    EXPECT_EQ(recorder_->responses()[0].result, Result::Reset);
}

// Calls from this thread and from callbacks on the network thread while the
// server floods pushes; every request still gets exactly one answer.
TEST_F(ClientWithFake, ConcurrentCallsWhilePushesFloodAnswerEveryRequestOnce)
{
    connect();
    // Sends requests from inside onEvent(), on the network thread, so the client must not hold a
    // lock there that request() needs.
    struct Resender : EventListener {
        Client* client = nullptr;
        Recorder* recorder = nullptr;
        std::atomic<int> pushes{0};
        std::atomic<int> sent{0};
        void onEvent(const Event& event) override
        {
            // The type is tested first, so only pushes are counted. Every fiftieth sends a
            // request: 2000 pushes make 40.
            if (event.type == EventType::Push && ++pushes % 50 == 0) {
                ++sent;
                client->request("piano.pianoHandler.uploadPoint", "{}", 30ms, recorder->callback());
            }
        }
    };
    auto resender = std::make_shared<Resender>();
    resender->client = &*client_;
    resender->recorder = recorder_.get();
    const int resenderId = client_->addListener(resender);

    constexpr int kPushes = 2000;
    std::thread flood([this] {
        std::string batch;
        for (int i = 0; i < kPushes; ++i) {
            batch += encodePackage(PackageType::Data,
                                   testing::pushMessage("onPoint", R"({"data":{"points":[]}})"));
            // Sends many packages in one write, so the client's reads need not end where a package
            // ends. What is left after the loop goes out below.
            if (batch.size() > 1500) {
                server_.sendRaw(batch);
                batch.clear();
            }
        }
        server_.sendRaw(batch);
    });
    constexpr int kDirect = 100;
    for (int i = 0; i < kDirect; ++i) {
        // The server never answers, so each of these ends by its own time-out of 30 ms.
        client_->request("piano.pianoHandler.sendTextMessage", "{}", 30ms, recorder_->callback());
        EXPECT_EQ(client_->state(), State::Connected);
        if (i % 10 == 0) {
            // Changes the list of listeners while the network thread is calling them.
            const int id = client_->addListener(std::make_shared<Recorder>());
            client_->removeListener(id);
        }
    }
    // Joined before the first ASSERT, because leaving the test with a running std::thread would
    // end the whole program.
    flood.join();
    ASSERT_TRUE(
        recorder_->waitFor([](const Recorder& r) { return r.count(EventType::Push) >= kPushes; }, 30s));
    // The resender hears each push after the recorder does.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (resender->pushes < kPushes && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(resender->pushes.load(), kPushes);
    // With 100 direct calls and 40 from the callbacks, 140 answers are due.
    const size_t expected = kDirect + static_cast<size_t>(resender->sent.load());
    EXPECT_TRUE(recorder_->waitResponses(expected, 30s));
    // Leaves time for surplus answers, which the exact count below would then show.
    std::this_thread::sleep_for(100ms);
    client_->removeListener(resenderId);
    const auto responses = recorder_->responses();
    EXPECT_EQ(responses.size(), expected);
    std::set<uint32_t> ids;
    for (const auto& response : responses) {
        // insert() reports false for an id that is already in the set, so a request answered twice
        // is named. The count alone would miss one answered twice and another not at all.
        EXPECT_TRUE(ids.insert(response.requestId).second) << "answered twice: " << response.requestId;
        EXPECT_EQ(response.result, Result::Timeout);
    }
}

TEST(ClientConnectTest, UnreachablePortRetriesThenGivesUpWhenAttemptsRunOut)
{
    engine::LogCapture log;
    int port = 0;
    {
        FakeServer closed; // take a free port, then free it again
        port = closed.port();
    }
    ClientConfig config = fastConfig();
    // Counts the retries only, so four attempts are made in all.
    config.reconnectMaxAttempts = 3;
    config.reconnectDelay = 100ms;
    config.reconnectDelayMax = 300ms;
    Client client(config);
    auto recorder = std::make_shared<Recorder>();
    client.addListener(recorder);
    // Taken before connect(), so the measured time holds all the waits: 100 + 200 + 300 = 600 ms.
    // There is no upper bound, as a busy machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(client.connect("127.0.0.1", port), Result::Ok);
    ASSERT_TRUE(recorder->waitEvent(EventType::ConnectFailed));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(recorder->count(EventType::ConnectError), 4u) << "the first attempt and three retries";
    EXPECT_GE(took, 600ms) << "waits of 100, 200 and then 300 ms (the cap), never shorter";
    EXPECT_EQ(client.state(), State::Inited);
}

TEST(ClientConnectTest, SilentServerHitsTheConnectTimeOut)
{
    engine::LogCapture log;
    FakeServer silent;
    ClientConfig config = fastConfig();
    config.connectTimeout = 200ms;
    // Without retries, the first failed attempt already ends in ConnectFailed.
    config.reconnect = false;
    Client client(config);
    auto recorder = std::make_shared<Recorder>();
    client.addListener(recorder);
    ASSERT_EQ(client.connect("127.0.0.1", silent.port()), Result::Ok);
    // The first request runs out at 50 ms, before the attempt does at 200 ms. The second would
    // last 5 s, so the end of the attempt answers it. That fixes the order of the two answers.
    client.request("a.b.c", "{}", 50ms, recorder->callback());
    client.request("a.b.c", "{}", 5s, recorder->callback());
    // The connection itself succeeds and only the handshake reply is missing, so the connect
    // time-out must cover the handshake too.
    ASSERT_TRUE(silent.accept());
    ASSERT_TRUE(recorder->waitEvent(EventType::ConnectFailed, 20s));
    EXPECT_EQ(recorder->events().front().reason, "connect timed out");
    EXPECT_EQ(client.state(), State::Inited);
    ASSERT_TRUE(recorder->waitResponses(2));
    EXPECT_EQ(recorder->responses()[0].result, Result::Timeout) << "its time-out ran while connecting";
    EXPECT_EQ(recorder->responses()[1].result, Result::Reset) << "the attempt ended first";
}

} // namespace
} // namespace pomelo
