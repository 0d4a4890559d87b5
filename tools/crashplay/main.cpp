// A play session of the real game, headless, on the store in a given
// folder, meant to be killed at any moment and started again:
//
//   crashplay STORE_DIR LOG_FILE RUN SEED [KILL_AT_SYNC]
//
// It reads the stored progress, starts the game (GameApplication, the
// loading scene, the main scene) and then plays on until killed: songs
// played by a pretend finger to their result, lives bought with coins,
// settings changed. Each line it appends to LOG_FILE is on disk (fsync)
// before it goes on: "begin" before a step changes anything, "shown" once
// the game has shown the step as done, with the stored progress then.
#include "SyncHook.h"

#include "app/GameApplication.h"
#include "dialogs/BuyLifeDialogLayer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/ListView.h"
#include "gameplay/BaseGame.h"
#include "gameplay/FunctionLayer.h"
#include "gameplay/NoteTile.h"
#include "network/Facebook.h"
#include "plugins/ads/ScriptedAdPlugin.h"
#include "plugins/host/TestHost.h"
#include "plugins/social/ScriptedSocialNetwork.h"
#include "scenes/End.h"
#include "scenes/MainScene.h"
#include "scenes/Settings.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "state/SongListOrder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The songs whose records and locks the session follows.
constexpr int kSongsFollowed = 24;

class DurableLog {
public:
    DurableLog(const std::string& path, int run) : run_(run)
    {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    ~DurableLog()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool ok() const { return fd_ >= 0; }
    void line(const std::string& text)
    {
        const std::string whole = "R" + std::to_string(run_) + " " + text + "\n";
        if (::write(fd_, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size()) ||
            ::fsync(fd_) != 0) {
            std::fprintf(stderr, "crashplay: could not write the log\n");
            std::exit(1);
        }
    }

private:
    int fd_ = -1;
    int run_ = 0;
};

// Coins the store holds beyond what its own counters account for: the
// starting coins, the coins results paid (their achievement counter), the
// level-up rewards of the levels passed and the packs of lives bought. Any
// whole store gives 0; a result or purchase stored in part does not.
int unaccountedCoins()
{
    constexpr int kStartingCoins = 200;
    const BuyLifeDialogLayer::Pack pack = BuyLifeDialogLayer::kPacks[0];
    int levelRewards = 0;
    for (int level = 1; level < Manager::getPlayerLevel(); ++level) {
        levelRewards += Manager::getPlayerLevelInfo(level).coins;
    }
    const int packsBought = Manager::getAchievementCollectNumber(AchievementType::BUY_LIFE) / pack.lives;
    return Manager::getCoinNumber() - kStartingCoins -
           Manager::getAchievementCollectNumber(AchievementType::COLLECT_COIN) - levelRewards +
           packsBought * pack.price;
}

// The stored progress, as one line the parent can compare.
std::string snapshot()
{
    std::string text = "coins=" + std::to_string(Manager::getCoinNumber()) +
                       " level=" + std::to_string(Manager::getPlayerLevel()) +
                       " exp=" + std::to_string(Manager::getPlayerExp()) +
                       " lives=" + std::to_string(Manager::getLifeNumber()) +
                       " sound=" + std::to_string(Manager::getIsOpenSoundEffect() ? 1 : 0) +
                       " lang=" + std::to_string(static_cast<int>(Manager::getCurrentLanguage())) + " rec=";
    for (int song = 0; song < kSongsFollowed; ++song) {
        text += (song ? "," : "") + std::to_string(Manager::getGameRecord(song).score);
    }
    text += " ledger=" + std::to_string(unaccountedCoins()) + " unl=";
    for (int song = 0; song < kSongsFollowed; ++song) {
        text += song_list::IsSongUnlocked(song) ? '1' : '0';
    }
    return text;
}

class Session {
public:
    Session(engine::HeadlessDriver& driver, DurableLog& log, unsigned seed)
        : driver_(driver), log_(log), rng_(seed)
    {
    }

    bool start(GameApplication& application)
    {
        if (!application.onLaunch()) {
            return false;
        }
        return stepUntil([] { return screen<MainScene>() != nullptr; }, 6000);
    }

    void playForever()
    {
        for (;;) {
            // Four steps in ten try a purchase; when the coins are short,
            // half of those change the settings instead and half play.
            const int pick = std::uniform_int_distribution<int>(0, 9)(rng_);
            const bool bought = pick >= 6 && buy();
            if (!bought && pick >= 8) {
                changeSettings();
            } else if (!bought) {
                playGame();
            }
            backToMainScene();
        }
    }

private:
    template <typename T> static T* screen()
    {
        engine::Scene* scene = engine::Director::getInstance().getRunningScene();
        return scene && !scene->getChildren().empty() ? dynamic_cast<T*>(scene->getChildren().front())
                                                      : nullptr;
    }

