/*
 * Fetches a list of apps and their icons, and keeps the last good list for the next start. init
 * loads the stored list; startDownload leads through downloadXML to onGetXMLFinished, which stores
 * the text, parses it, requests the icons and calls listener. Failed requests are repeated by
 * timers up to a limit. listFetchUnderWay_ blocks a second list fetch, and listGeneration_ lets
 * icon answers for an outdated list be dropped, since icons are matched to apps by index.
 */
#include "platform/AppsManager.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "engine/platform/UserDefault.h"
#include "platform/AppsXMLParser.h"
#include "state/ServerSettings.h"

#include <cctype>
#include <cstring>

namespace {

constexpr const char* kListTag = "XMLGet";

bool hasWebScheme(const std::string& address)
{
    std::string lower;
    for (const char c : address.substr(0, 8)) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// Keeps a path from the list a plain path below the prefix: no query, no
// fragment, no spaces or bytes a URL cannot hold.
std::string encodePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // The slash stays as it is so that folders survive. "a b%.png" becomes "a%20b%25.png", so
        // a path that is already encoded gets encoded again.
        if (std::isalnum(byte) || std::strchr("-._~/", c)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }
    return encoded;
}

// The picture formats the engine loads; anything else (an error page) is no icon.
bool isImage(const std::vector<char>& data)
{
    const auto starts = [&data](const char* magic, size_t length, size_t offset = 0) {
        return data.size() >= offset + length && std::memcmp(data.data() + offset, magic, length) == 0;
    };
    // A WebP file holds its size in bytes 4 to 7, between "RIFF" and "WEBP", hence the offset of
    // 8. Just the signature is checked, not whether the picture decodes.
    return starts("\x89PNG\r\n\x1a\n", 8) || starts("\xff\xd8\xff", 3) || starts("GIF87a", 6) ||
           starts("GIF89a", 6) || (starts("RIFF", 4) && starts("WEBP", 4, 8));
}

} // namespace

AppsManager* AppsManager::getInstance()
{
    static AppsManager instance;
    return &instance;
}

void AppsManager::resetInstance()
{
    AppsManager& apps = *getInstance();
    apps.settings_ = Settings();
    apps.appDetails.clear();
    apps.listener.reset();
    apps.failureListener.reset();
    apps.retryCount = 0;
    apps.appsXmlDownloaded = false;
    apps.listFetchUnderWay_ = false;
    ++apps.listGeneration_;
}

// The name ends in .png for each format isImage accepts, so the ending does not tell what the file
// holds.
std::string AppsManager::iconFileName(int appId)
{
    return "app_icon_" + std::to_string(appId) + ".png";
}

void AppsManager::init()
{
    retryCount = 0;
    appsXmlDownloaded = false;
    listFetchUnderWay_ = false;
    ++listGeneration_;
    if (engine::Director::hasInstance()) {
        // Cancels retries still waiting; a leftover list retry would otherwise start a download by
        // itself.
        engine::Director::getInstance().getScheduler().unscheduleAllForTarget(this);
    }
    parseXML();
}

void AppsManager::startDownload()
{
    if (appsXmlDownloaded || listFetchUnderWay_) {
        return;
    }
    downloadXML();
}

std::string AppsManager::serverUrl(const std::string& path) const
{
    std::string url = ServerSettings::getPromotionServerUrl();
    if (!url.empty() && url.back() != '/') {
        url += '/';
    }
    return url + path;
}

void AppsManager::parseXML()
{
    const std::string text = engine::UserDefault::getInstance().getString(kStoredListKey, "");
    // With nothing stored, appDetails stays as it is, whereas stored text that does not parse
    // empties it.
    if (text.empty()) {
        return;
    }
    AppsXMLParser* parser = AppsXMLParser::parseWithString(text.c_str());
    appDetails = parser ? parser->getInfo() : std::vector<AppDetail>();
    if (!settings_.ownStoreId) {
        return;
    }
    for (auto app = appDetails.begin(); app != appDetails.end(); ++app) {
        if (app->appId == *settings_.ownStoreId) {
            appDetails.erase(app);
            // erase invalidates the iterator, so the loop must stop here; one matching entry is
            // removed.
            break;
        }
    }
}

void AppsManager::downloadXML()
{
    // A wrong address is reported at once and not retried. The fetch flag is still false at this
    // point, so a later startDownload can try again.
    if (!hasWebScheme(ServerSettings::getPromotionServerUrl())) {
        engine::log("AppsManager: the promotion server \"%s\" is not an http or https address",
                    ServerSettings::getPromotionServerUrl().c_str());
        failureListener();
        return;
    }
    // Set before sending, because onGetXMLFinished drops an answer that finds the flag false.
    listFetchUnderWay_ = true;
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setUrl(serverUrl(kListPath));
    request->setTag(kListTag);
    request->setResponseCallback([this](engine::HttpClient* client, engine::HttpResponse* response) {
        onGetXMLFinished(client, response);
    });
    engine::HttpClient::getInstance()->setTimeoutForConnect(kConnectTimeoutSeconds);
    engine::HttpClient::getInstance()->sendImmediate(request);
}

