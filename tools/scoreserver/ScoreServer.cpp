/*
 * Receives each HTTP request on the loopback address and turns it into exactly one Reply.
 * dispatch() calls answer(), which serves control paths first, then takes a fault and logs the
 * request, and only then tries the operations and the static folder. send() is the single place
 * where a Reply becomes an httplib response. bind() must succeed before serve(), which blocks
 * until stop() is called.
 */
#include "ScoreServer.h"

#include <sys/socket.h>

namespace scoreserver {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
// 4194304 bytes; httplib refuses larger bodies itself, so they never reach dispatch().
constexpr std::size_t kMaxBody = 4u * 1024u * 1024u;

// httplib adds the peer's address to the headers; it is not something the client sent.
bool isSentHeader(const std::string& name)
{
    return name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT";
}

} // namespace

ScoreServer::ScoreServer(PlayerStore& store, std::optional<BattleAddress> battle,
                         std::optional<StaticFolder> files)
    : api_(store, std::move(battle)), files_(std::move(files))
{
    // The handler captures this, so the server object must stay where it is while http_ can call
    // it.
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    // All methods share the handler so that unsupported ones are logged and get this server's own
    // 404 or 405. httplib sends HEAD through the Get handlers.
    http_.Get(".*", handler);
    http_.Post(".*", handler);
    http_.Put(".*", handler);
    http_.Delete(".*", handler);
    http_.Patch(".*", handler);
    http_.Options(".*", handler);
    http_.set_payload_max_length(kMaxBody);
    // httplib's default also sets SO_REUSEPORT, which would let a second server share the port.
    http_.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        send(failure(500, "internal error"), res);
    });
}

int ScoreServer::bind(int port)
{
    if (port == 0) {
        return http_.bind_to_any_port(kLoopback);
    }
    return http_.bind_to_port(kLoopback, port) ? port : -1;
}

bool ScoreServer::serve()
{
    return http_.listen_after_bind();
}

void ScoreServer::stop()
{
    // Controls stop first: a request still waiting in delay() or hold() would keep its worker
    // busy, and httplib joins its workers before serve() can return.
    controls_.stop();
    http_.stop();
}

void ScoreServer::dispatch(const httplib::Request& req, httplib::Response& res)
{
    send(answer(req), res);
}

Reply ScoreServer::answer(const httplib::Request& req)
{
    // Control requests return before the log and the faults, so they neither show up among the
    // logged requests nor use up a fault.
    if (TestControls::isControlPath(req.path)) {
        return controls_.handle({req.method, req.path, {req.params.begin(), req.params.end()}, req.body});
    }

    const std::optional<Fault> fault = controls_.takeFault(req.path);
    LoggedRequest logged{req.method, req.path, req.target, {}, req.body, fault ? faultName(fault->kind) : ""};
    for (const auto& [name, value] : req.headers) {
        if (isSentHeader(name)) {
            logged.headers.emplace_back(name, value);
        }
    }
    // Logged before the fault acts, so requests that get a faulty answer are recorded too.
    controls_.record(std::move(logged));

    if (fault && fault->kind != Fault::Kind::Delay && fault->kind != Fault::Kind::Hold) {
        return faultReply(*fault);
    }
    // Delay and Hold only postpone: after a completed wait the request goes on to its normal
    // answer. A false result means the wait was cut short by stopping.
    if (fault && fault->kind == Fault::Kind::Delay &&
        !controls_.delay(std::chrono::milliseconds(fault->delayMs))) {
        return failure(503, "shutting down");
    }
    if (fault && fault->kind == Fault::Kind::Hold && !controls_.hold(*fault)) {
        return failure(503, "shutting down");
    }

    ApiRequest request{req.method,
                       req.path,
                       {req.params.begin(), req.params.end()},
                       req.get_header_value("Content-Type"),
                       req.body};
    if (auto reply = api_.handle(request)) {
        return *reply;
    }
    // Operations come first, so a file with the same path as an operation is never served.
    if (files_ && (req.method == "GET" || req.method == "HEAD")) {
        return files_->serve(req.path);
    }
    return failure(404, "no such route");
}

void ScoreServer::send(const Reply& reply, httplib::Response& res)
{
    res.status = reply.status;
    if (reply.dropConnection) {
        // The promised body never comes: the provider fails and httplib closes the connection.
        res.set_content_provider(1, "application/json",
                                 [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    res.set_content(reply.body, reply.contentType.c_str());
}

} // namespace scoreserver