    template <typename Done> bool stepUntil(Done done, int frames)
    {
        for (int i = 0; i < frames && !done(); ++i) {
            driver_.step();
            std::this_thread::sleep_for(std::chrono::microseconds(200)); // images decode on the loader
        }
        return done();
    }

    void playGame()
    {
        std::vector<int> playable;
        for (int song = 0; song < kSongsFollowed; ++song) {
            if (song_list::IsSongUnlocked(song)) {
                playable.push_back(song);
            }
        }
        const int song = playable.empty() ? 0 : playable[rng_() % playable.size()];
        const int target = std::uniform_int_distribution<int>(3, 40)(rng_);
        log_.line("begin game song=" + std::to_string(song));
        Manager::goGameScene(song);
        driver_.step(2);
        BaseGame* game = screen<BaseGame>();
        if (!game) {
            log_.line("failed game did not open");
            std::exit(1);
        }
        autoplay(*game, target);
        // The finger stops: the next tile falls, then the result stores and shows.
        stepUntil(
            [] {
                const BaseGame* playing = screen<BaseGame>();
                return !playing || playing->getIsGameOver();
            },
            60 * 30);
        log_.line("begin result song=" + std::to_string(song));
        if (!stepUntil([] { return screen<End>() != nullptr; }, 60 * 30)) {
            log_.line("failed no result");
            std::exit(1);
        }
        driver_.step(); // the result is on screen
        log_.line("shown result " + snapshot());
        driver_.stepSeconds(std::uniform_real_distribution<float>(0.0f, 3.0f)(rng_)); // the counters run
    }

    // Hits each tile as it comes into reach until the score reaches `target`.
    void autoplay(BaseGame& game, int target)
    {
        std::map<int, std::pair<engine::RefPtr<NoteTile>, engine::Vec2>> fingers;
        for (int frame = 0; frame < 60 * 60 && !game.getIsGameOver(); ++frame) {
            if (game.getFunctionLayer()->getScore() >= target) {
                break;
            }
            for (auto it = fingers.begin(); it != fingers.end();) {
                const auto& tile = it->second.first;
                if (tile->getType() == NoteTile::LONG && tile->getIsHolding()) {
                    ++it;
                    continue;
                }
                driver_.release(it->second.second, it->first);
                it = fingers.erase(it);
            }
            const auto& tiles = game.getNoteTiles();
            if (!tiles.empty()) {
                engine::RefPtr<NoteTile> tile = tiles.front();
                const engine::Vec2 bottom = tile->getParent()->convertToWorldSpace(tile->getPosition());
                const bool taken = std::any_of(fingers.begin(), fingers.end(),
                                               [&](const auto& f) { return f.second.first == tile; });
                if (!taken && (tile->getIsStartKey() || (!game.getIsPaused() && bottom.y <= 200.0f))) {
                    const engine::Vec2 at =
                        bottom + engine::Vec2(90.0f, std::min(100.0f, tile->getContentSize().height - 1.0f));
                    int id = 1;
                    while (fingers.count(id)) {
                        ++id;
                    }
                    driver_.press(at, id);
                    fingers[id] = {tile, at};
                }
            }
            driver_.step();
        }
        for (const auto& f : fingers) {
            driver_.release(f.second.second, f.first);
        }
        driver_.step();
    }

    // Buys the smallest pack of lives when the coins pay for it; false when not.
    bool buy()
    {
        const BuyLifeDialogLayer::Pack pack = BuyLifeDialogLayer::kPacks[0];
        const int coins = Manager::getCoinNumber();
        engine::Scene* scene = engine::Director::getInstance().getRunningScene();
        if (coins < pack.price || !scene) {
            return false;
        }
        BuyLifeDialogLayer* dialog = BuyLifeDialogLayer::create();
        scene->addChild(dialog, 100);
        driver_.stepSeconds(0.5f); // the pop animation
        engine::Node* button = dialog->getChildren().empty()
                                   ? nullptr
                                   : dialog->getChildren().front()->getChildByPath("bg/buyFrame1/button");
        if (!button) {
            log_.line("failed no pack button");
            std::exit(1);
        }
        log_.line("begin buy price=" + std::to_string(pack.price) + " lives=" + std::to_string(pack.lives));
        driver_.tap(engine::HeadlessDriver::worldCentre(*button));
        if (!stepUntil([coins] { return Manager::getCoinNumber() != coins; }, 60)) {
            log_.line("failed the purchase did not take the coins");
            std::exit(1);
        }
        driver_.step();
        log_.line("shown buy " + snapshot());
        driver_.stepSeconds(0.5f);
        return true;
    }

