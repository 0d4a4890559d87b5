// The battle-server side of the facade: operations over PomeloOnline and the
// listeners of its pushes.
#include "network/Network.h"

#include "network/PomeloOnline.h"
#include "state/Manager.h"

#include "engine/base/Log.h"

#include <utility>

namespace {

// Turns calls from the game into requests to the battle client and carries the answers back to one
// stored callback per operation. A request function stores callback and budget and takes a ticket;
// the answer returns with that ticket to a handler, which drops it when outdated, sends again
// after a refusal, or ends the operation and reports. Connecting and reconnecting chain two
// requests under one ticket, so one stop covers both. Pushes go another way, through adapters that
// look up a listener slot when they fire. Answers and adapters first test a weak guard, because
// they can arrive after the facade is gone.
PomeloOnline* battle()
{
    return PomeloOnline::getInstance();
}

} // namespace

// Only REFUSED can lead to a retry, and a limited budget is paid down here. With a budget of 2,
// two refusals give RETRY, leaving 1 and then 0, and the third gives FAILURE. A budget of -1 is
// not counted down.
Network::Outcome Network::classifyBattle(Operation& operation, BattleState state)
{
    if (state == BattleState::SUCCESS) {
        return Outcome::SUCCESS;
    }
    if (state != BattleState::REFUSED) {
        return Outcome::FAILURE; // no network, no connection, or no answer at all
    }
    int& budget = operation.info.retryCount;
    if (budget == -1) {
        return Outcome::RETRY;
    }
    if (budget > 0) {
        --budget;
        return Outcome::RETRY;
    }
    return Outcome::FAILURE;
}

// Runs ahead of connectGame on both ways to a connection, connectGameServer and reconnect. Until a
// login has named a host, the client keeps whatever address it has.
void Network::handOverBattleAddress()
{
    // A logout that forgot the address (after a failed guest login) must not
    // keep battles away for the rest of the run: the last login's address holds.
    if (!battleHost_.empty()) {
        battle()->setHostPort(battleHost_, battlePort_);
    }
}

bool Network::isLogin()
{
    return battle()->getIsConnectGameServer();
}

// Works on the client alone: battleHost_ and battlePort_ stay as they are even when clearHostPort
// is true, and handOverBattleAddress relies on that.
void Network::logout(bool clearHostPort, std::function<void()> callback)
{
    battle()->logout(clearHostPort, std::move(callback));
}

// --- connect and enter ---

void Network::connectGameServer(BoolCallback callback, int retries)
{
    // Already entered: the callback runs before this returns, and the stored callback and budget
    // stay untouched.
    if (battle()->getIsConnectGameServer()) {
        report(std::move(callback), true);
        return;
    }
    // A call made while one is pending joins it: the new callback and budget replace the stored
    // ones, the ticket stays, and the first callback is never run. If the first call had 3 retries
    // left and the second passes 0, the next refusal is final.
    connectGameCallback_ = std::move(callback);
    connectGame_.info.retryCount = retries;
    if (connectGame_.info.busy) {
        return;
    }
    const uint64_t ticket = begin(connectGame_);
    // With the connection already up only the enter step is left, and it runs on the caller's
    // budget instead of the one connectGameCallfunc sets.
    if (!battle()->getIsConnectPomelo()) {
        sendConnectGame(ticket);
    } else {
        sendEnterGameServer(ticket);
    }
}

void Network::sendConnectGame(uint64_t ticket)
{
    // Handed over on each attempt, retries included, so an address changed by a login between two
    // attempts is used by the next one.
    handOverBattleAddress();
    // The lambda needs its own weak copy; reading alive_ through this would touch a facade that
    // may be gone.
    std::weak_ptr<bool> alive = alive_;
    battle()->connectGame(
        [this, alive, ticket](BattleState state) {
            if (alive.lock()) {
                connectGameCallfunc(ticket, state);
            }
        },
        false);
}

void Network::sendEnterGameServer(uint64_t ticket)
{
    std::weak_ptr<bool> alive = alive_;
    battle()->enterGameServer(
        [this, alive, ticket](BattleState state) {
            if (alive.lock()) {
                enterGameServerCallfunc(ticket, state);
            }
        },
        false);
}

