/*
 * Plays an endless chain of songs whose scroll speed grows with play time. initPianoInfo takes the
 * starting speed from the first song's tempo, update raises it frame by frame, and
 * finishCreateOrganization loads a later song without touching the speed. A miss goes through
 * gameOver, which waits a moment and then calls goEndGameScene to hand the speed reached to the
 * result. The songStage index is shared by the loading steps, so init resets it before initObject.
 */
#include "gameplay/ChallengeGame.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "gameplay/FunctionLayer.h"
#include "records/GameOverInfo.h"
#include "state/Manager.h"
#include "ui/BaseDialogLayer.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
constexpr float kMaxFrame = 0.05f;
constexpr float kEndDelay = 1.0f;
// 100 beats a minute, one beat a row: for a first song without a usable tempo.
constexpr float kFallbackSpeed = kRowHeight / 0.6f;

bool usable(float value)
{
    return std::isfinite(value) && value > 0.0f;
}
} // namespace

ChallengeGame* ChallengeGame::create()
{
    return createRef<ChallengeGame>();
}

ChallengeGame::~ChallengeGame() = default;

bool ChallengeGame::init()
{
    if (!BaseGame::init()) {
        return false;
    }
    songStage = 0;
    if (functionLayer) {
        functionLayer->showScoreBar(false);
    }
    initObject();
    if (!hasPlayableTiles(tileSounds)) {
        log("ChallengeGame: the score of song %d has no playable notes; no challenge",
            kChallengeSongTable[0]);
        return false;
    }
    // Only a run that starts may listen: a refused one is freed at once.
    Manager::addHomeClickListener([this] { onHomeKeyPause(); }, this);
    return true;
}

void ChallengeGame::initPianoInfo()
{
    const int song = kChallengeSongTable[static_cast<size_t>(songStage)];
    pianoScore = Manager::getPianoScoreIndividuality(song);
    const float bpm = static_cast<float>(pianoScore.baseBpm);
    const float tileBeats = Manager::getSongInfo(song).tileBeats;
    if (!usable(bpm) || !usable(tileBeats)) {
        log("ChallengeGame: song %d has no usable tempo (%d) or tile beats (%g); starting at the default "
            "speed",
            song, pianoScore.baseBpm, static_cast<double>(tileBeats));
        speed = kFallbackSpeed;
        return;
    }
    // One row lasts 60 / bpm seconds times tileBeats: at 120 bpm and 0.5 beats that is 0.25 s, so
    // four rows pass per second.
    speed = kRowHeight / ((60.0f / bpm) * tileBeats);
}

void ChallengeGame::update(float dt)
{
    if (state == GameState::READY || isPaused) {
        return;
    }
    // A stalled frame counts as 0.05 s at most, so it adds no more than 11 * 0.05 = 0.55 px/s and
    // the board cannot jump far.
    dt = std::clamp(dt, 0.0f, kMaxFrame);
    speed += kSpeedGain * dt;
    if (functionLayer) {
        functionLayer->showSpeed(speed / kRowHeight);
    }
    BaseGame::update(dt);
}

void ChallengeGame::finishCreateOrganization()
{
    BaseGame::finishCreateOrganization();
    if (groupIndex % 3 != 0) {
        return;
    }
    // The index stops at the last entry, so from stage 4 on the same song is loaded again.
    songStage = std::min(songStage + 1, static_cast<int>(kChallengeSongTable.size()) - 1);
    showSceneEffect(std::min(songStage, 2));
    const int song = kChallengeSongTable[static_cast<size_t>(songStage)];
    // Both members are overwritten below, so copies are needed for the way back. songStage is not
    // rolled back, so the next switch moves on from it.
    const PianoScoreIndividuality previousScore = pianoScore;
    const auto previousSounds = tileSounds;
    pianoScore = Manager::getPianoScoreIndividuality(song);
    initTilePianoSounds();
    if (!hasPlayableTiles(tileSounds)) {
        // An empty stage would leave the board without tiles for good.
        log("ChallengeGame: the score of song %d has no playable notes; the last song plays on", song);
        pianoScore = previousScore;
        tileSounds = previousSounds;
    }
}

void ChallengeGame::onHomeKeyPause()
{
    if (!isPaused && functionLayer) {
        functionLayer->pauseButtonClick(true);
    }
}

void ChallengeGame::gameOver(bool fell)
{
    BaseGame::gameOver(fell);
    runAction(Sequence::create(DelayTime::create(kEndDelay), CallFunc::create([this] { goEndGameScene(); })));
}

void ChallengeGame::goEndGameScene()
{
    if (hasEnded) {
        return; // one result per run
    }
    hasEnded = true;
    BaseGame::goEndGameScene();
    GameOverInfo info; // every field 0, the part tiles too
    // Thousandths of a row per second, cut off and not rounded: 2.3456 rows becomes 2345.
    info.speed = static_cast<int>(speed / kRowHeight * 1000.0f);
    Manager::goEndScene(info);
}
