/*
 * Runs HTTP transfers side by side on one thread with libcurl's multi interface. submit() puts a
 * job in `incoming` under the mutex and wakes the thread; run() takes the waiting jobs, starts
 * each as a Transfer, lets libcurl move data, finishes those that completed and ends those that
 * stalled, then sleeps until something needs it. The mutex guards just `incoming` and `stopping`;
 * `running` and the transfers belong to the worker thread. Results leave through the completion,
 * on the worker thread, or on the caller's when libcurl could not be set up.
 */
#include "engine/platform/HttpWorker.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <map>
#include <mutex>
#include <thread>

namespace engine {

namespace {

// curl_global_init() is process-wide, so it runs once even when workers are created again later.
std::once_flag curlInitialised;

using Clock = std::chrono::steady_clock;

// State of one transfer; lives on the worker thread only.
struct Transfer {
    HttpJob job;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<char> body;
    char error[CURL_ERROR_SIZE] = {};

    // The read time-out runs from the last byte moved either way, once the
    // connection is up (before that the connect time-out rules). libcurl's
    // low-speed check averages over several seconds, so a request body just
    // sent kept a silent server's answer from timing out for seconds more.
    bool connected = false;
    Clock::time_point lastActivity = Clock::now();
    // Totals from the last progress call, kept so that noteProgress() can tell movement from a
    // mere repeat.
    curl_off_t sentSoFar = 0;
    curl_off_t receivedSoFar = 0;

    ~Transfer()
    {
        // The easy handle still points at the header list, so it goes first; both calls accept
        // null, as after a failed curl_easy_init().
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    Clock::time_point readDeadline() const
    {
        return lastActivity + std::chrono::seconds(job.readTimeoutSeconds);
    }
};

// libcurl calls this once the connection is up (new or reused), just before
// the request goes out: the connect time-out has done its part.
int noteConnected(void* userData, char*, char*, int, int)
{
    auto* transfer = static_cast<Transfer*>(userData);
    transfer->connected = true;
    transfer->lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

size_t appendBody(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    // libcurl delivers the body in pieces, so each is added at the end. Returning a count other
    // than the one passed in would make libcurl abort the transfer.
    transfer->body.insert(transfer->body.end(), data, data + size * count);
    transfer->lastActivity = Clock::now();
    return size * count;
}

// Header bytes count as an answer under way.
size_t noteHeader(char*, size_t size, size_t count, void* userData)
{
    static_cast<Transfer*>(userData)->lastActivity = Clock::now();
    return size * count;
}

// Notes body bytes moving either way; never stops the transfer itself.
int noteProgress(void* userData, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto* transfer = static_cast<Transfer*>(userData);
    // libcurl calls this at intervals even when nothing moves, so only a changed total counts as
    // activity; otherwise a silent server would not reach the read time-out.
    if (sent != transfer->sentSoFar || received != transfer->receivedSoFar) {
        transfer->sentSoFar = sent;
        transfer->receivedSoFar = received;
        transfer->lastActivity = Clock::now();
    }
    return 0;
}

} // namespace

struct HttpWorker::Impl {
    Completion completion;
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<HttpJob> incoming;
    bool stopping = false;
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    std::thread thread;

    void report(HttpResult result)
    {
        if (completion) {
            completion(std::move(result));
        }
    }

    // For failures without an HTTP answer: transferSucceeded stays false and responseCode 0.
    void fail(const HttpJob& job, const std::string& error)
    {
        HttpResult result;
        result.id = job.id;
        result.error = error;
        report(std::move(result));
    }

    void start(HttpJob job)
    {
        // libcurl keeps raw pointers into the Transfer (error buffer, body, callback data). It
        // sits on the heap so that these stay valid when its unique_ptr moves into `running`.
        auto transfer = std::make_unique<Transfer>();
        transfer->job = std::move(job);
        const HttpJob& j = transfer->job;
        transfer->easy = curl_easy_init();
        if (!transfer->easy) {
            fail(j, "could not set up the transfer");
            return;
        }
        CURL* easy = transfer->easy;
        curl_easy_setopt(easy, CURLOPT_URL, j.url.c_str());
        // Only web requests: libcurl would also read file:// and other schemes.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for time-outs, which does not mix with threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(j.connectTimeoutSeconds));
        // The read time-out is watched by the worker loop (see Transfer).
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, noteHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, noteConnected);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, noteProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        std::vector<std::string> headerLines = j.headers;
        // An empty Expect stops libcurl from waiting for "100 Continue" on big bodies.
        headerLines.emplace_back("Expect:");
        for (const std::string& header : headerLines) {
            // On failure curl_slist_append() returns null and leaves the old list intact, so that
            // line is skipped and the list is not lost.
            if (curl_slist* grown = curl_slist_append(transfer->headers, header.c_str())) {
                transfer->headers = grown;
            }
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        switch (j.type) {
        case HttpRequest::Type::Get:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case HttpRequest::Type::Post:
        case HttpRequest::Type::Put:
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The explicit size lets a body contain zero bytes. libcurl does not copy the data, so
            // job.body must stay unchanged until the transfer ends.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(j.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, j.body.empty() ? "" : j.body.data());
            if (j.type == HttpRequest::Type::Put) {
                // Replaces just the method name; the body still goes out the way a POST body does.
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
            }
            break;
        }
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            fail(j, "could not start the transfer");
            return;
        }
        running.emplace(easy, std::move(transfer));
    }

