// Screenshots of the battle screens, drawn by the SDL backend offscreen from
// the running scenes, with the room, points and ranking pages handed to
// them as the servers' answers would be:
//
//   battlescreens room|game|win|result|rank OUT.png
//
// room:   the battle room with four players seated, a chat bubble and the countdown;
// game:   a battle in progress, tiles played, the others' points in the HUD;
// win:    the win overlay after the final result, the player below the top;
// result: the final battle result with the coins settled;
// rank:   the rank dialog with a page of the global ranking and the own row pinned.
#include "app/BattleScenes.h"
#include "dialogs/RankDialogTableViewLayer.h"
#include "dialogs/RankingLayer.h"
#include "gameplay/BattleGame.h"
#include "gameplay/FunctionLayer.h"
#include "gameplay/NoteTile.h"
#include "scenes/Battle.h"
#include "scenes/BattleEnd.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "state/SceneTable.h"
#include "ui/Base.h"

#include "ScreenPicture.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/sdl/SdlView.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kDesignWidth = 720.0f;
constexpr float kDesignHeight = 1280.0f;
// Every frame advances the game by this fixed time whatever the drawing costs, so frame counts
// below are game time: 45 frames are 0.75 seconds.
constexpr float kFrame = 1.0f / 60.0f;

void step(int frames = 1)
{
    for (int i = 0; i < frames; ++i) {
        engine::Director::getInstance().stepFrame(kFrame);
    }
}

// The screen is the scene's first child; null when no scene runs or it has no children. Callers
// cast the result to the class they expect, which also tells them whether the scene change took
// place.
engine::Node* screenLayer()
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren()[0] : nullptr;
}

PlayerInfo player(const std::string& id, const std::string& name, const std::string& country, int seat,
                  const std::string& avatar)
{
    PlayerInfo p;
    p.id = id;
    p.name = name;
    p.country = country;
    p.seatNum = seat;
    p.avatar = avatar;
    return p;
}

// The first entry has the id that main gives the local player, and points() relies on this order
// to match values to players.
std::vector<PlayerInfo> roomPlayers()
{
    return {player("me", "Me", "GB", 1, "1"), player("p2", "Robo Allegro", "FR", 2, "2"),
            player("p3", "Mira", "JP", 3, "1"), player("p4", "Tomasz", "PL", 4, "2")};
}

// Pairs values with the room's players by position and stops at the shorter list: {96, 38, 27, 41}
// gives "me" 96, "p2" 38, "p3" 27 and "p4" 41. All entries get the same `over`.
std::vector<BattlePoint> points(std::vector<int> values, bool over)
{
    const std::vector<PlayerInfo> players = roomPlayers();
    std::vector<BattlePoint> list;
    for (size_t i = 0; i < values.size() && i < players.size(); ++i) {
        BattlePoint p;
        p.playerId = players[i].id;
        p.point = values[i];
        p.isOver = over;
        list.push_back(p);
    }
    return list;
}

// Taps each tile as it comes down, holding long tiles to their end.
void playFrames(BattleGame& game, int frames)
{
    // The reference keeps the touched tile alive even if the game drops it from its list before
    // the finger lifts.
    engine::RefPtr<NoteTile> held;
    for (int i = 0; i < frames && !game.getIsGameOver(); ++i) {
        const auto& tiles = game.getNoteTiles();
        // One finger plays, so the next tile waits until the last one is let go.
        if (!held && !tiles.empty() && game.getIsTouchEnabled()) {
            engine::RefPtr<NoteTile> tile = tiles.front();
            const engine::Vec2 world = tile->getParent()->convertToWorldSpace(tile->getPosition());
            // World y grows upward, so a tile is touched once it has dropped below 260 of the 1280
            // units.
            if (world.y < 260.0f) {
                SDL_Event event{};
                event.type = SDL_FINGERDOWN;
                event.tfinger.touchId = 1;
                event.tfinger.fingerId = 1;
                // SDL wants finger positions as fractions of the window from its top left, so y is
                // turned over. A tile at (180, 240) is touched at (270, 300), which gives x = 270
                // / 720 = 0.375 and y = 1 - 300 / 1280, about 0.766.
                event.tfinger.x = (world.x + 90.0f) / kDesignWidth;
                event.tfinger.y = 1.0f - (world.y + 60.0f) / kDesignHeight;
                event.tfinger.pressure = 1.0f;
                SDL_PushEvent(&event);
                held = tile;
                step();
                // This turn has spent its frame. The release test waits for the next turn, when
                // the game has had a frame to take the press and mark a long tile as holding.
                continue;
            }
        }
        // An ordinary tile is let go on the turn after its press; a long one keeps the finger down
        // for as long as it reports holding.
        if (held && !(held->getType() == NoteTile::LONG && held->getIsHolding())) {
            SDL_Event event{};
            event.type = SDL_FINGERUP;
            event.tfinger.touchId = 1;
            event.tfinger.fingerId = 1;
            SDL_PushEvent(&event);
            held.reset();
        }
        step();
    }
}