void Network::connectGameCallfunc(uint64_t ticket, BattleState state)
{
    engine::log("connectGameCallfunc");
    if (!isCurrent(connectGame_, ticket)) {
        return;
    }
    if (state == BattleState::SUCCESS) {
        // Replaces what is left of the caller's budget: even if that was 0 or -1, the enter step
        // gets two retries, unless another connectGameServer call sets a new budget meanwhile. The
        // ticket carries over, so a stop still reaches this step.
        connectGame_.info.retryCount = 2; // the enter step has a budget of its own
        sendEnterGameServer(ticket);
        return;
    }
    if (classifyBattle(connectGame_, state) == Outcome::RETRY) {
        resend(connectGame_, "connectGameServer", [this, ticket] {
            // Checked again when the send runs, since with a budget of -1 it waits in the
            // scheduler, and a stop or a newer operation can come in between.
            if (isCurrent(connectGame_, ticket)) {
                sendConnectGame(ticket);
            }
        });
        return;
    }
    // The callback is taken out and the operation ended before it runs: it may call
    // connectGameServer again at once, and an end afterwards would close that new request. The
    // nullptr is needed because a moved-from std::function has unspecified content. The other
    // handlers keep the same order.
    auto callback = std::move(connectGameCallback_);
    connectGameCallback_ = nullptr;
    end(connectGame_);
    report(std::move(callback), false);
}

void Network::enterGameServerCallfunc(uint64_t ticket, BattleState state)
{
    engine::log("enterGameServerCallfunc");
    if (!isCurrent(connectGame_, ticket)) {
        return;
    }
    const Outcome outcome = classifyBattle(connectGame_, state);
    if (outcome == Outcome::RETRY) {
        // Repeats the enter step alone; connectGame is not called again.
        resend(connectGame_, "enterGameServer", [this, ticket] {
            if (isCurrent(connectGame_, ticket)) {
                sendEnterGameServer(ticket);
            }
        });
        return;
    }
    auto callback = std::move(connectGameCallback_);
    connectGameCallback_ = nullptr;
    end(connectGame_);
    report(std::move(callback), outcome == Outcome::SUCCESS);
}

// --- rooms ---

void Network::enterGameRoom(RoomCallback callback, int retries)
{
    enterRoomCallback_ = std::move(callback);
    // begin does not reset retryCount, so the budget can be stored ahead of the busy test and
    // serve both a joined and a new request.
    enterRoom_.info.retryCount = retries;
    if (enterRoom_.info.busy) {
        return;
    }
    sendEnterGameRoom(begin(enterRoom_));
}

void Network::sendEnterGameRoom(uint64_t ticket)
{
    std::weak_ptr<bool> alive = alive_;
    battle()->enterGameRoom([this, alive, ticket](BattleState state, GameRoom room) {
        if (alive.lock()) {
            enterGameRoomCallfunc(ticket, state, std::move(room));
        }
    });
}

// The room is passed on whatever the final outcome, so a receiver must look at the flag before
// using it. A room that came with a retried refusal is discarded.
void Network::enterGameRoomCallfunc(uint64_t ticket, BattleState state, GameRoom room)
{
    if (!isCurrent(enterRoom_, ticket)) {
        return;
    }
    const Outcome outcome = classifyBattle(enterRoom_, state);
    if (outcome == Outcome::RETRY) {
        resend(enterRoom_, "enterGameRoom", [this, ticket] {
            if (isCurrent(enterRoom_, ticket)) {
                sendEnterGameRoom(ticket);
            }
        });
        return;
    }
    auto callback = std::move(enterRoomCallback_);
    enterRoomCallback_ = nullptr;
    end(enterRoom_);
    if (callback) {
        callback(outcome == Outcome::SUCCESS, std::move(room));
    }
}

