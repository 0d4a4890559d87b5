// The promoted-app list and its icons fetched from the local score server's
// promotion folder, as in local play.
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/testing/HeadlessDriver.h"
#include "integration/support/ServerProcess.h"
#include "platform/AppsManager.h"
#include "state/ServerSettings.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace integration {
namespace {

// Serves a gift list of two entries and one icon from a temporary folder and lets AppsManager
// download them while the loop steps frames. The listener counts the arrivals, and the second one
// ends the loop. The manager, the server address and the HTTP client outlive the test, so it
// removes its listener, restores the address and destroys the client before it stops the server.
const std::string kIcon = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const std::string kList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gifts>\n"
    "  <gift>\n    <title>Guitar &amp; Drums</title>\n"
    "    <icon_imagePath>icons/guitar.png</icon_imagePath>\n    <appid>31</appid>\n"
    "    <packagename>com.example.guitar</packagename>\n  </gift>\n"
    "  <gift>\n    <title>Ourselves</title>\n    <icon_imagePath>icons/self.png</icon_imagePath>\n"
    "    <appid>900</appid>\n    <packagename>com.example.self</packagename>\n  </gift>\n"
    "</gifts>\n";

TEST(AppsListFromScoreServerTest, TheListAndItsIconsComeFromThePromotionFolder)
{
    engine::Log::setStderrEnabled(false);
    TempFolder folder;
    // The server gets the promotion folder as its static root, so the directories below it become
    // the path of the address that is asked for.
    const std::string promotion = folder.file("promotion") + "/zembrixPromotion/zembrixiosgame/";
    writeFile(promotion + "giftList.xml", kList);
    writeFile(promotion + "icons/guitar.png", kIcon);
    ServerProcess server;
    // Port 0 lets the system pick a free port, which server.port() reports afterwards.
    ASSERT_TRUE(server.start(
        std::string(ARPENWELL_BINARY_DIR) + "/tools/scoreserver/scoreserver",
        {"--port", "0", "--db", folder.file("scores.sqlite"), "--static", folder.file("promotion")}));

    engine::HeadlessDriver driver;
    const std::string previousServer = ServerSettings::getPromotionServerUrl();
    ServerSettings::setPromotionServerUrl("http://127.0.0.1:" + std::to_string(server.port()));
    AppsManager* apps = AppsManager::getInstance();
    AppsManager::Settings settings;
    // This is the appid of the second gift, so that entry is dropped: two gifts leave one app, and
    // icons/self.png needs no file.
    settings.ownStoreId = 900;
    apps->setSettings(settings);
    apps->init();
    int heard = 0;
    // The address of the counter doubles as the key that removeListener takes below.
    apps->setListener([&heard] { ++heard; }, &heard);
    apps->startDownload();

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30); // only ends a hung test
    while (heard < 2 && std::chrono::steady_clock::now() < end) {
        driver.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(heard, 2); // the list, then the one icon
    ASSERT_EQ(apps->getAppDetails().size(), 1u);
    EXPECT_EQ(apps->getAppDetails()[0].title, "Guitar & Drums");
    EXPECT_EQ(engine::FileUtils::getInstance().getStringFromFile(driver.writablePath() + "app_icon_31.png"),
              kIcon);
    // The list is stored as received, with &amp; still escaped, while the title above is decoded.
    EXPECT_EQ(engine::UserDefault::getInstance().getString(AppsManager::kStoredListKey), kList);

    apps->removeListener(&heard);
    ServerSettings::setPromotionServerUrl(previousServer);
    engine::HttpClient::destroyInstance();
    EXPECT_EQ(server.stop(), std::optional<int>(0));
    engine::Log::setStderrEnabled(true);
}

} // namespace
} // namespace integration
