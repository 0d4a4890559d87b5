#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class HttpClient;
class HttpResponse;

// One HTTP request: what to send and who gets the answer. Fill it on the
// main thread and hand it to HttpClient::sendImmediate; the client keeps a
// reference until the answer has been delivered. Changing it after sending
// does not change the transfer under way.
class HttpRequest : public Ref {
public:
    // Values fixed by callers that pass the type as a number.
    enum class Type { Get = 0, Post = 1, Put = 2 };
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    static HttpRequest* create();
    bool init() { return true; }

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }

    // Only http:// and https:// URLs are fetched; others fail.
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }

    // Whole header lines, "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // The body, sent with POST and PUT.
    void setRequestData(const char* data, size_t length) { data_.assign(data, data + length); }
    const std::vector<char>& getRequestData() const { return data_; }

    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    // Called on the main thread with the answer, whatever the outcome.
    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getResponseCallback() const { return callback_; }

    // The client's time-outs (seconds) as they were when the request was
    // sent; 0 before sending.
    int getConnectTimeout() const { return connectTimeout_; }
    int getReadTimeout() const { return readTimeout_; }

private:
    friend class HttpClient; // records the time-outs at send time

    Type type_ = Type::Get;
    std::string url_;
    std::vector<std::string> headers_;
    std::vector<char> data_;
    std::string tag_;
    Callback callback_;
    int connectTimeout_ = 0;
    int readTimeout_ = 0;
};

} // namespace engine