// Calls connectGame without asking whether a connection exists, then requests the room under the
// same ticket. The budget covers the second step only: with retries at 3, a failed connect still
// ends at once with false and a default GameRoom, while the room request may be refused three
// times and sent again.
void Network::reconnect(RoomCallback callback, int retries)
{
    reconnectCallback_ = std::move(callback);
    reconnect_.info.retryCount = retries;
    if (reconnect_.info.busy) {
        return;
    }
    const uint64_t ticket = begin(reconnect_);
    handOverBattleAddress();
    std::weak_ptr<bool> alive = alive_;
    battle()->connectGame(
        [this, alive, ticket](BattleState state) {
            // The guard comes first: isCurrent reads reconnect_, a member that is gone with the
            // facade.
            if (!alive.lock() || !isCurrent(reconnect_, ticket)) {
                return;
            }
            if (state == BattleState::SUCCESS) {
                sendReconnectRoute(ticket);
                return;
            }
            // The connect step is not retried; the reconnect ends here, so a
            // later one starts afresh.
            auto failed = std::move(reconnectCallback_);
            reconnectCallback_ = nullptr;
            end(reconnect_);
            if (failed) {
                failed(false, GameRoom());
            }
        },
        false);
}

void Network::sendReconnectRoute(uint64_t ticket)
{
    std::weak_ptr<bool> alive = alive_;
    battle()->reconnect([this, alive, ticket](BattleState state, GameRoom room) {
        if (alive.lock()) {
            reconnectCallfunc(ticket, state, std::move(room));
        }
    });
}

// Ends the operation begun in reconnect. A refusal repeats the room request without connecting
// anew.
void Network::reconnectCallfunc(uint64_t ticket, BattleState state, GameRoom room)
{
    if (!isCurrent(reconnect_, ticket)) {
        return;
    }
    const Outcome outcome = classifyBattle(reconnect_, state);
    if (outcome == Outcome::RETRY) {
        resend(reconnect_, "reconnect", [this, ticket] {
            if (isCurrent(reconnect_, ticket)) {
                sendReconnectRoute(ticket);
            }
        });
        return;
    }
    auto callback = std::move(reconnectCallback_);
    reconnectCallback_ = nullptr;
    end(reconnect_);
    if (callback) {
        callback(outcome == Outcome::SUCCESS, std::move(room));
    }
}

void Network::leaveGameRoom(BoolCallback callback, int retries)
{
    // A second call before the answer sends nothing more; its callback takes the place of the
    // first, which is then never run.
    leaveRoomCallback_ = std::move(callback);
    leaveRoom_.info.retryCount = retries;
    if (leaveRoom_.info.busy) {
        return;
    }
    sendLeaveGameRoom(begin(leaveRoom_));
}

void Network::sendLeaveGameRoom(uint64_t ticket)
{
    std::weak_ptr<bool> alive = alive_;
    battle()->leaveGameRoom([this, alive, ticket](BattleState state) {
        if (alive.lock()) {
            leaveGameRoomCallfunc(ticket, state);
        }
    });
}

// The caller gets a plain flag: a used-up budget and a lost connection both arrive as false.
void Network::leaveGameRoomCallfunc(uint64_t ticket, BattleState state)
{
    if (!isCurrent(leaveRoom_, ticket)) {
        return;
    }
    const Outcome outcome = classifyBattle(leaveRoom_, state);
    if (outcome == Outcome::RETRY) {
        resend(leaveRoom_, "leaveGameRoom", [this, ticket] {
            if (isCurrent(leaveRoom_, ticket)) {
                sendLeaveGameRoom(ticket);
            }
        });
        return;
    }
    auto callback = std::move(leaveRoomCallback_);
    leaveRoomCallback_ = nullptr;
    end(leaveRoom_);
    report(std::move(callback), outcome == Outcome::SUCCESS);
}

void Network::startGame(BoolCallback callback, int retries)
{
    startGameCallback_ = std::move(callback);
    startGame_.info.retryCount = retries;
    if (startGame_.info.busy) {
        return;
    }
    // begin has to come before the send: the client may answer inside it, and isCurrent would drop
    // an answer to an operation not yet busy.
    sendStartGame(begin(startGame_));
}

void Network::sendStartGame(uint64_t ticket)
{
    std::weak_ptr<bool> alive = alive_;
    battle()->startGame([this, alive, ticket](BattleState state) {
        if (alive.lock()) {
            startGameCallfunc(ticket, state);
        }
    });
}

