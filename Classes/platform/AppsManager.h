#pragma once

#include "platform/ListenerSlot.h"
#include "records/AppDetail.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

// The maker's other apps: the list is fetched from the promotion server,
// kept in the key-value store for the next run, and each app's icon saved in
// the writable path as "app_icon_<id>.png". One listener hears of the list
// and of every icon. The server is ServerSettings' promotion server; only
// http and https addresses are fetched.
class AppsManager {
public:
    static constexpr const char* kStoredListKey = "__apps__xml__reservoir__key__";
    static constexpr const char* kListPath = "zembrixPromotion/zembrixiosgame/giftList.xml";
    static constexpr const char* kIconPrefix = "zembrixPromotion/zembrixiosgame/";
    static constexpr int kConnectTimeoutSeconds = 30;

    struct Settings {
        // The game's own store id, left out of the list; none by default.
        std::optional<int> ownStoreId;
        int listRetries = 4;
        float listRetryWaitSeconds = 2.0f;
        int iconRetries = 3;
        float iconRetryWaitSeconds = 2.0f;
    };

    static AppsManager* getInstance();
    // Back to the first-use state; answers still under way for the old list
    // are ignored.
    static void resetInstance();

    void setSettings(Settings settings) { settings_ = std::move(settings); }
    const Settings& getSettings() const { return settings_; }

    // Resets the download state and reads the list stored by an earlier run.
    void init();
    // Fetches the list unless one has arrived in this run or a fetch is under way.
    void startDownload();
    std::vector<AppDetail> getAppDetails() const { return appDetails; }

    // One slot. Set it with an owner and clear it with the same owner, so a
    // leaving screen cannot clear its successor's listener.
    ListenerSlot<> listener;
    void setListener(std::function<void()> callback, const void* owner)
    {
        listener.set(owner, std::move(callback));
    }
    void removeListener(const void* owner) { listener.clear(owner); }
    // Told each time a fetch of the list ends without one (a retry may still
    // bring it), so a screen waiting for the list can stop waiting.
    ListenerSlot<> failureListener;

    static std::string iconFileName(int appId);

private:
    AppsManager() = default;

    void parseXML();
    void downloadXML();
    void onGetXMLFinished(engine::HttpClient* client, engine::HttpResponse* response);
    void retryListLater();
    void downloadIcons();
    void downloadIcon(size_t index, int attempt);
    void onGetIconFinished(engine::HttpResponse* response, uint64_t generation, int attempt);
    std::string serverUrl(const std::string& path) const;

    Settings settings_;
    std::vector<AppDetail> appDetails;
    int retryCount = 0;
    bool appsXmlDownloaded = false;
    bool listFetchUnderWay_ = false;
    uint64_t listGeneration_ = 0; // icons answer for the list they were asked for
    uint64_t nextTimer_ = 0;
};
