#pragma once

#include "engine/base/Ref.h"
#include "engine/platform/SAXDelegate.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

// Numbers from the remote game-data list.
struct GameData {
    int online = 0;
    float best = 0.0f;
    void clear() { *this = GameData(); }
};

// Reads "online" and "best" from the game-data XML, wherever they stand.
class GameDataXMLParser : public engine::Ref, public engine::SAXDelegate {
public:
    // A parser that has read the text (autoreleased), or null when the text
    // is not well-formed XML.
    static GameDataXMLParser* parseWithString(const char* text);
    bool init() { return true; }

    void startElement(const std::string& name, const engine::SAXAttributes& attributes) override;
    void endElement(const std::string& name) override;
    void textHandler(const char* text, int length) override;
    GameData getInfo() const { return info_; }

private:
    GameData info_;
    std::string currentElement_;
};

// Keeps the last game-data list in the store, fetches a fresh one at every
// start and tells one listener when it has arrived.
class GameDataManager {
public:
    static GameDataManager* getInstance();
    // Back to the first-use state: no listener, no numbers.
    static void resetInstance();

    // One slot. Set it with an owner and clear it with the same owner, so a
    // leaving screen cannot clear its successor's listener.
    std::function<void()> listener;
    void setListener(std::function<void()> callback, const void* owner);
    void removeListener(const void* owner);

    void init();
    GameData getGameData() const { return gameData_; }
    std::string getXMLContent() const;
    void setXMLContent(std::string content);
    void downloadXML();
    void parseXML();
    void onGetXMLFinished(engine::HttpClient* client, engine::HttpResponse* response);

    static constexpr const char* kStoreKey = "__game_data__xml__reservoir__key__";
    static constexpr const char* kFileName = "vennomardo.xml";

private:
    GameDataManager() = default;
    GameData gameData_;
    int retryCount_ = 0;
    // Each start counts up, so answers of an earlier start's tries (still
    // under way) neither retry nor call the listener a second time.
    uint64_t generation_ = 0;
    const void* listenerOwner_ = nullptr;
};
