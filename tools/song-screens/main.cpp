// song-screens OUTDIR [--resources DIR]
//
// Opens the song page (on each of its tabs, tapped by a pretend finger) and
// each of its dialogs with the game's own code on a headless frame loop,
// lets their animations settle, draws the frame with the SDL renderer
// offscreen and writes it at the game's size (OUTDIR/<layout>.png);
// --only NAME draws one screen, --language N shows it in that interface
// language (its number in the language table).
#include "ScreenPicture.h"
#include "dialogs/AlertDialogLayer.h"
#include "dialogs/AuditionDialogLayer.h"
#include "dialogs/BuyCoinDialogLayer.h"
#include "dialogs/BuyLifeDialogLayer.h"
#include "dialogs/ChallengeDialogLayer.h"
#include "dialogs/CommentDialogLayer.h"
#include "dialogs/DailyRewardDialogLayer.h"
#include "dialogs/LanguageSettingLayer.h"
#include "dialogs/LevelInfoDialogLayer.h"
#include "dialogs/SongsUnlockDialogLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/sdl/SdlOffscreen.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/testing/HeadlessDriver.h"
#include "scenes/MusicTableViewLayer.h"
#include "scenes/RewardTableViewLayer.h"
#include "scenes/SongsLayer.h"
#include "state/GameDataManager.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "state/SongListOrder.h"
#include "ui/Base.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Taken from screen_picture, so the drawing surface has the very size that its write function
// insists on.
constexpr int kWidth = screen_picture::kWidth;
constexpr int kHeight = screen_picture::kHeight;

// Runs before a shot's build, so the sprite frames are in the cache when the layouts and dialogs
// are created.
void loadSheets()
{
    for (const char* sheet :
         {"avatar", "battle", "emotion_material", "endlayer", "game", "main", "more_game_material", "setting",
          "songpicture_1", "songpicture_2", "common", "country_material"}) {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
    }
}

// Milliseconds since the Unix epoch. timegm reads the fields as UTC, so the host's time zone has
// no effect on the result, and noon keeps the local date the same in zones less than twelve hours
// away. tm counts years from 1900 and months from 0, so March 2027 is stored as 127 and 2.
double noonUtc(int year, int month, int day)
{
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = 12;
    return static_cast<double>(timegm(&date)) * 1000.0;
}

// The home screen in its songs mode, as the song page and its dialogs sit on it.
Base* homeWithSongPage(engine::Scene* scene)
{
    Base* base = Base::create();
    // The names "base", "home" and "songsLayer" are steps of the path by which shoot finds a tab;
    // changing one here breaks the tap.
    base->setName("base");
    scene->addChild(base);
    engine::Node* home = engine::LayoutReader::createNode("mainScene.csb");
    home->setName("home");
    if (engine::Node* cards = home->getChildByName("ListView")) {
        cards->setVisible(false);
    }
    base->addChild(home);
    // If the layout lacks this node the home screen is still built, but without a song page, and a
    // shot with a tapped tab then fails in shoot.
    if (engine::Node* page = home->getChildByName("Node_songlist")) {
        SongsLayer* songs = SongsLayer::create();
        songs->setName("songsLayer");
        page->addChild(songs);
    }
    base->addChild(engine::LayoutReader::createNode("topLayer.csb"),
                   2); // where the menu scenes keep their bar
    return base;
}

// The name serves both as the key for --only and as the PNG's file name, so it must be unique. The
// seconds that build returns are played after the scene has started, and a tap comes after those.
struct Shot {
    const char* name;
    // Builds the screen on the scene; returns the seconds to let it run.
    std::function<float(engine::Scene*, engine::HeadlessDriver&)> build;
    // A tab of the song page that a pretend finger taps then, if any.
    const char* tappedTab = nullptr;
};

// Gives the first seven songs a varied record: song 0 gets 1000 points and 3 stars, song 5 gets
// 6000 and none, song 6 gets 7000 and 4. The loop bound must match the length of the star array.
void sampleProgress()
{
    const int stars[] = {3, 5, 2, 6, 1, 0, 4};
    for (int song = 0; song < 7; ++song) {
        Manager::setGameRecrod(song, Record{1000 * (song + 1), stars[song]});
    }
    Manager::setIsFavorite(1, true);
}

