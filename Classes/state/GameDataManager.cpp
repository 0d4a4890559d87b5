/*
 * Fetches a small XML file with game data from the promotion server and caches its raw text in
 * UserDefault. init() reads the cached copy first, so earlier data is there without waiting, and
 * then starts the download. A reply that parses replaces the cache and is read again from there,
 * after which the listener is called. A generation number ties each reply to the init() that asked
 * for it.
 */
#include "state/GameDataManager.h"

#include "engine/base/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "engine/platform/SAXParser.h"
#include "engine/platform/UserDefault.h"
#include "state/ServerSettings.h"

#include <cstdlib>
#include <locale>
#include <sstream>

namespace {
constexpr int kMaxRetries = 2; // three tries in all

// Reads with the classic locale, so the decimal sign is a point whatever the global locale says.
// Trailing text is ignored, as in "12.5%", which gives 12.5; text without a leading number gives
// 0.
float parseDecimal(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    float value = 0.0f;
    return (in >> value) ? value : 0.0f;
}
} // namespace

// Returns null for null or malformed text. The parser belongs to the pool, so callers copy what
// they need from it and do not keep the pointer.
GameDataXMLParser* GameDataXMLParser::parseWithString(const char* text)
{
    GameDataXMLParser* parser = engine::createRef<GameDataXMLParser>();
    engine::SAXParser sax;
    sax.setDelegate(parser);
    if (!text || !sax.parse(text)) {
        return nullptr; // the pool frees the half-filled parser
    }
    return parser;
}

void GameDataXMLParser::startElement(const std::string& name, const engine::SAXAttributes&)
{
    currentElement_ = name;
}

void GameDataXMLParser::endElement(const std::string&)
{
}

void GameDataXMLParser::textHandler(const char* text, int length)
{
    const std::string value(text, static_cast<size_t>(length));
    if (currentElement_ == "online") {
        info_.online = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
    } else if (currentElement_ == "best") {
        info_.best = parseDecimal(value);
    }
}

GameDataManager* GameDataManager::getInstance()
{
    static GameDataManager instance;
    return &instance;
}

void GameDataManager::resetInstance()
{
    GameDataManager& data = *getInstance();
    data.listener = nullptr;
    data.listenerOwner_ = nullptr;
    data.gameData_.clear();
    data.retryCount_ = 0;
    // Raised rather than set back to 0, so a reply still on its way cannot match the new state.
    ++data.generation_;
}

void GameDataManager::setListener(std::function<void()> callback, const void* owner)
{
    listener = std::move(callback);
    listenerOwner_ = owner;
}

// An owner removes only its own listener, so a late call cannot drop one that another owner has
// set since. A null owner removes whichever is set.
void GameDataManager::removeListener(const void* owner)
{
    if (owner && owner != listenerOwner_) {
        return;
    }
    listener = nullptr;
    listenerOwner_ = nullptr;
}

void GameDataManager::init()
{
    retryCount_ = 0;
    // Must rise before downloadXML() captures it, so replies to an earlier init() are ignored.
    ++generation_;
    parseXML();
    downloadXML();
}

std::string GameDataManager::getXMLContent() const
{
    return engine::UserDefault::getInstance().getString(kStoreKey, "");
}

void GameDataManager::setXMLContent(std::string content)
{
    engine::UserDefault::getInstance().setString(kStoreKey, content);
}

void GameDataManager::downloadXML()
{
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setUrl(ServerSettings::getPromotionServerUrl() + kFileName);
    request->setTag("XMLGet");
    request->setResponseCallback(
        [this, generation = generation_](engine::HttpClient* client, engine::HttpResponse* response) {
            if (generation == generation_) {
                onGetXMLFinished(client, response);
            }
        });
    engine::HttpClient::getInstance()->setTimeoutForConnect(30);
    engine::HttpClient::getInstance()->sendImmediate(request);
}

void GameDataManager::onGetXMLFinished(engine::HttpClient*, engine::HttpResponse* response)
{
    if (!response || !response->isSucceed()) {
        // The first and second failures each send a new request; the third makes the count 3 and
        // ends the attempts without calling the listener. Only init() and resetInstance() set the
        // count back.
        if (++retryCount_ <= kMaxRetries) {
            downloadXML();
        }
        return;
    }
    if (response->getTag() != "XMLGet") {
        return;
    }
    const std::string body = response->getResponseDataString();
    // Keep the last good copy when the reply is empty or not the list.
    GameDataXMLParser* parser = body.empty() ? nullptr : GameDataXMLParser::parseWithString(body.c_str());
    if (!parser) {
        engine::log("GameDataManager: the game-data reply is not the expected XML; the cached copy stays");
    } else {
        // The parse above only tests the text; parseXML() then fills gameData_ from the stored
        // copy.
        setXMLContent(body);
        parseXML();
    }
    // Also called when the reply was not usable, so it signals an answer, not new data. The copy
    // lets the callback remove or replace the listener while it runs.
    if (listener) {
        const auto callback = listener;
        callback();
    }
}

// An empty cache leaves gameData_ as it is, while stored text that does not parse clears it.
void GameDataManager::parseXML()
{
    const std::string text = getXMLContent();
    if (text.empty()) {
        return;
    }
    GameDataXMLParser* parser = GameDataXMLParser::parseWithString(text.c_str());
    gameData_.clear();
    if (parser) {
        gameData_ = parser->getInfo();
    }
}
