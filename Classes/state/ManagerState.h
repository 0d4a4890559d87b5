#pragma once

// State of Manager shared by its units; not for use outside Manager.

#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "state/Manager.h"

#include <deque>
#include <vector>

namespace manager_detail {

struct RunState {
    int lastFunctionScene = 1;
    GameModel currentGameModel = GameModel::NORMAL;
    int curGameSongIndex = 0;
    int curRankSongIndex = 0;
    GameOverInfo endGameInfo;
    BattleGameInfo battleGameInfo;
    BattleEndInfo battleEndInfo;
    LoginStatus loginStatus = LoginStatus::NONE;
    std::function<void()> homeClickListener;
    const void* homeClickOwner = nullptr;
    engine::RefPtr<engine::Node> loadingLayer;
    PlayerInfo myPlayerInfo;

    // Tables loaded by initGameData.
    std::vector<SongBasicInfo> songBasicInfos;
    LanguageStruct languageStruct;
    std::vector<AchievementInfo> achievementInfos;
    std::vector<PlayerLevel> playerLevels;
    std::map<std::string, std::string> countryFlagFiles;
    std::vector<PianoScoreCell> buttonClickCells;
    size_t buttonClickCursor = 0;

    // Piano note queue, oldest first.
    std::deque<std::string> willPlayPianoSounds;
    // Notes started between frames; they count against the next frame's drain.
    std::vector<std::string> startedBetweenFrames;
};

RunState& state();

} // namespace manager_detail
