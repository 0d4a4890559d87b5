// The battle server's request routes and pushes.
#include "network/PomeloOnline.h"

#include "parsers/JsonParser.h"
#include "state/Manager.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace {

// Requests on the two connector routes name the player in their body. The piano routes send no
// player id, so they rely on the server having bound this connection to a player first, through
// enter or reconnect.
constexpr const char* kEnterRoute = "connector.entryHandler.enter";
constexpr const char* kReconnectRoute = "connector.entryHandler.reconnect";
constexpr const char* kDispatchRoomRoute = "piano.pianoHandler.dispatchRoom";
constexpr const char* kLeaveRoomRoute = "piano.pianoHandler.leaveRoom";
constexpr const char* kStartGameRoute = "piano.pianoHandler.startGame";
constexpr const char* kUploadPointRoute = "piano.pianoHandler.uploadPoint";
constexpr const char* kSendTextRoute = "piano.pianoHandler.sendTextMessage";

// Compact, keys in ascending order (the library's objects are ordered maps);
// text that is not UTF-8 is replaced, never thrown.
std::string compact(const nlohmann::json& body)
{
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
std::string playerIdBody()
{
    // A braced list of pairs that start with a string becomes a JSON object, so this gives
    // {"player_id":...}. The id is looked up at the moment of the request, so it is the current
    // player's.
    return compact({{"player_id", Manager::getMyPlayerInfo().id}});
}
std::string emptyBody()
{
    // An explicit object is needed for the text "{}"; a default-made JSON value would be written
    // as "null".
    return compact(nlohmann::json::object());
}

// Invoking an empty std::function throws, so this check is what lets callers pass no callback at
// all.
void call(const PomeloOnline::StateCallback& callback, PomeloOnline::InternetState state)
{
    if (callback) {
        callback(state);
    }
}

// The default room lets the failure paths pass just a state; the receiver then gets an empty
// GameRoom beside it.
void call(const PomeloOnline::RoomCallback& callback, PomeloOnline::InternetState state, GameRoom room = {})
{
    if (callback) {
        callback(state, std::move(room));
    }
}

} // namespace

// The common path of the requests. It turns the client's two-part outcome, a result number and a
// text, into one InternetState and hands the raw text on, so that a route with a payload can
// decode it again.
void PomeloOnline::send(const char* route, const std::string& body,
                        std::function<void(InternetState, const std::string&)> handler)
{
    client_->requestWithTimeout(route, body.c_str(), kRequestTimeoutSeconds,
                                [handler = std::move(handler)](int result, const char* response) {
                                    // Building a std::string from a null pointer is undefined, so
                                    // a null response becomes empty text.
                                    const std::string text = response ? response : "";
                                    // A nonzero result means that no usable answer came, so the
                                    // text is not examined for a success code.
                                    if (result != 0) {
                                        handler(InternetState::FAILED, text);
                                        return;
                                    }
                                    // Result 0 just means that an answer came; its head decides
                                    // the rest. {"head":{"code":200}} gives SUCCESS, while
                                    // {"head":{"code":500}} or an empty text gives REFUSED.
                                    handler(JsonParser::pomeloOnlineParseIsSuccess(text)
                                                ? InternetState::SUCCESS
                                                : InternetState::REFUSED,
                                            text);
                                });
}

// Writes refusal just before returning false and leaves it alone on true. With neither network nor
// connection the caller gets NO_NETWORK, because the network is tested first.
bool PomeloOnline::readyForGameRoute(InternetState& refusal) const
{
    if (!Manager::isConnectInternet()) {
        refusal = InternetState::NO_NETWORK;
        return false;
    }
    if (status_ != CONNECTED) {
        refusal = InternetState::NOT_CONNECTED;
        return false;
    }
    return true;
}

// --- requests ---

