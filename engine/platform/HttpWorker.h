#pragma once

#include "engine/platform/HttpRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A request as the worker sees it: a copy taken on the main thread at send
// time, so the worker never touches reference-counted objects.
struct HttpJob {
    uint64_t id = 0;
    HttpRequest::Type type = HttpRequest::Type::Get;
    std::string url;
    std::vector<std::string> headers;
    std::vector<char> body;
    int connectTimeoutSeconds = 0;
    int readTimeoutSeconds = 0;
};

struct HttpResult {
    uint64_t id = 0;
    bool transferSucceeded = false;
    long responseCode = 0;
    std::vector<char> body;
    std::string error;
};

// The HTTP client's own thread: runs every submitted transfer at once and
// side by side (libcurl multi interface), and reports each one when it ends.
// The completion runs on the worker thread.
class HttpWorker {
public:
    using Completion = std::function<void(HttpResult result)>;

    explicit HttpWorker(Completion completion);
    // Stops the thread and waits for it; transfers under way are dropped
    // without a report.
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    void submit(HttpJob job);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