// Opens the battle and lets its READY state run out, for at most 300 frames or 5 seconds of game
// time. Null means that the battle layer did not come up; a game still in READY after the limit is
// returned all the same.
BattleGame* startGame()
{
    BattleGameInfo info;
    info.songIndex = 3;
    info.players = roomPlayers();
    Manager::goBattleGameScene(info);
    step(2);
    auto* game = dynamic_cast<BattleGame*>(screenLayer());
    if (!game) {
        return nullptr;
    }
    for (int i = 0; i < 60 * 5 && game->getState() == GameState::READY; ++i) {
        step();
    }
    return game;
}

bool drawRoom()
{
    Manager::goScene(QzSceneManage::BATTLE);
    step(3);
    auto* room = dynamic_cast<Battle*>(screenLayer());
    if (!room) {
        return false;
    }
    // Drop the no-network alert the room opened on its first frame.
    while (!room->getDialogStack().empty()) {
        // The top dialog goes first, and the loop ends only because closing takes it off the
        // stack.
        room->getDialogStack().back()->removeFromParent();
        room->getDialogStack().back()->closeCallback(room->getDialogStack().back().get());
    }
    GameRoom received;
    received.roomId = 12;
    received.song = 3;
    received.players = roomPlayers();
    // The players are in the room before the countdown and the messages arrive; the 40 frames then
    // give about two thirds of a second for it all to appear.
    room->enterGameRoom(received);
    room->onGameReadyStart(3.0f);
    room->onReceiveMessage(2, "Good luck!");
    room->onReceiveMessage(3, "[EMO12]");
    step(40);
    return true;
}

bool drawGame()
{
    BattleGame* game = startGame();
    if (!game) {
        return false;
    }
    playFrames(*game, 60 * 3);
    // The own entry repeats the score just played, so the list agrees with the local game; false
    // leaves the battle running.
    game->onPoint(points({game->getFunctionLayer()->getScore(), 38, 27, 41}, false));
    playFrames(*game, 30);
    // A battle that has ended no longer shows the screen asked for, so it counts as a failure.
    return !game->getIsGameOver();
}

bool drawWin()
{
    BattleGame* game = startGame();
    if (!game) {
        return false;
    }
    playFrames(*game, 60 * 2);
    // The own point is the score played, as the server would list it.
    game->onEnd(points({game->getFunctionLayer()->getScore(), 38, 27, 41}, true));
    step(48);
    return true;
}

bool drawResult()
{
    BattleGameInfo info;
    info.songIndex = 3;
    info.players = roomPlayers();
    Manager::goBattleGameScene(info);
    step();
    BattleEndInfo end;
    end.isFail = false;
    end.points = points({96, 38, 27, 41}, true);
    // goScene takes only the scene's id, so the result must be in Manager before the end screen
    // opens.
    Manager::setBattleEndInfo(end);
    Manager::goScene(QzSceneManage::BATTLE_END);
    step(40);
    return dynamic_cast<BattleEnd*>(screenLayer()) != nullptr;
}

