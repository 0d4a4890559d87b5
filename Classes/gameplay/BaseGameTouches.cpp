// Touch judging, the miss flash, game over, pause and the back key.
#include "gameplay/BaseGame.h"

#include "dialogs/PauseDialogLayer.h"
#include "engine/actions/Actions.h"
#include "engine/core/Layer.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "gameplay/CoinTile.h"
#include "gameplay/FunctionLayer.h"
#include "gameplay/NoteTile.h"
#include "state/Manager.h"

#include <algorithm>

using namespace engine;

// A tile hit wins over a coin under the same finger, and a caught coin forgives a miss. Only a
// miss without a coin ends the game.
void BaseGame::touchesBegan(const std::vector<Touch*>& touches, Event*)
{
    if (isGameOver || !isTouchEnabled) {
        return;
    }
    for (Touch* touch : touches) {
        // After a miss the rest of the event counts for nothing, coins included.
        if (isGameOver) {
            return;
        }
        const Vec2 p = gameNode->convertToNodeSpace(touch->getLocation());
        int h = 0;
        Vec2 position;
        const int result = touchNoteTile(touch, h, position);
        if (result == TOUCH_HIT) {
            continue;
        }
        bool caughtCoin = false;
        for (const RefPtr<CoinTile>& coin : coinTiles) {
            if (coin->getClickRect().containsPoint(p)) {
                RefPtr<CoinTile> caught = coin; // click() takes it out of the list
                caught->click();
                caughtCoin = true;
                break;
            }
        }
        if (result == TOUCH_MISS && !caughtCoin) {
            Manager::playSoundEffect(QzSoundEffect::BUTTON_CLICK, false, 1.0f, 0.0f, 1.0f);
            gameOver(false);
            showErrorClick(position, static_cast<float>(h));
        }
    }
}

void BaseGame::touchesMoved(const std::vector<Touch*>&, Event*)
{
}

void BaseGame::touchesEnded(const std::vector<Touch*>& touches, Event*)
{
    for (Touch* touch : touches) {
        // clickEnded takes the tile out of the list: walk a copy.
        const std::vector<RefPtr<NoteTile>> holding = holdingTiles;
        // The first tile that accepts the touch id ends the search, so one lifted finger releases
        // at most one held tile.
        for (const RefPtr<NoteTile>& tile : holding) {
            if (tile->clickEnded(touch->getId())) {
                break;
            }
        }
    }
}

// Works in two stages: first it tries to hit the front tile or its pair partner, then it decides
// whether the touch was a miss. The tile list runs from the bottom up, so a touch below the front
// tile counts for nothing. h and position are written only for TOUCH_MISS.
int BaseGame::touchNoteTile(Touch* touch, int& h, Vec2& position)
{
    const Vec2 p = gameNode->convertToNodeSpace(touch->getLocation());
    if (noteTiles.empty() || p.y < noteTiles.front()->getPositionY()) {
        return TOUCH_NOTHING;
    }
    for (size_t i = 0; i < noteTiles.size();) {
        RefPtr<NoteTile> tile = noteTiles[i];
        // While paused only a start key can be hit. clickBegan comes last in the condition, so a
        // tile is asked to take the touch only when the finger is inside its click area.
        if ((!isPaused || tile->getIsStartKey()) && tile->getClickRect().containsPoint(p) &&
            tile->clickBegan(touch->getId(), touch->getLocation())) {
            Sprite* ripple = Sprite::createWithSpriteFrameName("main_ui_yuan.png");
            ripple->setPosition(touch->getLocation());
            ripple->setOpacity(50);
            bgSprite->addChild(ripple);
            ripple->runAction(Sequence::create(
                Spawn::create(ScaleTo::create(0.2f, 2.5f), FadeOut::create(0.2f)), RemoveSelf::create()));
            const int partEnds = takePartEnds(*tile);
            showProgress(partEnds);
            // Resume while the tile is still in noteTiles: pauseGame reaches tiles through the
            // lists, so a tile erased first would not be told.
            if (isPaused) {
                pauseGame(false);
            }
            // A long tile moves to the holding list, where touchesEnded looks for it when the
            // finger lifts.
            if (tile->getType() == NoteTile::LONG) {
                holdingTiles.push_back(tile);
            }
            for (int end = 0; end < partEnds && functionLayer; ++end) {
                functionLayer->finishGroup();
            }
            // Searched for again rather than erased by index, so the erase does not depend on the
            // list being unchanged by the calls above.
            auto it = std::find(noteTiles.begin(), noteTiles.end(), tile);
            if (it != noteTiles.end()) {
                noteTiles.erase(it);
            }
            return TOUCH_HIT;
        }
        ++i;
        // The partner of a pair shares the row and may be hit first.
        if (i < noteTiles.size() && noteTiles[i]->singleSound().getIsAloneMeanCells()) {
            continue;
        }
        break;
    }

    if ((state != GameState::PLAYING && state != GameState::ENDLESS_RUSH) || isPaused) {
        return TOUCH_NOTHING;
    }
    for (const RefPtr<NoteTile>& tile : noteTiles) {
        if (tile->getRect().containsPoint(p)) {
            return TOUCH_NOTHING; // a tile that is not next yet
        }
    }
    // The cast drops the fraction, which gives the column's left edge: a touch at 2.5 column
    // widths flashes at 2 widths plus 1.
    const float flashX = static_cast<float>(static_cast<int>(p.x / kColumnWidth)) * kColumnWidth + 1.0f;
    Rect prev;
    // A touch level with a tile flashes at that tile's height; one between two tiles fills the
    // gap. With tiles at 0 to 200 and 500 to 700, a touch at y 300 gives h = 300 at y 200. Above
    // the last tile nothing matches and the touch is ignored.
    for (size_t i = 0; i < noteTiles.size(); ++i) {
        const Rect r = noteTiles[i]->getRect();
        if (p.y >= r.getMinY() && p.y <= r.getMaxY()) {
            h = static_cast<int>(r.size.height);
            position = Vec2(flashX, r.getMinY());
            return TOUCH_MISS;
        }
        if (i > 0 && p.y > prev.getMaxY() && p.y < r.getMinY()) {
            h = static_cast<int>(r.getMinY() - prev.getMaxY());
            position = Vec2(flashX, prev.getMaxY());
            return TOUCH_MISS;
        }
        prev = r;
    }
    return TOUCH_NOTHING;
}

