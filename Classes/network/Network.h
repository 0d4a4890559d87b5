#pragma once

#include "network/PomeloOnline.h"
#include "platform/ListenerSlot.h"
#include "records/BattleInfo.h"
#include "records/FacebookInfo.h"
#include "records/GameRoom.h"
#include "records/GameTypes.h"
#include "records/PlayerInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The one object through which screens and managers use the online
// services. Per operation: one pending request, a retry budget (n allows n
// retries, -1 no limit; server failures are retried, a missing network
// never), a plain success flag, and a stop that drops the callback. An
// answer to a request that was stopped or superseded reaches nobody and
// never ends or retries the call that replaced it. Main thread only; with no
// network the callback runs before the call returns.
class Network {
public:
    struct RequestInfo {
        int retryCount = 0; // -1 unlimited, n > 0 that many, otherwise none
        bool busy = false;
        void clear()
        {
            retryCount = 0;
            busy = false;
        }
    };
    using BoolCallback = std::function<void(bool)>;
    using RankCallback = std::function<void(bool, std::vector<PlayerInfo>)>;

    static Network* getInstance();
    // Tests: a fresh facade; answers still in flight reach nobody.
    static void destroyInstance();

    void quickLogin(BoolCallback callback, int retries);
    void thirdLogin(BoolCallback callback, int retries, bool flag = false);
    void uploadMyInfo(BoolCallback callback, int retries);
    void getRank(int skip, int limit, RankAreaType area, RankSongType type, RankCallback callback,
                 int retries);
    void uploadSongRecord(int score, BoolCallback callback, int retries);
    void uploadUserVersion(std::string version, std::vector<FacebookInfo> friends, BoolCallback callback,
                           int retries);
    void getFacebookFriendsAndUpdateHttp();

    void stopQuickLogin();
    void stopThirdLogin();
    void stopUploadMyInfo();
    void stopGetRank();
    void stopUploadSongRecord();
    void stopUploadUserVersion();

    // Where a login says the battle server is; the battle client takes it
    // from here when it connects.
    const std::string& getBattleHost() const { return battleHost_; }
    int getBattlePort() const { return battlePort_; }

    bool isUploadingSongRecord() const;

    // Wait before the n-th retry of an unlimited budget, in seconds.
    static float unlimitedRetryWait(int retry);

    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

private:
    struct Operation {
        RequestInfo info;
        uint64_t ticket = 0; // the request that may still end this operation
        int retries = 0;     // sent again so far
    };
    struct RankRequest {
        int skip = 0;
        int limit = 0;
        RankAreaType area = RankAreaType::GLOBAL;
        RankSongType type = RankSongType::CROWN_AND_STAR;
        bool operator==(const RankRequest& other) const
        {
            return skip == other.skip && limit == other.limit && area == other.area && type == other.type;
        }
    };
    struct SongUpload {
        int score = 0;
        int song = 0;
        Operation operation;
        BoolCallback callback;
    };
    enum class Outcome { SUCCESS, RETRY, FAILURE };

    Network();

    // The answers of the clients, bound to the request they belong to.
    void quickLoginCallfunc(uint64_t ticket, uint64_t login, QzInternetState state, PlayerInfo player,
                            std::string host, int port);
    void thirdLoginCallfunc(uint64_t ticket, uint64_t login, QzInternetState state, PlayerInfo player,
                            std::string host, int port);
    void uploadMyInfoCallfunc(uint64_t ticket, QzInternetState state);
    void getRankCallfunc(uint64_t ticket, RankRequest request, QzInternetState state,
                         std::vector<PlayerInfo> list);
    void uploadSongRecordCallfunc(uint64_t ticket, QzInternetState state);
    void uploadUserVersionCallfunc(uint64_t ticket, std::string version, std::vector<FacebookInfo> friends,
                                   QzInternetState state);

