// The game's battle client against the real battle server on loopback, with
// the local score server naming it in its login replies. The game's own
// player goes through Network; other players are further PomeloOnline
// connections of their own.
#pragma once

#include "integration/network/OnlineFixture.h"

#include "network/PomeloOnline.h"
#include "pomelo/support/BattleServer.h"

#include "engine/base/RefPtr.h"

#include <memory>
#include <string>
#include <vector>

namespace integration {

class BattleTest : public OnlineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Another player, connected and entered under its own id.
    struct Opponent {
        std::string id;
        engine::RefPtr<PomeloOnline> online;
    };
    Opponent& addOpponent(const std::string& id);
    // Runs a request as that player: the routes read the player id of the
    // own player record when they send.
    void as(const Opponent& opponent, const std::function<void()>& action);
    // Sends a room request for the opponent and waits for the room.
    GameRoom dispatchRoom(Opponent& opponent);

    // Guest login, then connect and enter through the facade.
    std::string loginAndConnect();

    pomelo::testing::BattleServer::Options battleOptions_;
    std::unique_ptr<pomelo::testing::BattleServer> battle_;
    std::vector<std::unique_ptr<Opponent>> opponents_;
};

} // namespace integration