void PomeloOnline::enterGameServer(StateCallback callback, bool)
{
    // The connection is tested before the network here, the reverse of readyForGameRoute, so when
    // both are down the callback receives NOT_CONNECTED.
    if (status_ != CONNECTED) {
        call(callback, InternetState::NOT_CONNECTED);
        return;
    }
    if (!Manager::isConnectInternet()) {
        call(callback, InternetState::NO_NETWORK);
        return;
    }
    send(kEnterRoute, playerIdBody(),
         [this, callback = std::move(callback)](InternetState state, const std::string&) {
             if (state == InternetState::SUCCESS) {
                 // Set before the callback runs, so that code in the callback already sees
                 // getIsEnterGameServer() as true. A failed answer leaves the flag as it was.
                 entered_ = true;
             }
             call(callback, state);
         });
}

void PomeloOnline::reconnect(RoomCallback callback)
{
    // Just the network is tested, not status_. If the client turns the request down, the caller
    // therefore gets FAILED and not NOT_CONNECTED.
    if (!Manager::isConnectInternet()) {
        call(callback, InternetState::NO_NETWORK);
        return;
    }
    send(kReconnectRoute, playerIdBody(),
         [this, callback = std::move(callback)](InternetState state, const std::string& text) {
             if (state != InternetState::SUCCESS) {
                 call(callback, state);
                 return;
             }
             // The server binds the connection to the player as the enter route
             // does, so the player counts as entered again (leaving then asks the server).
             entered_ = status_ == CONNECTED;
             // SUCCESS speaks for the head alone. An answer without a "room" object still arrives
             // here with a default GameRoom, so a caller that needs a room has to look at its
             // contents.
             call(callback, state, JsonParser::pomeloOnlineParseEnterGameRoom(text));
         });
}

void PomeloOnline::enterGameRoom(RoomCallback callback)
{
    InternetState refusal = InternetState::NOT_CONNECTED;
    if (!readyForGameRoute(refusal)) {
        call(callback, refusal);
        return;
    }
    // The request names no room; which room the player gets is known from the answer, decoded in
    // the same way as for reconnect.
    send(kDispatchRoomRoute, emptyBody(),
         [callback = std::move(callback)](InternetState state, const std::string& text) {
             if (state != InternetState::SUCCESS) {
                 call(callback, state);
                 return;
             }
             call(callback, state, JsonParser::pomeloOnlineParseEnterGameRoom(text));
         });
}

void PomeloOnline::leaveGameRoom(StateCallback callback)
{
    InternetState refusal = InternetState::NOT_CONNECTED;
    if (!readyForGameRoute(refusal)) {
        call(callback, refusal);
        return;
    }
    // entered_ stays set after leaving: it stands for the server, not for a room, so another
    // enterGameRoom needs no new enterGameServer.
    send(
        kLeaveRoomRoute, emptyBody(),
        [callback = std::move(callback)](InternetState state, const std::string&) { call(callback, state); });
}

void PomeloOnline::startGame(StateCallback callback)
{
    InternetState refusal = InternetState::NOT_CONNECTED;
    if (!readyForGameRoute(refusal)) {
        call(callback, refusal);
        return;
    }
    // The callback reports the answer to this request. The onPreStart and onStart pushes arrive
    // separately, through gameReadyStartListener and gameStartListener.
    send(
        kStartGameRoute, emptyBody(),
        [callback = std::move(callback)](InternetState state, const std::string&) { call(callback, state); });
}

// uploadScore(250, true, ...) sends {"is_over":1,"point":250}. The score decoder for pushes
// expects the flag as a number too.
void PomeloOnline::uploadScore(int point, bool isOver, StateCallback callback)
{
    InternetState refusal = InternetState::NOT_CONNECTED;
    if (!readyForGameRoute(refusal)) {
        call(callback, refusal);
        return;
    }
    // "is_over" is a number, not a boolean.
    send(
        kUploadPointRoute, compact({{"is_over", isOver ? 1 : 0}, {"point", point}}),
        [callback = std::move(callback)](InternetState state, const std::string&) { call(callback, state); });
}