// Reports on the request alone; the pushes about the start arrive separately, through the
// ready-start and start listeners.
void Network::startGameCallfunc(uint64_t ticket, BattleState state)
{
    if (!isCurrent(startGame_, ticket)) {
        return;
    }
    const Outcome outcome = classifyBattle(startGame_, state);
    if (outcome == Outcome::RETRY) {
        resend(startGame_, "startGame", [this, ticket] {
            if (isCurrent(startGame_, ticket)) {
                sendStartGame(ticket);
            }
        });
        return;
    }
    auto callback = std::move(startGameCallback_);
    startGameCallback_ = nullptr;
    end(startGame_);
    report(std::move(callback), outcome == Outcome::SUCCESS);
}

// --- score and chat ---

void Network::uploadScore(int score, bool isOver, BoolCallback callback, int retries)
{
    // A newer score does not wait for the older one. If 100 is pending and 150 comes in, both
    // travel under one ticket; lastScore_ is then 150, so the answer to 100 is dropped and the
    // answer to 150 counts. The flag matters too: 150 with isOver true supersedes 150 with false.
    uploadScoreCallback_ = std::move(callback);
    uploadScore_.info.retryCount = retries;
    if (uploadScore_.info.busy) {
        if (score == lastScore_ && isOver == lastIsOver_) {
            return; // the pending upload answers the new callback
        }
        // Stored before the send, because an answer arriving inside it is compared with these two
        // values.
        lastScore_ = score;
        lastIsOver_ = isOver;
        sendUploadScore(uploadScore_.ticket, score, isOver); // at once, beside the pending one
        return;
    }
    const uint64_t ticket = begin(uploadScore_);
    uploadScore_.info.retryCount = retries;
    lastScore_ = score;
    lastIsOver_ = isOver;
    sendUploadScore(ticket, score, isOver);
}

void Network::sendUploadScore(uint64_t ticket, int score, bool isOver)
{
    std::weak_ptr<bool> alive = alive_;
    // Score and flag travel in the lambda, since the ticket alone cannot tell two uploads of one
    // operation apart.
    battle()->uploadScore(score, isOver, [this, alive, ticket, score, isOver](BattleState state) {
        if (alive.lock()) {
            uploadScoreCallfunc(ticket, score, isOver, state);
        }
    });
}

void Network::uploadScoreCallfunc(uint64_t ticket, int score, bool isOver, BattleState state)
{
    // An outdated answer leaves before classifyBattle, so its refusal costs the newer score none
    // of its budget.
    if (!isCurrent(uploadScore_, ticket) || score != lastScore_ || isOver != lastIsOver_) {
        return; // only the answer to the newest score counts
    }
    const Outcome outcome = classifyBattle(uploadScore_, state);
    if (outcome == Outcome::RETRY) {
        resend(uploadScore_, "uploadScore", [this, ticket, score, isOver] {
            // If the score changed while this waited, the newer one has already been sent and the
            // old one is let go.
            if (isCurrent(uploadScore_, ticket) && score == lastScore_ && isOver == lastIsOver_) {
                sendUploadScore(ticket, score, isOver);
            }
        });
        return;
    }
    auto callback = std::move(uploadScoreCallback_);
    uploadScoreCallback_ = nullptr;
    end(uploadScore_);
    // Reset before the callback runs: it may start the next upload, and a reset afterwards would
    // wipe that upload's values and make its answer look outdated.
    lastScore_ = 0;
    lastIsOver_ = false;
    report(std::move(callback), outcome == Outcome::SUCCESS);
}

void Network::sendMessage(std::string text, BoolCallback callback, int retries)
{
    // Tested before anything is stored, unlike in the other requests, so the pending message keeps
    // its own callback and budget.
    if (message_.info.busy) {
        return;
    }
    messageCallback_ = std::move(callback);
    const uint64_t ticket = begin(message_);
    message_.info.retryCount = retries;
    // Copied here, before the next line moves the text away.
    lastMessage_ = text;
    sendMessageText(ticket, std::move(text));
}