    void sendQuickLogin(uint64_t ticket, uint64_t login);
    void sendThirdLogin(uint64_t ticket, uint64_t login);
    void sendUploadMyInfo(uint64_t ticket);
    void sendGetRank(uint64_t ticket, RankRequest request);
    void sendSongRecord(uint64_t ticket, int score, int song);
    void sendUserVersion(uint64_t ticket, std::string version, std::vector<FacebookInfo> friends);

    void thirdLoginStep(BoolCallback callback, int retries, int socialSteps);
    // Installs a login's player and battle server; false when the reply
    // named no battle server, which leaves the player signed out.
    bool installLogin(uint64_t login, LoginStatus status, PlayerInfo player, const std::string& host,
                      int port);
    // The seam to the battle-server client.
    void handOverBattleServer(const std::string& host, int port);

    // Whether the answer may still act, and what it leads to.
    static bool isCurrent(const Operation& operation, uint64_t ticket);
    static Outcome classify(Operation& operation, QzInternetState state);
    // Sends again now, or after a wait for an unlimited budget; a stop in
    // between cancels it.
    void resend(Operation& operation, const std::string& key, std::function<void()> send);
    uint64_t begin(Operation& operation);
    static void end(Operation& operation);
    static void report(BoolCallback callback, bool ok);
    std::function<void()> guarded(std::function<void()> action);

    void onFriendsForSync();

    Operation quick_;
    BoolCallback quickCallback_;
    Operation third_;
    BoolCallback thirdCallback_;
    uint64_t thirdStops_ = 0; // a stop also drops a social step under way
    Operation userVersion_;
    BoolCallback userVersionCallback_;
    std::map<uint64_t, SongUpload> songUploads_;
    Operation myInfo_;
    BoolCallback myInfoCallback_;
    bool myInfoChanged_ = false; // asked again while an upload was pending
    int myInfoPendingBudget_ = 0;
    Operation rank_;
    RankCallback rankCallback_;
    RankRequest rankRequest_;

    uint64_t nextTicket_ = 0;
    uint64_t lastLogin_ = 0; // the newest login sent, guest or social
    std::string battleHost_;
    int battlePort_ = 0;
    std::shared_ptr<bool> alive_;

    // ===================== battle server (NetworkBattle.cpp) =====================
public:
    using RoomCallback = std::function<void(bool, GameRoom)>;

    // Connects to the battle server and enters it; true at once when both are done.
    void connectGameServer(BoolCallback callback, int retries);
    void enterGameRoom(RoomCallback callback, int retries);
    // After a lost connection: a fresh connection and the player's room back.
    void reconnect(RoomCallback callback, int retries);
    void leaveGameRoom(BoolCallback callback, int retries);
    void startGame(BoolCallback callback, int retries);
    // Only the answer to the newest (score, isOver) counts.
    void uploadScore(int score, bool isOver, BoolCallback callback, int retries);
    // Dropped, callback and all, while an earlier message is on its way.
    void sendMessage(std::string text, BoolCallback callback, int retries);
    // Connected to the battle server and entered.
    bool isLogin();
    // Disconnects from the battle server, optionally forgetting its address
    // there, then calls back. A later connect takes the address the last
    // login named again.
    void logout(bool clearHostPort, std::function<void()> callback);

    void stopConnectGameServer();
    void stopEnterGameRoom();
    void stopReconnect();
    void stopLeaveGameRoom();
    void stopStartGame();
    void stopUploadScore();
    void stopSendMessage();