void AppsManager::onGetXMLFinished(engine::HttpClient*, engine::HttpResponse* response)
{
    if (!listFetchUnderWay_) {
        return; // init() started afresh after this was sent
    }
    listFetchUnderWay_ = false;
    if (!response || !response->isSucceed()) {
        engine::log("AppsManager: the apps list did not arrive: %s",
                    response ? response->getErrorBuffer().c_str() : "no answer");
        // The retry is set up before the failure is announced: retryListLater raises the fetch
        // flag again, so a listener that calls startDownload does not start a second fetch during
        // the wait.
        retryListLater();
        failureListener();
        return;
    }
    if (response->getTag() != kListTag) {
        return;
    }
    const std::string text = response->getResponseDataString();
    if (!AppsXMLParser::parseWithString(text.c_str())) {
        // A broken answer must not replace the list kept from the last run.
        retryListLater();
        failureListener();
        return;
    }
    appsXmlDownloaded = true;
    // Stored first, because parseXML reads the list from the store and not from this answer.
    engine::UserDefault::getInstance().setString(kStoredListKey, text);
    parseXML();
    // Raised before the icons are requested, so that their requests carry the new number and
    // answers that refer to indices of the old list are dropped.
    ++listGeneration_;
    downloadIcons();
    listener();
}

void AppsManager::retryListLater()
{
    if (retryCount >= settings_.listRetries) {
        engine::log("AppsManager: giving up on the apps list for now");
        return;
    }
    // With the default of 4 retries, a run of failures asks for the list five times in all. The
    // count goes back to 0 in init and resetInstance, so a startDownload after the limit gets a
    // single try.
    ++retryCount;
    listFetchUnderWay_ = true; // the wait counts as under way
    const std::string key = "listRetry#" + std::to_string(nextTimer_++);
    engine::Director::getInstance().getScheduler().scheduleOnce(
        [this](float) {
            listFetchUnderWay_ = false;
            downloadXML();
        },
        this, settings_.listRetryWaitSeconds, false, key);
}

void AppsManager::downloadIcons()
{
    for (size_t index = 0; index < appDetails.size(); ++index) {
        downloadIcon(index, 0);
    }
}

void AppsManager::downloadIcon(size_t index, int attempt)
{
    if (index >= appDetails.size()) {
        return;
    }
    const std::string& path = appDetails[index].iconImagePath;
    if (!engine::FileUtils::isSafeRelativeName(path)) {
        engine::log("AppsManager: skipping the icon path \"%s\" of app %d", path.c_str(),
                    appDetails[index].appId);
        return;
    }
    const uint64_t generation = listGeneration_;
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setUrl(serverUrl(std::string(kIconPrefix) + encodePath(path)));
    // The tag carries the index back to onGetIconFinished as text, while the generation and the
    // attempt travel in the callback.
    request->setTag(std::to_string(index));
    request->setResponseCallback(
        [this, generation, attempt](engine::HttpClient*, engine::HttpResponse* response) {
            onGetIconFinished(response, generation, attempt);
        });
    engine::HttpClient::getInstance()->setTimeoutForConnect(kConnectTimeoutSeconds);
    engine::HttpClient::getInstance()->sendImmediate(request);
}

void AppsManager::onGetIconFinished(engine::HttpResponse* response, uint64_t generation, int attempt)
{
    if (!response || response->getTag().empty() || generation != listGeneration_) {
        return;
    }
    const size_t index = std::strtoul(response->getTag().c_str(), nullptr, 10);
    if (index >= appDetails.size()) {
        return;
    }
    const int appId = appDetails[index].appId;
    if (!response->isSucceed()) {
        // Attempts count from 0, so the default of 3 retries allows four requests for an icon.
        if (attempt >= settings_.iconRetries) {
            engine::log("AppsManager: giving up on the icon of app %d", appId);
            return;
        }
        // nextTimer_ gives each retry a key of its own, so several icons can wait at once without
        // sharing a timer.
        const std::string key = "iconRetry#" + std::to_string(nextTimer_++);
        engine::Director::getInstance().getScheduler().scheduleOnce(
            [this, index, attempt, generation](float) {
                // The list may be replaced during the wait, and the index could then point to a
                // different app.
                if (generation == listGeneration_) {
                    downloadIcon(index, attempt + 1);
                }
            },
            this, settings_.iconRetryWaitSeconds, false, key);
        return;
    }
    // An answer of the wrong kind is not retried, and an icon saved earlier under the same name
    // stays in place.
    if (!isImage(response->getResponseData())) {
        engine::log("AppsManager: the icon of app %d is not a picture; not saved", appId);
        return;
    }
    const std::string fileName = iconFileName(appId);
    if (!engine::FileUtils::isSafeRelativeName(fileName) ||
        !engine::FileUtils::getInstance().writeDataToFile(response->getResponseData(), fileName)) {
        engine::log("AppsManager: could not save the icon of app %d", appId);
        return;
    }
    listener();
}