// Returns recipes only; nothing is created until shoot calls a build function, by which time the
// driver, game data and renderer are in place.
std::vector<Shot> shots()
{
    return {
        {"songsLayer",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             // The records are stored before the page is created, so it is built with them already
             // there.
             sampleProgress();
             homeWithSongPage(scene);
             return 1.0f;
         }},
        // The other tabs as a player reaches them: a tap on the tab.
        {"songsLayer-chart",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             sampleProgress();
             homeWithSongPage(scene);
             return 1.0f;
         },
         "Button_chart"},
        {"songsLayer-favorite",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             sampleProgress();
             // Together with song 1 from sampleProgress this makes three favorites.
             Manager::setIsFavorite(4, true);
             Manager::setIsFavorite(40, true);
             homeWithSongPage(scene);
             return 1.0f;
         },
         "Button_favorite"},
        {"auditionDialogLayer",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             sampleProgress();
             Base* base = homeWithSongPage(scene);
             base->initDialogLayer(AuditionDialogLayer::create(0));
             return 3.2f;
         }},
        {"songUnlockDialogLayer",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             Base* base = homeWithSongPage(scene);
             int coinSong = 0;
             // Looks for the first song with unlockType 1. Stopping one short of the count keeps
             // the index valid: without a match it ends on the last song, and with an empty list
             // it stays 0.
             while (coinSong < Manager::getSongCount() - 1 &&
                    Manager::getSongInfo(coinSong).unlockType != 1) {
                 ++coinSong;
             }
             // Reports every song as locked while the dialog is created, whatever the stored
             // progress says. The rule lives outside the scene, so it is cleared straight
             // afterwards to keep it from reaching the shots that follow in this process.
             song_list::SetUnlockRule([](int) { return false; });
             base->initDialogLayer(SongsUnlockDialogLayer::create(coinSong));
             song_list::SetUnlockRule(nullptr);
             return 1.0f;
         }},
        {"challengeDialogLayer",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             Base* base = homeWithSongPage(scene);
             Manager::setGameChallengeSpeed(8734);
             const char* names[] = {"Mira", "Jonas K.", "Aiko", "Pedro Alvarez", "Lin"};
             for (int i = 0; i < 5; ++i) {
                 // The speeds fall by 1130 a row, giving 14250, 13120, 11990, 10860 and 9730 for
                 // ranks 1 to 5, so the order agrees with the ranks and the player's own 8734 lies
                 // below them.
                 Manager::setSpeedRankingInfo(i, SpeedRankingInfo{i + 1, "", names[i], 14250 - 1130 * i});
             }
             // The text is set and parsed by hand in place of a server's answer, and before the
             // dialog is created.
             GameDataManager::getInstance()->setXMLContent(
                 "<data><online>1284</online><best>14.2</best></data>");
             GameDataManager::getInstance()->parseXML();
             base->initDialogLayer(ChallengeDialogLayer::create());
             return 1.0f;
         }},
        {"dailyRewardDialogLayer",
         [](engine::Scene* scene, engine::HeadlessDriver& driver) {
             // The order matters here: the reward day is asked for and set while the clock stands
             // on 1 March, and the clock moves to 2 March before the page and dialog are built, so
             // they run on the following day. The first call's result is dropped; it is made for
             // its effect.
             driver.clock().setWallMillis(noonUtc(2027, 3, 1));
             Manager::getCurContinuousDailyRewardDay();
             Manager::setDailyRewardDay(2);
             driver.clock().setWallMillis(noonUtc(2027, 3, 2));
             Base* base = homeWithSongPage(scene);
             base->initDialogLayer(DailyRewardDialogLayer::create());
             return 1.0f;
         }},
        {"commentDialogLayer",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             Base* base = homeWithSongPage(scene);
             CommentDialogLayer* dialog = CommentDialogLayer::create();
             base->initDialogLayer(dialog);
             // Set after the dialog has been handed to the base, which is why the pointer is kept.
             dialog->setStar(4);
             return 1.0f;
         }},
        {"buyLifeDialogLayer",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             homeWithSongPage(scene)->initDialogLayer(BuyLifeDialogLayer::create());
             return 1.0f;
         }},
        {"buyCoinsDialogLayer",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             homeWithSongPage(scene)->initDialogLayer(BuyCoinDialogLayer::create());
             return 1.0f;
         }},
        {"levelInfoDialogLayer",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             homeWithSongPage(scene)->initDialogLayer(LevelInfoDialogLayer::create());
             return 1.0f;
         }},
        {"alertDialogLayer",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             homeWithSongPage(scene)->initDialogLayer(
                 AlertDialogLayer::create("Please check your network connection."));
             return 1.0f;
         }},
        {"languageSettingsLayer",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             Base* base = homeWithSongPage(scene);
             base->initDialogLayer(LanguageSettingLayer::create());
             return 0.2f;
         }},
        {"rewardTableViewLayer",
         [](engine::Scene* scene, engine::HeadlessDriver&) {
             // This screen stands on its own layout without the home screen, so the tab path used
             // by shoot does not exist in it.
             scene->addChild(engine::LayoutReader::createNode("rewardScene.csb"));
             // The counts are stored before the table layer is created.
             Manager::setAchievementCollectNumber(AchievementType::STAR_NUMBER, 12);
             Manager::setAchievementCollectNumber(AchievementType::WATCH_VIDEO, 3);
             Manager::setAchievementCollectNumber(AchievementType::COLLECT_COIN, 640);
             Manager::setAchievementCollectNumber(AchievementType::CONTINUE_GAME, 1);
             scene->addChild(RewardTableViewLayer::create());
             return 0.5f;
         }},
    };
}