// Needs no scene from the table: a Base in an empty scene is enough to open the dialog on. The
// page then goes straight to the list's own callback.
bool drawRank()
{
    Base* scene = Base::create();
    engine::Scene* holder = engine::Scene::create();
    holder->addChild(scene);
    engine::Director::getInstance().replaceScene(holder);
    step();
    RankingLayer* dialog = RankingLayer::create();
    dialog->setRankType(RankAreaType::GLOBAL, RankSongType::CROWN_AND_STAR);
    scene->initDialogLayer(dialog);
    const char* names[] = {"Aiko",  "Bruno", "Chiara", "Dmitri", "Elif",
                           "Farid", "Grete", "Hana",   "Ivo",    "Jonas"};
    std::vector<PlayerInfo> page;
    for (int i = 0; i < 10; ++i) {
        // Ranks rise while the numbers fall: the first row has 40 crowns, 120 stars and level 30,
        // the tenth 13, 57 and 12. The own row's 6, 19 and 9 lie below them all, in keeping with
        // rank 57.
        PlayerInfo p = player("r" + std::to_string(i), names[i], "", 0, i % 2 ? "2" : "1");
        p.rank = i + 1;
        p.crown = 40 - 3 * i;
        p.star = 120 - 7 * i;
        p.level = 30 - 2 * i;
        page.push_back(p);
    }
    PlayerInfo own = player("me", "Me", "", 0, "1");
    own.rank = 57;
    own.crown = 6;
    own.star = 19;
    own.level = 9;
    // The own entry follows the ten rows of the page as the eleventh.
    page.push_back(own);
    dialog->getGlobalList()->getNextPageInfosCallfunc(true, page);
    step(45);
    return true;
}

} // namespace

// Prepares files, view, game data and scenes in that order, lets one draw function bring up its
// screen, then captures a frame. Exits with 0 when the right screen was written, 1 when something
// failed and 2 for wrong arguments.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: battlescreens room|game|win|result|rank OUT.png\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::string out = argv[2];
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::setStderrEnabled(false);

    // The process id keeps the folders of runs going on at the same time apart.
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("battlescreens-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(scratch);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(ARPENWELL_SOURCE_DIR);
    files.setSearchPaths(gameSearchPaths());
    // Set before the game data is loaded, so that what the game writes lands in the scratch folder
    // and not in a player's store.
    files.setWritablePath(scratch + "/");

    engine::SdlViewOptions options;
    options.width = static_cast<int>(kDesignWidth);
    options.height = static_cast<int>(kDesignHeight);
    options.hidden = true;
    options.softwareRenderer = true;
    engine::RefPtr<engine::SdlView> view(engine::SdlView::create(options));
    if (!view) {
        std::fprintf(stderr, "battlescreens: no window\n");
        return 1;
    }
    // Window and design have the same size, so the fractions playFrames computes from design units
    // hit the intended spot without borders to allow for.
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
    engine::Director& director = engine::Director::getInstance();
    director.setView(view.get());
    director.setRenderer(view->createRenderer());

    // No loading screen runs here, so the tables and sheets are loaded before a scene can ask for
    // them.
    Manager::initGameData();
    for (const char* sheet : {"avatar", "battle", "emotion_material", "endlayer", "game", "main", "common",
                              "country_material", "songpicture_1", "songpicture_2"}) {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
    }
    registerBattleScenes();
    // An empty layer serves as the main scene, so going there does not build the full one.
    SceneTable::set(QzSceneManage::MAIN_SCENE, [] { return engine::Layer::create(); });
    PlayerInfo me = player("me", "Me", "GB", 0, "1");
    Manager::setMyPlayerInfo(me);
    Manager::setCoinNumber(120);
    // A fixed seed makes the draws from this generator repeat from run to run.
    engine::Random::instance().seed(5);
    director.runWithScene(engine::Scene::create());

    bool ok = false;
    if (mode == "room") {
        ok = drawRoom();
    } else if (mode == "game") {
        ok = drawGame();
    } else if (mode == "win") {
        ok = drawWin();
    } else if (mode == "result") {
        ok = drawResult();
    } else if (mode == "rank") {
        ok = drawRank();
    } else {
        std::fprintf(stderr, "battlescreens: unknown mode %s\n", mode.c_str());
        return 2;
    }
    // The picture is still taken after a failure, to show what came up instead; the exit code
    // stays 1.
    if (!ok) {
        std::fprintf(stderr, "battlescreens: the %s screen did not come up\n", mode.c_str());
    }
    // The request comes first because the frame drawn by the next step fills the capture.
    view->captureNextFrame();
    step();
    const bool written =
        view->hasCapturedFrame() && screen_picture::write(view->getCapturedFrame(), view->getCapturedWidth(),
                                                          view->getCapturedHeight(), out);
    std::printf(written ? "battlescreens: wrote %s\n" : "battlescreens: could not write %s\n", out.c_str());
    engine::Director::destroyInstance();
    std::filesystem::remove_all(scratch);
    SDL_Quit();
    return ok && written ? 0 : 1;
}
