/*
 * Prepares the game's data and graphics without the loading scene, then switches to one song's
 * game. The search paths are set first, ahead of the steps that load by file name, and the song
 * number is checked only once the tables are loaded.
 */
#include "DirectSongStart.h"

#include "app/GameplayScenes.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "gameplay/Game.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "state/SoundTables.h"

bool startSongDirectly(int song)
{
    engine::FileUtils::getInstance().setSearchPaths(gameSearchPaths());
    Manager::initGameData();
    for (const char* sheet :
         {"avatar", "battle", "emotion_material", "endlayer", "game", "main", "more_game_material", "setting",
          "songpicture_1", "songpicture_2", "common", "country_material"}) {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
    }
    for (const std::string& note : pianoNoteFileNames()) {
        Manager::preloadEffect(note);
    }
    registerGameplayScenes();
    // Rows count from 0, so a table of 50 songs accepts 0 to 49. Callers pass no negative number.
    if (song >= Manager::getSongCount()) {
        engine::log("Arpenwell: there is no song %d (the table has %d)", song, Manager::getSongCount());
        return false;
    }
    engine::Director::getInstance().runWithScene(engine::Scene::create());
    Manager::goGameScene(song);
    return true;
}