// Draws one screen with a driver of its own and returns 0 when the picture was written, 1
// otherwise, so that main can combine the results.
int shoot(const Shot& shot, engine::SdlOffscreen& target, const std::string& outDir, int language)
{
    engine::HeadlessDriver driver;
    // Stored before initGameData and before a layout is built. Zero, which is also what atoi gives
    // for text that is not a number, leaves the setting alone.
    if (language > 0) {
        engine::UserDefault::getInstance().setInt("__current__language__key__", language);
    }
    Manager::initGameData();
    loadSheets();
    engine::Director& director = engine::Director::getInstance();
    // The director takes ownership of this renderer, which draws through the SDL renderer that
    // belongs to target.
    director.setRenderer(std::make_unique<engine::SdlRenderer>(target.renderer(), target.serial()));
    engine::Scene* scene = engine::Scene::create();
    // Builds the whole screen before the scene runs; the time it asks for is stepped below, once
    // the scene is running.
    const float seconds = shot.build(scene, driver);
    driver.runScene(scene);
    driver.stepSeconds(seconds);
    if (shot.tappedTab) {
        // Searched from the scene downwards, for example
        // base/home/Node_songlist/songsLayer/root/Button_chart.
        engine::Node* tab =
            scene->getChildByPath(std::string("base/home/Node_songlist/songsLayer/root/") + shot.tappedTab);
        if (!tab) {
            std::fprintf(stderr, "song-screens: %s has no tab %s\n", shot.name, shot.tappedTab);
            return 1;
        }
        driver.tap(engine::HeadlessDriver::worldCentre(*tab));
        // Gives the page a second to react to the tap and finish switching tabs before the picture
        // is taken.
        driver.stepSeconds(1.0f);
    }
    const SDL_Rect whole{0, 0, kWidth, kHeight};
    // The target is shared by the shots, so it is cleared and one fresh frame is drawn before
    // reading; pixels of earlier frames cannot show through.
    target.clear(whole);
    driver.step();
    const std::vector<uint8_t> pixels = target.read(whole);
    const std::string path = outDir + "/" + shot.name + ".png";
    const bool saved = screen_picture::write(pixels, kWidth, kHeight, path);
    // Dropped while target still exists, because it uses target's SDL renderer.
    director.setRenderer(nullptr);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
    return saved ? 0 : 1;
}

} // namespace

// Exits with 2 for wrong arguments, 1 when the offscreen target or a picture fails, and 0
// otherwise.
int main(int argc, char** argv)
{
    std::string outDir, resources = ARPENWELL_SOURCE_DIR, only;
    int language = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, matches none of the branches and ends in the
        // usage message, as does a second plain argument once outDir is set.
        if (arg == "--language" && i + 1 < argc) {
            language = std::atoi(argv[++i]);
        } else if ((arg == "--resources" || arg == "--only") && i + 1 < argc) {
            (arg == "--resources" ? resources : only) = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && outDir.empty()) {
            outDir = arg;
        } else {
            std::fprintf(stderr,
                         "usage: song-screens OUTDIR [--resources DIR] [--only NAME] [--language N]\n");
            return 2;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: song-screens OUTDIR [--resources DIR] [--only NAME] [--language N]\n");
        return 2;
    }
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(resources);
    files.setSearchPaths(gameSearchPaths());
    // Fixes the locale so that the pictures do not depend on the language of the machine that
    // draws them.
    engine::DeviceLocale::setOverride("en_US.UTF-8");
    auto target = engine::SdlOffscreen::create(kWidth, kHeight);
    if (!target) {
        return 1;
    }
    int status = 0;
    for (const Shot& shot : shots()) {
        // The full name is compared, so "songsLayer" does not also draw "songsLayer-chart".
        if (only.empty() || only == shot.name) {
            // A failed screen turns the exit status to 1, but the ones after it are still drawn.
            status |= shoot(shot, *target, outDir, language);
        }
    }
    // The target holds SDL objects and has to go before SDL itself shuts down.
    target.reset();
    SDL_Quit();
    return status;
}