    // One slot each; a remove clears the slot only while `owner` still holds it.
    void addNetworkDisconnectionListener(std::function<void(QzInternetState)> listener,
                                         const void* owner = nullptr);
    void removeNetworkDisconnectionListener(const void* owner = nullptr);
    void addPlayerLeaveGameRoomListener(std::function<void(PlayerInfo)> listener,
                                        const void* owner = nullptr);
    void removePlayerLeaveGameRoomListener(const void* owner = nullptr);
    void addPlayerEnterGameRoomListener(std::function<void(PlayerInfo)> listener,
                                        const void* owner = nullptr);
    void removePlayerEnterGameRoomListener(const void* owner = nullptr);
    void addGameReadyStartListener(std::function<void(float)> listener, const void* owner = nullptr);
    void removeGameReadyStartListener(const void* owner = nullptr);
    void addGameStartListener(std::function<void()> listener, const void* owner = nullptr);
    void removeGameStartListener(const void* owner = nullptr);
    void addScoreChangeListener(std::function<void(std::vector<BattlePoint>)> listener,
                                const void* owner = nullptr);
    void removeScoreChangeListener(const void* owner = nullptr);
    void addGameFailListener(std::function<void()> listener, const void* owner = nullptr);
    void removeGameFailListener(const void* owner = nullptr);
    void addGameEndListener(std::function<void(std::vector<BattlePoint>)> listener,
                            const void* owner = nullptr);
    void removeGameEndListener(const void* owner = nullptr);
    void addReceiveMessageListener(std::function<void(int, std::string)> listener,
                                   const void* owner = nullptr);
    void removeReceiveMessageListener(const void* owner = nullptr);
    void addPlayerSeatChangeListener(std::function<void(GameRoom)> listener, const void* owner = nullptr);
    void removePlayerSeatChangeListener(const void* owner = nullptr);

private:
    using BattleState = PomeloOnline::InternetState;

    void connectGameCallfunc(uint64_t ticket, BattleState state);
    void enterGameServerCallfunc(uint64_t ticket, BattleState state);
    void enterGameRoomCallfunc(uint64_t ticket, BattleState state, GameRoom room);
    void reconnectCallfunc(uint64_t ticket, BattleState state, GameRoom room);
    void leaveGameRoomCallfunc(uint64_t ticket, BattleState state);
    void startGameCallfunc(uint64_t ticket, BattleState state);
    void uploadScoreCallfunc(uint64_t ticket, int score, bool isOver, BattleState state);
    void sendMessageCallfunc(uint64_t ticket, std::string text, BattleState state);

    void sendConnectGame(uint64_t ticket);
    void sendEnterGameServer(uint64_t ticket);
    void sendEnterGameRoom(uint64_t ticket);
    void sendReconnectRoute(uint64_t ticket);
    void sendLeaveGameRoom(uint64_t ticket);
    void sendStartGame(uint64_t ticket);
    void sendUploadScore(uint64_t ticket, int score, bool isOver);
    void sendMessageText(uint64_t ticket, std::string text);

    // 2 success; 1 retried while the budget lasts; 0, 3 and 4 failure.
    static Outcome classifyBattle(Operation& operation, BattleState state);
    // The battle client connects to the address of the last login.
    void handOverBattleAddress();

    Operation connectGame_;
    BoolCallback connectGameCallback_;
    Operation enterRoom_;
    RoomCallback enterRoomCallback_;
    Operation reconnect_;
    RoomCallback reconnectCallback_;
    Operation leaveRoom_;
    BoolCallback leaveRoomCallback_;
    Operation startGame_;
    BoolCallback startGameCallback_;
    Operation uploadScore_;
    BoolCallback uploadScoreCallback_;
    int lastScore_ = 0;
    bool lastIsOver_ = false;
    Operation message_;
    BoolCallback messageCallback_;
    std::string lastMessage_;

    ListenerSlot<QzInternetState> disconnectionListener_;
    ListenerSlot<PlayerInfo> playerLeaveListener_;
    ListenerSlot<PlayerInfo> playerEnterListener_;
    ListenerSlot<float> gameReadyStartListener_;
    ListenerSlot<> gameStartListener_;
    ListenerSlot<std::vector<BattlePoint>> scoreChangeListener_;
    ListenerSlot<> gameFailListener_;
    ListenerSlot<std::vector<BattlePoint>> gameEndListener_;
    ListenerSlot<int, std::string> receiveMessageListener_;
    ListenerSlot<GameRoom> seatChangeListener_;
    // ================== end of battle server ==================
};