void Network::sendMessageText(uint64_t ticket, std::string text)
{
    std::weak_ptr<bool> alive = alive_;
    // The lambda keeps a copy of the text, from which a retry is sent.
    battle()->sendMessage(text, [this, alive, ticket, text](BattleState state) {
        if (alive.lock()) {
            sendMessageCallfunc(ticket, text, state);
        }
    });
}

void Network::sendMessageCallfunc(uint64_t ticket, std::string text, BattleState state)
{
    if (!isCurrent(message_, ticket) || text != lastMessage_) {
        return;
    }
    const Outcome outcome = classifyBattle(message_, state);
    if (outcome == Outcome::RETRY) {
        resend(message_, "sendMessage", [this, ticket, text] {
            if (isCurrent(message_, ticket)) {
                sendMessageText(ticket, text);
            }
        });
        return;
    }
    auto callback = std::move(messageCallback_);
    messageCallback_ = nullptr;
    end(message_);
    // Cleared ahead of the callback, which may send the next message; clearing later would empty
    // that message's text here and its answer would be dropped as a mismatch.
    lastMessage_.clear();
    report(std::move(callback), outcome == Outcome::SUCCESS);
}

// --- stops ---

void Network::stopConnectGameServer()
{
    // The request itself is not recalled; its answer fails isCurrent when it comes. If the
    // connection comes up after the stop, this operation no longer goes on to enter the server.
    connectGameCallback_ = nullptr;
    end(connectGame_);
}

void Network::stopEnterGameRoom()
{
    enterRoomCallback_ = nullptr;
    end(enterRoom_);
}

void Network::stopReconnect()
{
    // Works in both steps: before the connection is up the lambda in reconnect gives up,
    // afterwards reconnectCallfunc does.
    reconnectCallback_ = nullptr;
    end(reconnect_);
}

void Network::stopLeaveGameRoom()
{
    leaveRoomCallback_ = nullptr;
    end(leaveRoom_);
}

void Network::stopStartGame()
{
    startGameCallback_ = nullptr;
    end(startGame_);
}

void Network::stopUploadScore()
{
    uploadScoreCallback_ = nullptr;
    // Uploads sent beside the first share its ticket, so this one end silences them all.
    end(uploadScore_);
    lastScore_ = 0;
    lastIsOver_ = false;
}

void Network::stopSendMessage()
{
    messageCallback_ = nullptr;
    end(message_);
    lastMessage_.clear();
}

// --- listeners ---
// Each add replaces the slot and registers an adapter with the battle client
// (replacing the one before); a remove empties the slot, and the adapter,
// which stays registered, then does nothing.

void Network::addNetworkDisconnectionListener(std::function<void(QzInternetState)> listener,
                                              const void* owner)
{
    disconnectionListener_.set(owner, std::move(listener));
    std::weak_ptr<bool> alive = alive_;
    battle()->disconnectListener([this, alive] {
        if (alive.lock()) {
            // Decided when the disconnection is pushed, not when the listener is added: with the
            // internet still reachable the listener gets SERVER_FAILURE, otherwise NO_NETWORK.
            disconnectionListener_(Manager::isConnectInternet() ? QzInternetState::SERVER_FAILURE
                                                                : QzInternetState::NO_NETWORK);
        }
    });
}

void Network::removeNetworkDisconnectionListener(const void* owner)
{
    // The owner matters when screens overlap: if B adds its listener before A removes with A's
    // pointer, the slot stays with B.
    disconnectionListener_.clear(owner);
}

void Network::addPlayerLeaveGameRoomListener(std::function<void(PlayerInfo)> listener, const void* owner)
{
    playerLeaveListener_.set(owner, std::move(listener));
    std::weak_ptr<bool> alive = alive_;
    // The adapter goes through the slot instead of capturing the listener, so a remove takes
    // effect although the client keeps the adapter.
    battle()->playerLeaveGameRoomListener([this, alive](PlayerInfo player) {
        if (alive.lock()) {
            playerLeaveListener_(std::move(player));
        }
    });
}

void Network::removePlayerLeaveGameRoomListener(const void* owner)
{
    playerLeaveListener_.clear(owner);
}

