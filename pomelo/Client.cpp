/*
 * Checks arguments on the caller's thread and hands the calls to Impl, which owns the network
 * thread and the connection state. The constructor starts that thread and the destructor stops and
 * joins it, except when the destructor itself runs on it.
 */
#include "pomelo/Client.h"

#include "pomelo/ClientLoop.h"

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"

namespace pomelo {

Client::Client(const ClientConfig& config) : impl_(std::make_unique<Impl>(config))
{
    impl_->start();
}

Client::~Client()
{
    if (impl_->isNetworkThread()) {
        // Cannot join ourselves: stop the loop and leave it its state to finish with.
        engine::log("pomelo: client destroyed from its own network thread; its state is leaked");
        impl_->requestStop();
        impl_->detach();
        // Releasing the pointer keeps Impl from being deleted here, since run() still uses it
        // after this destructor returns.
        Impl* leaked = impl_.release();
        (void)leaked;
        return;
    }
    impl_->requestStop();
    impl_->join();
}

int Client::addListener(std::shared_ptr<EventListener> listener)
{
    return impl_->addListener(std::move(listener));
}

void Client::removeListener(int id)
{
    impl_->removeListener(id);
}

Result Client::connect(const std::string& host, int port, const std::string& handshakeUser)
{
    if (host.empty() || port < 0 || port > 0xFFFF) {
        return Result::InvalidArgument;
    }
    // With exceptions off, malformed text parses to a discarded value, which is no object, so both
    // "{" and "[1]" give InvalidJson.
    if (!handshakeUser.empty() && !nlohmann::json::parse(handshakeUser, nullptr, false).is_object()) {
        return Result::InvalidJson;
    }
    return impl_->connect(host, port, handshakeUser);
}

Result Client::disconnect()
{
    return impl_->disconnect();
}

State Client::state() const
{
    return impl_->state();
}

uint32_t Client::request(const std::string& route, const std::string& body, std::chrono::milliseconds timeout,
                         ResponseCallback callback)
{
    Result refusal = Result::Ok;
    if (route.empty() || route.size() > kMaxRouteLength) {
        refusal = Result::InvalidRoute;
    } else if (!nlohmann::json::accept(body)) {
        refusal = Result::InvalidJson;
    }
    // A refused request is passed on as well, because it still needs an id and one call of its
    // callback.
    return impl_->request(route, body, timeout, std::move(callback), refusal);
}

Result Client::notify(const std::string& route, const std::string& body)
{
    if (route.empty() || route.size() > kMaxRouteLength) {
        return Result::InvalidRoute;
    }
    if (!nlohmann::json::accept(body)) {
        return Result::InvalidJson;
    }
    return impl_->notify(route, body);
}

} // namespace pomelo
