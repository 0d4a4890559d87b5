// The HTTP side: every request goes through one dispatcher, which logs it, applies a queued
// misbehaviour, and hands it to the operations or the static folder.
#pragma once

#include "ScoreApi.h"
#include "StaticFolder.h"
#include "TestControls.h"

#include <httplib.h>

#include <optional>
#include <string>

namespace scoreserver {

class ScoreServer {
public:
    ScoreServer(PlayerStore& store, std::optional<BattleAddress> battle, std::optional<StaticFolder> files);

    // Binds 127.0.0.1:port (0 picks a free port); the bound port, or -1.
    int bind(int port);
    // Serves until stop(); false when serving failed.
    bool serve();
    bool running() const { return http_.is_running(); }
    // Safe from another thread.
    void stop();

private:
    void dispatch(const httplib::Request& req, httplib::Response& res);
    Reply answer(const httplib::Request& req);
    static void send(const Reply& reply, httplib::Response& res);

    ScoreApi api_;
    std::optional<StaticFolder> files_;
    TestControls controls_;
    httplib::Server http_;
};

} // namespace scoreserver
