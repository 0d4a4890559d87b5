/*
 * Sends requests through one HttpWorker and brings each answer back to its request's callback by
 * way of the main-thread queue. sendImmediate() copies the request into a job, keeps the request
 * in Deliveries under a fresh id and submits the job; the worker's result carries that id back,
 * and deliver() uses it to find the request. The queued step holds Deliveries weakly, so an answer
 * that outlives the client is dropped.
 */
#include "engine/platform/HttpClient.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "engine/platform/HttpWorker.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace engine {

namespace {

bool hasWebScheme(const std::string& url)
{
    std::string start = url.substr(0, 8);
    std::transform(start.begin(), start.end(), start.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return start.rfind("http://", 0) == 0 || start.rfind("https://", 0) == 0;
}

std::unique_ptr<HttpClient>& instanceSlot()
{
    static std::unique_ptr<HttpClient> instance;
    return instance;
}

} // namespace

// Requests waiting for their answers; touched on the main thread only.
struct HttpClient::Deliveries {
    HttpClient* client = nullptr;
    std::unordered_map<uint64_t, RefPtr<HttpRequest>> waiting;

    void deliver(const HttpResult& result)
    {
        auto found = waiting.find(result.id);
        if (found == waiting.end()) {
            return;
        }
        // Held locally because the map entry goes before the callback runs; the callback may send
        // again and so change the map.
        RefPtr<HttpRequest> request = found->second;
        waiting.erase(found);

        HttpResponse* response = HttpResponse::create(request.get());
        response->setTransferSucceeded(result.transferSucceeded);
        response->setResponseCode(result.responseCode);
        response->setResponseData(result.body);
        response->setErrorBuffer(result.error);
        if (const HttpRequest::Callback& callback = request->getResponseCallback()) {
            callback(client, response);
        }
    }

    // Hands the result to the main thread; safe from any thread.
    static void post(const std::weak_ptr<Deliveries>& target, HttpResult result)
    {
        MainThreadQueue::instance().post([target, result = std::move(result)] {
            // The locked pointer keeps Deliveries alive through deliver(), even if the callback
            // destroys the client.
            if (auto deliveries = target.lock()) {
                deliveries->deliver(result);
            }
        });
    }
};

HttpClient* HttpClient::getInstance()
{
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new HttpClient());
    }
    return slot.get();
}

void HttpClient::destroyInstance()
{
    instanceSlot().reset();
}

HttpClient::HttpClient() : deliveries_(std::make_shared<Deliveries>())
{
    // Workers post to the queue until the client joins them at exit, so the
    // queue must be made first and so outlive the client.
    MainThreadQueue::instance();
    deliveries_->client = this;
    std::weak_ptr<Deliveries> target = deliveries_;
    worker_ = std::make_unique<HttpWorker>(
        [target](HttpResult result) { Deliveries::post(target, std::move(result)); });
}

HttpClient::~HttpClient()
{
    // Joining the worker first means no completion runs after this line; dropping Deliveries then
    // turns answers still queued into no-ops.
    worker_.reset();
    deliveries_.reset();
}

void HttpClient::setTimeoutForConnect(int seconds)
{
    // Zero or less becomes 1, since libcurl reads a zero connect time-out as its own default.
    connectTimeout_ = std::max(1, seconds);
}

void HttpClient::setTimeoutForRead(int seconds)
{
    // A read time-out of 0 would switch off the worker's stall check.
    readTimeout_ = std::max(1, seconds);
}

size_t HttpClient::unansweredCount() const
{
    return deliveries_->waiting.size();
}

void HttpClient::sendImmediate(HttpRequest* request)
{
    if (!request) {
        log("HttpClient: sendImmediate without a request");
        return;
    }
    request->connectTimeout_ = connectTimeout_;
    request->readTimeout_ = readTimeout_;

    HttpJob job;
    // A new id per send lets the same request be sent twice and answered twice.
    job.id = nextId_++;
    job.type = request->getRequestType();
    job.url = request->getUrl();
    job.headers = request->getHeaders();
    if (job.type != HttpRequest::Type::Get) {
        job.body = request->getRequestData();
    }
    job.connectTimeoutSeconds = request->connectTimeout_;
    job.readTimeoutSeconds = request->readTimeout_;
    deliveries_->waiting.emplace(job.id, RefPtr<HttpRequest>(request));

    if (!hasWebScheme(job.url)) {
        HttpResult refused;
        refused.id = job.id;
        refused.error = "not an http:// or https:// URL: " + job.url;
        // Posted rather than called, so the callback does not run inside sendImmediate().
        Deliveries::post(deliveries_, std::move(refused));
        return;
    }
    worker_->submit(std::move(job));
}

} // namespace engine
