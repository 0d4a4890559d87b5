#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/HttpRequest.h"

#include <string>
#include <vector>

namespace engine {

// The answer to one HttpRequest, handed to its callback on the main thread.
class HttpResponse : public Ref {
public:
    static HttpResponse* create(HttpRequest* request);
    bool init(HttpRequest* request);

    HttpRequest* getHttpRequest() const { return request_.get(); }
    const std::string& getTag() const;

    // True when the transfer completed and the status is 2xx.
    bool isSucceed() const { return transferSucceeded_ && responseCode_ >= 200 && responseCode_ < 300; }
    // True when an HTTP answer arrived, whatever its status.
    bool isTransferSucceeded() const { return transferSucceeded_; }
    // HTTP status; 0 when no answer arrived.
    long getResponseCode() const { return responseCode_; }
    const std::vector<char>& getResponseData() const { return data_; }
    std::string getResponseDataString() const { return std::string(data_.begin(), data_.end()); }
    // Why the request did not succeed (transfer error, or "HTTP status N"
    // for a status outside 2xx); empty on success.
    const std::string& getErrorBuffer() const { return error_; }

    void setTransferSucceeded(bool succeeded) { transferSucceeded_ = succeeded; }
    void setResponseCode(long code) { responseCode_ = code; }
    void setResponseData(std::vector<char> data) { data_ = std::move(data); }
    void setErrorBuffer(const std::string& error) { error_ = error; }

private:
    RefPtr<HttpRequest> request_;
    bool transferSucceeded_ = false;
    long responseCode_ = 0;
    std::vector<char> data_;
    std::string error_;
};

} // namespace engine
