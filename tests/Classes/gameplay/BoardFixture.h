#pragma once

#include "GameplayFixture.h"

#include "ui/BaseDialogLayer.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace gametest {

// A tile game layer over a score written in the test: the board alone,
// without the rules of normal play. Scroll only after START, like the
// real games.
class TestBoard : public BaseGame {
public:
    static PianoScoreIndividuality nextScore;
    static float nextSpeed;

    static TestBoard* create() { return engine::createRef<TestBoard>(); }
    bool init() override
    {
        if (!BaseGame::init()) {
            return false;
        }
        initObject();
        return true;
    }
    void initPianoInfo() override
    {
        pianoScore = nextScore;
        speed = nextSpeed;
    }
    void update(float dt) override
    {
        if (state == GameState::READY || isPaused) {
            return;
        }
        BaseGame::update(std::clamp(dt, 0.0f, 0.05f));
    }
    void setState(GameState value) { state = value; }
    // What the battle game does in its set-up: touches wait for the countdown.
    void setTouchEnabled(bool enabled) { isTouchEnabled = enabled; }
    using BaseGame::nextCoinY;
    void setNextCoinY(float y) { nextCoinY = y; }
    void moveBoard(float dy) { gameNode->setPositionY(gameNode->getPositionY() + dy); }
};

inline PianoScoreIndividuality TestBoard::nextScore;
inline float TestBoard::nextSpeed = 0.0f;

// One part from a line of cells: "1" a note of one beat, "2.5" a longer
// one, "r1.5" a rest, "a1" a note closing a group (the tile pairs with the
// one before), "+" a chord note sounding with the cell before.
inline PianoScoreOrganization partOf(const std::string& cells, float baseBeats = 1.0f)
{
    static const char* const kNotes[] = {"c1", "d1", "e1", "f1", "g1", "a1", "b1", "c2"};
    PianoScoreOrganization part;
    part.baseBeats = baseBeats;
    std::istringstream in(cells);
    std::string token;
    size_t note = 0;
    while (in >> token) {
        PianoScoreCell cell;
        if (token == "+") {
            cell.name = "e2";
            part.meanCells.push_back(cell);
            continue;
        }
        if (token[0] == 'r') {
            cell.isRest = true;
            token = token.substr(1);
        } else {
            if (token[0] == 'a') {
                cell.isAlone = true;
                token = token.substr(1);
            }
            cell.name = kNotes[note++ % 8];
        }
        cell.beats = std::stof(token);
        part.meanCells.push_back(cell);
    }
    return part;
}

inline PianoScoreIndividuality scoreOf(const std::string& p1, const std::string& p2, const std::string& p3,
                                       int bpm = 100)
{
    PianoScoreIndividuality score;
    score.baseBpm = bpm;
    score.organizations = {partOf(p1), partOf(p2), partOf(p3)};
    return score;
}

class BoardTest : public GameplayTest {
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        for (QzSceneManage id :
             {QzSceneManage::GAME, QzSceneManage::CHALLENGE_GAME, QzSceneManage::BATTLE_GAME}) {
            SceneTable::set(id, []() -> engine::Layer* { return TestBoard::create(); });
        }
    }
    void TearDown() override
    {
        TestBoard::nextScore = PianoScoreIndividuality();
        TestBoard::nextSpeed = 0.0f;
        GameplayTest::TearDown();
    }

    TestBoard* openBoard(const PianoScoreIndividuality& score, GameModel model = GameModel::NORMAL,
                         float speed = 320.0f)
    {
        TestBoard::nextScore = score;
        TestBoard::nextSpeed = speed;
        switch (model) {
        case GameModel::NORMAL:
            Manager::goGameScene(0);
            break;
        case GameModel::CHALLENGE:
            Manager::goChallengeGameScene();
            break;
        case GameModel::BATTLE:
            Manager::goBattleGameScene(BattleGameInfo());
            break;
        }
        driver.step();
        return dynamic_cast<TestBoard*>(driver.screenLayer());
    }

    // Runs the generator over the whole song without playing: the board
    // is moved up a screen whenever the look-ahead is full.
    static void generateUntil(TestBoard& board, int groups, int steps = 5000)
    {
        for (int i = 0; i < steps && board.getGroupIndex() < groups; ++i) {
            if (!board.createNextTile()) {
                board.moveBoard(-320.0f);
            }
        }
    }
};

} // namespace gametest