void PomeloOnline::sendMessage(std::string text, StateCallback callback)
{
    InternetState refusal = InternetState::NOT_CONNECTED;
    if (!readyForGameRoute(refusal)) {
        call(callback, refusal);
        return;
    }
    // Invalid UTF-8 in the player's text would make the library's default dump throw; compact()
    // replaces such bytes, so the message still goes out. Empty text is sent as well, as
    // {"content":""}.
    send(
        kSendTextRoute, compact({{"content", text}}),
        [callback = std::move(callback)](InternetState state, const std::string&) { call(callback, state); });
}

// --- pushes ---
// A push body that does not decode gives the decoder's defaults.

void PomeloOnline::playerEnterGameRoomListener(std::function<void(PlayerInfo)> callback)
{
    // An empty callback registers nothing, so it does not remove an earlier listener. The same
    // holds for the other push registrations below.
    if (callback) {
        client_->registerEventCb("onSitdown", [callback = std::move(callback)](const char* message) {
            // Sitting down and leaving share one decoder, since both pushes carry the player under
            // data.player.
            callback(JsonParser::pomeloOnlinePlayerLeaveGameRoomListener(message));
        });
    }
}

void PomeloOnline::playerLeaveGameRoomListener(std::function<void(PlayerInfo)> callback)
{
    if (callback) {
        client_->registerEventCb("onLeave", [callback = std::move(callback)](const char* message) {
            callback(JsonParser::pomeloOnlinePlayerLeaveGameRoomListener(message));
        });
    }
}

void PomeloOnline::playerSeatChangeListener(std::function<void(GameRoom)> callback)
{
    if (callback) {
        client_->registerEventCb("onPositionChange", [callback = std::move(callback)](const char* message) {
            // The push is decoded as a whole room, like the answer to enterGameRoom, so the
            // listener gets the full player list and not just the seat that changed.
            callback(JsonParser::pomeloOnlineParseEnterGameRoom(message));
        });
    }
}

void PomeloOnline::gameReadyStartListener(std::function<void(float)> callback)
{
    if (callback) {
        client_->registerEventCb("onPreStart", [callback = std::move(callback)](const char* message) {
            // Preset because the decoder leaves its output untouched when the push has no "data"
            // object; the listener is then called with 0.
            float seconds = 0.0f;
            JsonParser::pomeloOnlineGameReadyStartListener(message, seconds);
            callback(seconds);
        });
    }
}

void PomeloOnline::gameStartListener(std::function<void()> callback)
{
    if (callback) {
        client_->registerEventCb("onStart", [callback = std::move(callback)](const char*) { callback(); });
    }
}

void PomeloOnline::scoreChangeListener(std::function<void(std::vector<BattlePoint>)> callback)
{
    if (callback) {
        client_->registerEventCb("onPoint", [callback = std::move(callback)](const char* message) {
            callback(JsonParser::pomeloOnlineScoreChangeListener(message));
        });
    }
}

void PomeloOnline::gameFailListener(std::function<void()> callback)
{
    if (callback) {
        client_->registerEventCb("onFail", [callback = std::move(callback)](const char*) { callback(); });
    }
}

void PomeloOnline::gameEndListener(std::function<void(std::vector<BattlePoint>)> callback)
{
    if (callback) {
        client_->registerEventCb("onEnd", [callback = std::move(callback)](const char* message) {
            // The final scores have the same shape as onPoint, a list of points per player, hence
            // the shared decoder.
            callback(JsonParser::pomeloOnlineScoreChangeListener(message));
        });
    }
}

void PomeloOnline::receiveMessageListener(std::function<void(int, std::string)> callback)
{
    if (callback) {
        client_->registerEventCb("onTextMessageSend", [callback = std::move(callback)](const char* message) {
            // Both outputs start at defaults for the same reason as in gameReadyStartListener: a
            // push without a "data" object still reaches the callback, as seat 0 with empty text.
            int seat = 0;
            std::string content;
            JsonParser::pomeloOnlineReceiveMessageListener(message, seat, content);
            callback(seat, std::move(content));
        });
    }
}