// Blinks twice and then stays at opacity 200. Only one flash is kept, so an earlier one is removed
// first. As a child of gameNode it moves with the board.
void BaseGame::showErrorClick(const Vec2& position, float height)
{
    if (errorFlash) {
        errorFlash->removeFromParent();
        errorFlash.reset();
    }
    LayerColor* flash = LayerColor::create(Color4B(255, 0, 0, 255), kColumnWidth, height);
    flash->setPosition(position);
    flash->runAction(Sequence::create(FadeTo::create(0.2f, 150), FadeOut::create(0.2f),
                                      FadeTo::create(0.2f, 150), FadeOut::create(0.2f),
                                      FadeTo::create(0.4f, 200)));
    gameNode->addChild(flash);
    errorFlash = flash;
}

// When a tile fell past the border, the board slides back until that tile's origin is at world y
// 0: a tile at -150 moves the board up by 150. After a wrong touch the board stays where it is.
void BaseGame::gameOver(bool fell)
{
    isGameOver = true;
    pauseGame(true);
    if (fell && !noteTiles.empty()) {
        NoteTile* tile = noteTiles.front().get();
        const Vec2 w = gameNode->convertToWorldSpace(tile->getPosition());
        gameNode->runAction(MoveBy::create(0.2f, Vec2(0.0f, -w.y)));
        tile->showOverBorderError();
    }
}

// Tiles and coins keep their own pause state, so all three lists must be told. Held tiles are no
// longer in noteTiles and need their own pass.
void BaseGame::pauseGame(bool paused)
{
    isPaused = paused;
    for (const RefPtr<NoteTile>& tile : noteTiles) {
        tile->pause(paused);
    }
    for (const RefPtr<NoteTile>& tile : holdingTiles) {
        tile->pause(paused);
    }
    for (const RefPtr<CoinTile>& coin : coinTiles) {
        coin->pause(paused);
    }
}

void BaseGame::onPauseButton(bool immediately)
{
    // After a miss the game waits for its continue offer; a resume must not restart it.
    if (isGameOver) {
        return;
    }
    // The dialog is created before anything is paused: if that fails, the game simply runs on
    // instead of standing still with no way to resume.
    PauseDialogLayer* dialog = PauseDialogLayer::create();
    if (!dialog) {
        return;
    }
    dialog->setIsStartGame(state != GameState::READY);
    if (immediately) {
        dialog->showImmediately();
    }
    dialog->resumeCallback = [this]() { onPauseDialogResume(); };
    initDialogLayer(dialog);
    pauseGame(true);
}

void BaseGame::onPauseDialogResume()
{
    pauseGame(false);
}

void BaseGame::backClick()
{
    if (gameModel == GameModel::BATTLE) {
        return;
    }
    if (state == GameState::READY) {
        // Starting a game takes no life, so leaving before START gives none back.
        Manager::goScene(static_cast<QzSceneManage>(Manager::getLastFunctionScene()));
        return;
    }
    // Goes through the HUD's pause button, and does nothing when the game is already paused, so a
    // second press does not stack another dialog.
    if (!isPaused && functionLayer) {
        functionLayer->pauseButtonClick(false);
    }
}

// The coin is still read after it leaves the list, so the caller must hold a reference, as
// touchesBegan does.
void BaseGame::onCoinTileFinished(CoinTile* coin, bool collected)
{
    auto it = std::find(coinTiles.begin(), coinTiles.end(), coin);
    if (it != coinTiles.end()) {
        coinTiles.erase(it);
    }
    if (!collected || !functionLayer) {
        return;
    }
    // The real count rises at once, while the displayed one waits for the icon to land 0.6 seconds
    // later, in onCoinArrived.
    functionLayer->addCoinNumber(1);
    Sprite* icon = Sprite::createWithSpriteFrameName("main_ui_icon_gold_1.png");
    icon->setPosition(gameNode->convertToWorldSpace(coin->getCenterPosition()));
    addChild(icon, 999);
    icon->runAction(Sequence::create(
        DelayTime::create(0.1f),
        Spawn::create(MoveTo::create(0.5f, functionLayer->getCoinPosition()), ScaleTo::create(0.5f, 0.7f)),
        CallFunc::create([this]() { onCoinArrived(); }), RemoveSelf::create()));
}

void BaseGame::onCoinArrived()
{
    if (functionLayer) {
        functionLayer->addDisplayCoinNumber(1);
    }
}