    void finish(CURL* easy, CURLcode code)
    {
        auto found = running.find(easy);
        if (found == running.end()) {
            return;
        }
        // Taken out of the map but kept alive to the end of this method, as the handle and the
        // error buffer are still read below. The handle leaves the multi before the Transfer's
        // destructor cleans it up.
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        running.erase(found);
        curl_multi_remove_handle(multi, easy);

        HttpResult result;
        result.id = transfer->job.id;
        result.transferSucceeded = code == CURLE_OK;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
        result.body = std::move(transfer->body);
        // A completed transfer can still carry an error text: a 404 gives transferSucceeded true,
        // responseCode 404 and "HTTP status 404".
        if (code != CURLE_OK) {
            result.error = transfer->error[0] ? transfer->error : curl_easy_strerror(code);
        } else if (result.responseCode < 200 || result.responseCode >= 300) {
            result.error = "HTTP status " + std::to_string(result.responseCode);
        }
        report(std::move(result));
    }

    // Ends every connected transfer that moved no byte for its read
    // time-out, as a failure with no answer. Returns how long until the
    // next such deadline (at most `longest`).
    std::chrono::milliseconds endStalled(std::chrono::milliseconds longest)
    {
        const Clock::time_point now = Clock::now();
        // Collected first, since erasing from `running` inside the loop would invalidate its
        // iterator.
        std::vector<CURL*> stalled;
        std::chrono::milliseconds wait = longest;
        for (auto& [easy, transfer] : running) {
            if (!transfer->connected || transfer->job.readTimeoutSeconds <= 0) {
                continue; // no read time-out (yet)
            }
            const Clock::time_point deadline = transfer->readDeadline();
            if (now >= deadline) {
                stalled.push_back(easy);
            } else {
                // Rounded up so that the poll does not wake just short of the deadline: 0.3 ms
                // left gives a wait of 1 ms, where rounding down would give 0 and spin. With a 60
                // s time-out and the last byte 59.4 s ago, the wait is 600 ms.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
                wait = std::min(wait, left);
            }
        }
        for (CURL* easy : stalled) {
            auto found = running.find(easy);
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            running.erase(found);
            curl_multi_remove_handle(multi, easy);
            HttpResult result;
            result.id = transfer->job.id;
            result.error = "no answer within the read time-out of " +
                           std::to_string(transfer->job.readTimeoutSeconds) + " s";
            report(std::move(result));
        }
        return wait;
    }

    void run()
    {
        for (;;) {
            std::vector<HttpJob> jobs;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) {
                    break;
                }
                // Swapping empties `incoming` in one step, so the lock is not held while transfers
                // start.
                jobs.swap(incoming);
            }
            for (HttpJob& job : jobs) {
                start(std::move(job));
            }
            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int queued = 0;
            // Drained before endStalled(), so a transfer that has just completed is reported with
            // its answer and not as a time-out.
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    finish(message->easy_handle, message->data.result);
                }
            }
            const std::chrono::milliseconds wait = endStalled(std::chrono::milliseconds(1000));
            // Wakes for socket activity, curl's own timers, a read deadline,
            // submit() or stop.
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
        }
        for (auto& entry : running) {
            curl_multi_remove_handle(multi, entry.first);
        }
        running.clear();
    }
};

HttpWorker::HttpWorker(Completion completion) : impl_(std::make_unique<Impl>())
{
    std::call_once(curlInitialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->completion = std::move(completion);
    impl_->multi = curl_multi_init();
    if (!impl_->multi) {
        log("HttpClient: could not set up libcurl; every request will fail");
        return;
    }
    // Started last, because the thread uses the completion and the multi handle from its first
    // pass.
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

HttpWorker::~HttpWorker()
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    if (!impl_->multi) {
        return;
    }
    // The wakeup ends a poll under way or makes the next one return at once, so the thread sees
    // `stopping` without sleeping out its wait. The multi can be freed only after the join, as the
    // thread uses it until then.
    curl_multi_wakeup(impl_->multi);
    impl_->thread.join();
    curl_multi_cleanup(impl_->multi);
}

void HttpWorker::submit(HttpJob job)
{
    if (!impl_->multi) {
        impl_->fail(job, "libcurl is not available");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->incoming.push_back(std::move(job));
    }
    curl_multi_wakeup(impl_->multi);
}

} // namespace engine
