/*
 * Lets a test steer the server: control requests queue faults, release holds, and read or clear
 * the request log. For other requests, takeFault hands out the first matching fault; faultReply
 * then builds the wrong answer, while delay and hold make the calling thread wait. One mutex
 * guards the shared state, and one condition variable wakes waiters on a release or a stop. A Hold
 * fault that was taken must be passed to hold once, because taking it raises the count that hold
 * lowers.
 */
#include "TestControls.h"

#include "RequestBody.h"

namespace scoreserver {

namespace {

constexpr std::size_t kMaxLogged = 10000;
constexpr const char* kPrefix = "/__control/";

struct KindName {
    Fault::Kind kind;
    const char* name;
};

const KindName kKinds[] = {
    {Fault::Kind::Code, "code"},   {Fault::Kind::Status, "status"}, {Fault::Kind::NotJson, "not_json"},
    {Fault::Kind::Empty, "empty"}, {Fault::Kind::Body, "body"},     {Fault::Kind::Delay, "delay"},
    {Fault::Kind::Close, "close"}, {Fault::Kind::Hold, "hold"},
};

// A missing key and a repeated one both give nullopt, so a caller that accepts a missing key has
// to check the count first, as readParam does.
std::optional<std::string> single(const ControlRequest& request, const std::string& key)
{
    if (request.params.count(key) != 1) {
        return std::nullopt;
    }
    return request.params.find(key)->second;
}

// An optional parameter within bounds; false when present but malformed.
bool readParam(const ControlRequest& request, const std::string& key, std::int64_t min, std::int64_t max,
               int& out)
{
    // A missing parameter leaves out untouched, so the value already in the Fault stands.
    if (request.params.count(key) == 0) {
        return true;
    }
    auto text = single(request, key);
    if (!text) {
        return false;
    }
    // The sign is taken off before parsing and put back for the range check: "-5" is parsed as "5"
    // and becomes -5, which passes for code but fails for count.
    bool negative = false;
    if (!text->empty() && text->front() == '-') {
        negative = true;
        text->erase(0, 1);
    }
    const auto magnitude = parseDecimal(*text, 1000000000);
    if (!magnitude) {
        return false;
    }
    // The bounds are checked in 64 bits before the cast, so min and max must themselves fit an
    // int.
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    if (value < min || value > max) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

} // namespace

const char* faultName(Fault::Kind kind)
{
    for (const KindName& k : kKinds) {
        if (k.kind == kind) {
            return k.name;
        }
    }
    return "";
}

Reply faultReply(const Fault& fault)
{
    Reply reply;
    switch (fault.kind) {
    case Fault::Kind::Code:
        // The nested pairs become JSON objects: code 7 gives {"head":{"code":7,"msg":"injected"}}.
        // The error sits in the body alone; reply.status is not touched.
        reply.body = dumpJson({{"head", {{"code", fault.code}, {"msg", "injected"}}}});
        break;
    case Fault::Kind::Status:
        reply = failure(fault.status, "injected");
        break;
    case Fault::Kind::NotJson:
        reply.contentType = "text/html";
        reply.body = "<html><body>502 Bad Gateway</body></html>";
        break;
    case Fault::Kind::Empty:
        break;
    case Fault::Kind::Body:
        reply.status = fault.status;
        reply.body = fault.body;
        break;
    case Fault::Kind::Close:
        reply.dropConnection = true;
        break;
    case Fault::Kind::Delay:
    case Fault::Kind::Hold:
        break;
    }
    return reply;
}

bool TestControls::isControlPath(const std::string& path)
{
    return path.rfind(kPrefix, 0) == 0;
}

Reply TestControls::handle(const ControlRequest& request)
{
    // The path must have passed isControlPath, since substr throws on one shorter than the prefix.
    // "/__control/fault" leaves "fault".
    const std::string what = request.path.substr(std::char_traits<char>::length(kPrefix));
    if (what == "fault" && request.method == "POST") {
        return addFault(request);
    }
    if (what == "fault" && request.method == "DELETE") {
        // Requests already waiting in hold carry their own copy of the fault, so clearing the
        // queue does not free them.
        std::lock_guard<std::mutex> lock(mutex_);
        faults_.clear();
        return success();
    }
    if (what == "release" && request.method == "POST") {
        return release(request);
    }
    if (what == "held" && request.method == "GET") {
        std::lock_guard<std::mutex> lock(mutex_);
        return success({{"held", held_}});
    }
    if (what == "log" && request.method == "GET") {
        return log();
    }
    if (what == "log" && request.method == "DELETE") {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.clear();
        return success();
    }
    return failure(404, "no such control");
}

// The fault is built and checked in a local before the lock is taken, so a refused request leaves
// the queue as it was.
Reply TestControls::addFault(const ControlRequest& request)
{
    Fault fault;
    const auto kind = single(request, "kind");
    bool known = false;
    for (const KindName& k : kKinds) {
        if (kind && *kind == k.name) {
            fault.kind = k.kind;
            known = true;
        }
    }
    if (!known) {
        return failure(400, "kind must be one of code, status, not_json, empty, body, delay, close, hold");
    }
    // This replaces the default status of 500 and has to come before readParam, so that an
    // explicit status still wins.
    if (fault.kind == Fault::Kind::Body) {
        fault.status = 200;
        fault.body = request.body;
    }
    if (!readParam(request, "count", 1, 1000, fault.remaining) ||
        !readParam(request, "status", 200, 599, fault.status) ||
        !readParam(request, "code", INT32_MIN, INT32_MAX, fault.code) ||
        !readParam(request, "delay_ms", 0, 60000, fault.delayMs)) {
        return failure(400, "count (1-1000), status (200-599), code or delay_ms (0-60000) is malformed");
    }
    // Repeats are refused here by count, because single would make them look like a missing
    // parameter.
    if (request.params.count("path") > 1 || request.params.count("name") > 1) {
        return failure(400, "path and name may be given once");
    }
    if (request.params.count("path") == 1) {
        fault.path = request.params.find("path")->second;
        if (fault.path.empty() || fault.path.front() != '/') {
            return failure(400, "path must start with /");
        }
    }
    if (request.params.count("name") == 1) {
        if (fault.kind != Fault::Kind::Hold) {
            return failure(400, "name belongs to a hold");
        }
        fault.holdName = request.params.find("name")->second;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Read under the same lock as the push, so no release can slip in between. With two earlier
    // releases of the name, holdAfter is 2 and the hold opens at the third, even if that comes
    // before the request does.
    fault.holdAfter = releases_[fault.holdName];
    faults_.push_back(std::move(fault));
    return success();
}

Reply TestControls::release(const ControlRequest& request)
{
    if (request.params.count("name") > 1) {
        return failure(400, "name may be given once");
    }
    const std::string name = request.params.count("name") == 1 ? request.params.find("name")->second : "";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A counter rather than a flag: one release frees the holds of this name queued so far,
        // but not those queued later.
        ++releases_[name];
    }
    // Delays and differently named holds share this condition variable, so waking a single waiter
    // could pick the wrong one.
    stopped_.notify_all();
    return success();
}

Reply TestControls::log()
{
    std::lock_guard<std::mutex> lock(mutex_);
    nlohmann::json list = nlohmann::json::array();
    // Numbers go on across dropped and cleared entries. After 10005 requests with 10000 kept, this
    // starts at 5, so the entries are numbered 6 to 10005.
    std::uint64_t seq = sequence_ - log_.size();
    for (const LoggedRequest& r : log_) {
        nlohmann::json headers = nlohmann::json::array();
        for (const auto& [name, value] : r.headers) {
            // Pairs in an array keep repeated header names and their order, which an object would
            // lose.
            headers.push_back({name, value});
        }
        list.push_back({{"seq", ++seq},
                        {"method", r.method},
                        {"path", r.path},
                        {"target", r.target},
                        {"headers", std::move(headers)},
                        {"body", r.body},
                        {"fault", r.fault}});
    }
    return success(std::move(list));
}

std::optional<Fault> TestControls::takeFault(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!it->path.empty() && it->path != path) {
            continue;
        }
        // Copied before the count drops, as the entry may be erased. A fault with count 2 stays
        // queued after the first match and goes with the second.
        Fault fault = *it;
        if (--it->remaining <= 0) {
            faults_.erase(it);
        }
        if (fault.kind == Fault::Kind::Hold) {
            ++held_; // counted at once, so a test that sees it logged also sees it held
        }
        return fault;
    }
    return std::nullopt;
}

void TestControls::record(LoggedRequest request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(std::move(request));
    // Raised under the same lock as the push, so log can derive the numbers from the two sizes.
    ++sequence_;
    if (log_.size() > kMaxLogged) {
        log_.pop_front();
    }
}

bool TestControls::delay(std::chrono::milliseconds duration)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A release also wakes this wait, but the predicate sends it back to sleep for the time left.
    return !stopped_.wait_for(lock, duration, [this] { return stopping_; });
}

bool TestControls::hold(const Fault& fault)
{
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait(lock, [&] { return stopping_ || releases_[fault.holdName] > fault.holdAfter; });
    // Lowered on a stop as well as on a release, to balance the increment in takeFault.
    --held_;
    return !stopping_;
}

void TestControls::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that a waiter between testing its predicate and falling asleep
        // cannot miss the wake-up.
        stopping_ = true;
    }
    stopped_.notify_all();
}

} // namespace scoreserver
