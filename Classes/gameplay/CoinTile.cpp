/*
 * A coin that ends in one of two ways, both through finish: click reports it as caught, and update
 * reports it as lost once it has dropped far enough below the screen. finish tells the callback
 * first and detaches the coin from its parent afterwards.
 */
#include "gameplay/CoinTile.h"

#include "engine/render/Sprite.h"
#include "gameplay/GameBoard.h"

#include <algorithm>

using namespace engine;

namespace {
constexpr float kMinClickHeight = 480.0f;
constexpr float kLostBelow = -480.0f;
} // namespace

CoinTile* CoinTile::create()
{
    return createRef<CoinTile>();
}

bool CoinTile::init()
{
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.0f, 0.0f));
    Sprite* coin = Sprite::createWithSpriteFrameName("main_ui_icon_coins.png");
    coin->setPosition(kColumnWidth / 2.0f, kRowHeight / 2.0f);
    addChild(coin);
    scheduleUpdate();
    return true;
}

void CoinTile::setCol(int col)
{
    col_ = col;
    setPositionX(kColumnWidth * static_cast<float>(col));
}

void CoinTile::setClickContentSizeHeight(float height)
{
    clickHeight_ = std::max(height, kMinClickHeight);
}

Rect CoinTile::getClickRect() const
{
    return Rect(kColumnWidth * static_cast<float>(col_), getPositionY(), kColumnWidth, clickHeight_);
}

Vec2 CoinTile::getCenterPosition() const
{
    return getPosition() + Vec2(kColumnWidth / 2.0f, kRowHeight / 2.0f);
}

void CoinTile::click()
{
    finish(true);
}

void CoinTile::update(float)
{
    if (isPaused_) {
        return;
    }
    const Node* parent = getParent();
    // The limit is checked in world space because the parent may move: a coin at 400 in a parent
    // at -900 stands at -500, below -480, and is lost.
    const float worldY = parent ? parent->convertToWorldSpace(getPosition()).y : getPositionY();
    if (worldY < kLostBelow) {
        finish(false);
    }
}

void CoinTile::finish(bool collected)
{
    // The game layer's list may hold the last reference.
    retain();
    autorelease();
    if (finishCallback) {
        // Calling a copy keeps the callable alive even if the callback replaces or clears
        // finishCallback.
        const auto callback = finishCallback;
        callback(this, collected);
    }
    removeFromParent();
}
