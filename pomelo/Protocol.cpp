/*
 * Sorts events into those that mean a lost connection and those that do not, and gives states,
 * events and results a readable name. The names are string literals, so callers may keep the
 * pointers and must not free them.
 */
#include "pomelo/Protocol.h"

namespace pomelo {

bool isConnectionLoss(EventType type)
{
    switch (type) {
    case EventType::ConnectFailed:
    case EventType::Kicked:
    case EventType::UnexpectedDisconnect:
    case EventType::ProtocolError:
        return true;
    // ConnectError lands here because a retry may still follow, and Disconnect because the caller
    // asked for it. A new event type also counts as no loss until it is listed above.
    default:
        return false;
    }
}

const char* stateName(State state)
{
    switch (state) {
    case State::NotInited:
        return "not inited";
    case State::Inited:
        return "inited";
    case State::Connecting:
        return "connecting";
    case State::Connected:
        return "connected";
    case State::Disconnecting:
        return "disconnecting";
    case State::Unknown:
        return "unknown";
    }
    // Reached when an integer cast to State matches no enumerator. Leaving out a default case lets
    // compilers warn about an unlisted state.
    return "unknown";
}

const char* eventTypeName(EventType type)
{
    switch (type) {
    case EventType::Push:
        return "push";
    case EventType::Connected:
        return "connected";
    case EventType::ConnectError:
        return "connect error";
    case EventType::ConnectFailed:
        return "connect failed";
    case EventType::Disconnect:
        return "disconnect";
    case EventType::Kicked:
        return "kicked";
    case EventType::UnexpectedDisconnect:
        return "unexpected disconnect";
    case EventType::ProtocolError:
        return "protocol error";
    }
    return "unknown";
}

const char* resultName(Result result)
{
    switch (result) {
    case Result::Ok:
        return "ok";
    case Result::Error:
        return "error";
    case Result::Timeout:
        return "timeout";
    case Result::InvalidJson:
        return "invalid json";
    case Result::InvalidArgument:
        return "invalid argument";
    case Result::TransportError:
        return "transport error";
    case Result::InvalidRoute:
        return "invalid route";
    case Result::InvalidState:
        return "invalid state";
    case Result::Reset:
        return "reset";
    }
    // The result numbers have gaps, so a cast value such as -5 ends up here.
    return "unknown";
}

} // namespace pomelo
