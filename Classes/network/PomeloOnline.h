#pragma once

#include "network/PomeloClient.h"
#include "records/BattleInfo.h"
#include "records/GameRoom.h"
#include "records/PlayerInfo.h"

#include "engine/base/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The battle-server connection the game uses (always through Network): a
// status that mirrors the client's connection state, the server's address,
// whether the player has entered the server on this connection, the
// requests of the battle routes and the pushes. Main thread only; a per-frame
// update delivers the answers and watches the connection.
class PomeloOnline : public engine::Ref {
public:
    // What a request callback receives.
    enum class InternetState {
        NO_NETWORK = 0,    // the device has no network; nothing was sent
        REFUSED = 1,       // an answer came, but not a success
        SUCCESS = 2,       // {"head":{"code":200},...}
        NOT_CONNECTED = 3, // the connection is not up; nothing was sent
        FAILED = 4,        // sent, but no answer: time-out, connection ended, or refused by the client
    };
    // The mirrored connection state.
    enum Status { DISCONNECTED = 1, CONNECTING = 2, CONNECTED = 3, DISCONNECTING = 4, NO_STATE = 5 };

    using StateCallback = std::function<void(InternetState)>;
    using RoomCallback = std::function<void(InternetState, GameRoom)>;

    static constexpr int kRequestTimeoutSeconds = 100;

    // The game's connection, made on first use with the game's client settings.
    static PomeloOnline* getInstance();
    // Tests: drops the game's connection; the next getInstance() makes a new one.
    static void destroyInstance();

    // Another connection with settings of its own (tests play several players).
    bool init(const pomelo::ClientConfig& config = {});
    ~PomeloOnline() override;

    void setHostPort(std::string host, int port);
    const std::string& getHost() const { return host_; }
    int getPort() const { return port_; }

    // Brings the connection up to the stored address: 2 connected, 1 the
    // client refused the attempt (or gave it up for good), 0 no network.
    // While connecting already, the callback waits for that attempt.
    void connectGame(StateCallback callback, bool retry);
    void connect(std::string host, int port, StateCallback callback, bool retry);
    // Disconnects and calls back once disconnected; a later stop replaces
    // the callback of an earlier one still waiting.
    void stop(std::function<void()> callback);
    void logout(bool clearHostPort, std::function<void()> callback);

    bool getIsConnectPomelo() const { return status_ == CONNECTED; }
    bool getIsEnterGameServer() const { return entered_; }
    bool getIsConnectGameServer() const { return getIsConnectPomelo() && getIsEnterGameServer(); }
    // The last lost connection ended with the server's kick: a reconnect
    // would only take the seat back from whoever the server chose.
    bool wasLastLossKick() const { return lastLossKick_; }
    int getStatus() const { return status_; }

    // Run every time a live connection is lost; replaces the earlier one.
    void disconnectListener(std::function<void()> callback);

    // Routes. A result decided before sending is delivered inside the call;
    // answers come from the per-frame update.
    void enterGameServer(StateCallback callback, bool retry);
    void reconnect(RoomCallback callback);
    void enterGameRoom(RoomCallback callback);
    void leaveGameRoom(StateCallback callback);
    void startGame(StateCallback callback);
    void uploadScore(int point, bool isOver, StateCallback callback);
    void sendMessage(std::string text, StateCallback callback);

    // Pushes; each registration replaces the earlier one for its name.
    void playerEnterGameRoomListener(std::function<void(PlayerInfo)> callback);
    void playerLeaveGameRoomListener(std::function<void(PlayerInfo)> callback);
    void playerSeatChangeListener(std::function<void(GameRoom)> callback);
    void gameReadyStartListener(std::function<void(float)> callback);
    void gameStartListener(std::function<void()> callback);
    void scoreChangeListener(std::function<void(std::vector<BattlePoint>)> callback);
    void gameFailListener(std::function<void()> callback);
    void gameEndListener(std::function<void(std::vector<BattlePoint>)> callback);
    void receiveMessageListener(std::function<void(int, std::string)> callback);

    // The per-frame update: delivers what the client reported, then watches
    // the connection state.
    void update(float dt);

    PomeloClient& client() { return *client_; }

private:
    // Sends with the 100 s time-out; the handler gets the answer or a failure.
    void send(const char* route, const std::string& body,
              std::function<void(InternetState, const std::string&)> handler);
    // The checks before a game-handler route: 0 without network, then 3 without connection.
    bool readyForGameRoute(InternetState& refusal) const;
    void watchConnection(const std::vector<pomelo::EventType>& events);

    std::unique_ptr<PomeloClient> client_;
    int status_ = NO_STATE;
    std::function<void()> stopCallback_;
    StateCallback connectCallback_; // the caller waiting for status 3
    std::function<void()> lostCallback_;
    bool lastLossKick_ = false;
    bool entered_ = false;
    bool stopping_ = false; // a stop asked for this disconnect: not a loss
    std::string host_;
    int port_ = -1;
};
