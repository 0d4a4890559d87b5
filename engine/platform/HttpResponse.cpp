/*
 * Ties an answer to its request: init() fails on null, and getTag() reads the tag from the
 * request.
 */
#include "engine/platform/HttpResponse.h"

namespace engine {

HttpResponse* HttpResponse::create(HttpRequest* request)
{
    return createRef<HttpResponse>(request);
}

bool HttpResponse::init(HttpRequest* request)
{
    request_ = request;
    return request != nullptr;
}

const std::string& HttpResponse::getTag() const
{
    return request_->getTag();
}

} // namespace engine
