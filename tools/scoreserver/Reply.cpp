/*
 * Builds the JSON bodies of the answers: the three builders nest their code in a head object and
 * hand it to dumpJson, the one place that turns JSON into text here.
 */
#include "Reply.h"

namespace scoreserver {

std::string dumpJson(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply success()
{
    Reply reply;
    reply.body = dumpJson({{"head", {{"code", 200}}}});
    return reply;
}

Reply success(nlohmann::json data)
{
    Reply reply;
    reply.body = dumpJson({{"head", {{"code", 200}}}, {"data", std::move(data)}});
    return reply;
}

Reply failure(int code, const std::string& message)
{
    Reply reply;
    reply.status = code;
    reply.body = dumpJson({{"head", {{"code", code}, {"msg", message}}}});
    return reply;
}

} // namespace scoreserver
