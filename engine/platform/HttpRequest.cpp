/*
 * Creates GET requests with empty fields, to be filled before sending.
 */
#include "engine/platform/HttpRequest.h"

namespace engine {

HttpRequest* HttpRequest::create()
{
    return createRef<HttpRequest>();
}

} // namespace engine