void Network::addPlayerEnterGameRoomListener(std::function<void(PlayerInfo)> listener, const void* owner)
{
    playerEnterListener_.set(owner, std::move(listener));
    std::weak_ptr<bool> alive = alive_;
    battle()->playerEnterGameRoomListener([this, alive](PlayerInfo player) {
        if (alive.lock()) {
            playerEnterListener_(std::move(player));
        }
    });
}

void Network::removePlayerEnterGameRoomListener(const void* owner)
{
    playerEnterListener_.clear(owner);
}

void Network::addGameReadyStartListener(std::function<void(float)> listener, const void* owner)
{
    gameReadyStartListener_.set(owner, std::move(listener));
    std::weak_ptr<bool> alive = alive_;
    battle()->gameReadyStartListener([this, alive](float seconds) {
        if (alive.lock()) {
            gameReadyStartListener_(seconds);
        }
    });
}

void Network::removeGameReadyStartListener(const void* owner)
{
    gameReadyStartListener_.clear(owner);
}

void Network::addGameStartListener(std::function<void()> listener, const void* owner)
{
    gameStartListener_.set(owner, std::move(listener));
    std::weak_ptr<bool> alive = alive_;
    battle()->gameStartListener([this, alive] {
        if (alive.lock()) {
            gameStartListener_();
        }
    });
}

void Network::removeGameStartListener(const void* owner)
{
    gameStartListener_.clear(owner);
}

void Network::addScoreChangeListener(std::function<void(std::vector<BattlePoint>)> listener,
                                     const void* owner)
{
    scoreChangeListener_.set(owner, std::move(listener));
    std::weak_ptr<bool> alive = alive_;
    battle()->scoreChangeListener([this, alive](std::vector<BattlePoint> points) {
        if (alive.lock()) {
            // The adapter received the points by value, so they can be moved on.
            scoreChangeListener_(std::move(points));
        }
    });
}

void Network::removeScoreChangeListener(const void* owner)
{
    scoreChangeListener_.clear(owner);
}

void Network::addGameFailListener(std::function<void()> listener, const void* owner)
{
    gameFailListener_.set(owner, std::move(listener));
    std::weak_ptr<bool> alive = alive_;
    battle()->gameFailListener([this, alive] {
        if (alive.lock()) {
            gameFailListener_();
        }
    });
}

void Network::removeGameFailListener(const void* owner)
{
    gameFailListener_.clear(owner);
}

// The final points arrive by this push; the callback of uploadScore, even with isOver true, tells
// just whether the upload succeeded.
void Network::addGameEndListener(std::function<void(std::vector<BattlePoint>)> listener, const void* owner)
{
    gameEndListener_.set(owner, std::move(listener));
    std::weak_ptr<bool> alive = alive_;
    battle()->gameEndListener([this, alive](std::vector<BattlePoint> points) {
        if (alive.lock()) {
            gameEndListener_(std::move(points));
        }
    });
}

void Network::removeGameEndListener(const void* owner)
{
    gameEndListener_.clear(owner);
}

void Network::addReceiveMessageListener(std::function<void(int, std::string)> listener, const void* owner)
{
    receiveMessageListener_.set(owner, std::move(listener));
    std::weak_ptr<bool> alive = alive_;
    battle()->receiveMessageListener([this, alive](int seat, std::string content) {
        if (alive.lock()) {
            receiveMessageListener_(seat, std::move(content));
        }
    });
}

void Network::removeReceiveMessageListener(const void* owner)
{
    receiveMessageListener_.clear(owner);
}

void Network::addPlayerSeatChangeListener(std::function<void(GameRoom)> listener, const void* owner)
{
    seatChangeListener_.set(owner, std::move(listener));
    std::weak_ptr<bool> alive = alive_;
    battle()->playerSeatChangeListener([this, alive](GameRoom room) {
        // The adapter holds a raw this and can outlast destroyInstance; without the test a late
        // push would reach a destroyed slot. A new facade hears pushes only after its own add
        // calls.
        if (alive.lock()) {
            seatChangeListener_(std::move(room));
        }
    });
}

void Network::removePlayerSeatChangeListener(const void* owner)
{
    seatChangeListener_.clear(owner);
}