    // The sound switch on the settings screen, then the language.
    void changeSettings()
    {
        Manager::goScene(QzSceneManage::SETTINGS);
        if (!stepUntil([] { return screen<Settings>() != nullptr; }, 600)) {
            log_.line("failed no settings screen");
            std::exit(1);
        }
        driver_.stepSeconds(0.5f);
        const bool sound = !Manager::getIsOpenSoundEffect();
        const MyLanguageType language = Manager::getCurrentLanguage() == MyLanguageType::ENGLISH
                                            ? MyLanguageType::SPANISH
                                            : MyLanguageType::ENGLISH;
        // The sound row's switch, found as a finger would: the row's "off"
        // button turns the sound on, its "no" button turns it off.
        // Looked up again: the half second above may have left the screen.
        Settings* settings = screen<Settings>();
        auto* list = !settings || settings->getChildren().empty()
                         ? nullptr
                         : settings->getChildren().front()->getChildByName<engine::ListView>("listView");
        engine::Node* toggle = list && !list->getItems().empty()
                                   ? list->getItem(0)->getChildByName(sound ? "offButton" : "noButton")
                                   : nullptr;
        if (!toggle) {
            log_.line("failed no sound switch");
            std::exit(1);
        }
        log_.line("begin settings sound=" + std::to_string(sound ? 1 : 0) +
                  " lang=" + std::to_string(static_cast<int>(language)));
        driver_.tap(engine::HeadlessDriver::worldCentre(*toggle));
        if (!stepUntil([sound] { return Manager::getIsOpenSoundEffect() == sound; }, 60)) {
            log_.line("failed the sound switch did not switch");
            std::exit(1);
        }
        Manager::setCurrentLanguage(language);
        driver_.step();
        log_.line("shown settings " + snapshot());
    }

    void backToMainScene()
    {
        Manager::goScene(QzSceneManage::MAIN_SCENE);
        if (!stepUntil([] { return screen<MainScene>() != nullptr; }, 600)) {
            log_.line("failed no main scene");
            std::exit(1);
        }
    }

    engine::HeadlessDriver& driver_;
    DurableLog& log_;
    std::mt19937 rng_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: crashplay STORE_DIR LOG_FILE RUN SEED [KILL_AT_SYNC]\n");
        return 2;
    }
    const std::string storeDir = std::string(argv[1]) + "/";
    const int run = std::atoi(argv[3]);
    const auto seed = static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10));
    // KILL_AT_SYNC n: the process kills itself right after its n-th sync of the store.
    const unsigned killAtSync = argc == 6 ? static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)) : 0;
    if (killAtSync > 0) {
        setSyncHook([syncsLeft = killAtSync]() mutable {
            if (--syncsLeft == 0) {
                ::kill(::getpid(), SIGKILL);
            }
        });
    }
    DurableLog log(argv[2], run);
    if (!log.ok()) {
        std::fprintf(stderr, "crashplay: cannot open %s\n", argv[2]);
        return 1;
    }

    engine::HeadlessDriver driver;
    engine::Log::setStderrEnabled(false);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(ARPENWELL_SOURCE_DIR);
    files.setSearchPaths(gameSearchPaths());
    files.setWritablePath(storeDir);
    engine::UserDefault::destroyInstance();
    engine::DeviceLocale::setOverride("en_US.UTF-8");
    auto host = std::make_shared<host::TestHost>();
    host->setAnswer("isConnectionAvailable", false);
    host->setAnswer("getUniqueIdentifier", std::string("device-crash-1"));
    host->setAnswer("getCountryCode", std::string("GB"));
    host->setAnswer("getVersion", std::string("2.4.1"));
    host::HostActivityClass::setInstance(host);
    ads::AdPlugin::setCurrent(std::make_shared<ads::ScriptedAdPlugin>());
    sdkbox::PluginFacebook::setSocialNetwork(std::make_shared<sdkbox::ScriptedSocialNetwork>());
    engine::Random::instance().seed(seed);

    // What the store holds before anything of this run touches it.
    Manager::initGameData();
    log.line("snapshot " + snapshot() +
             " store=" + (engine::UserDefault::getInstance().isPersistent() ? "file" : "memory"));
    // The intro of a first start has its own tests; the session starts at the main scene.
    Manager::setIsNotFirstStartGame();

    GameApplication application;
    Session session(driver, log, seed);
    if (!session.start(application)) {
        log.line("failed the game did not reach its main scene");
        return 1;
    }
    log.line("started");
    session.playForever();
}
