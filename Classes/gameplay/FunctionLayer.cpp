#include "gameplay/FunctionLayer.h"

FunctionLayer* FunctionLayer::create(engine::Node* functionNode, engine::Node* battleFunctionNode)
{
    return engine::createRef<FunctionLayer>(functionNode, battleFunctionNode);
}

bool FunctionLayer::init(engine::Node* functionNode, engine::Node* battleFunctionNode)
{
    (void)functionNode;
    (void)battleFunctionNode;
    return engine::Node::init();
}

void FunctionLayer::addScore(int n)
{
    score += n;
}
void FunctionLayer::finishGroup()
{
    ++groupCount;
}
void FunctionLayer::addCoinNumber(int n)
{
    coinNumber += n;
}
engine::Vec2 FunctionLayer::getCoinPosition() const
{
    return {};
}
void FunctionLayer::addDisplayCoinNumber(int n)
{
    displayCoinNumber += n;
}
void FunctionLayer::showScoreBar(bool)
{
}
void FunctionLayer::setScoreBar(float)
{
}
void FunctionLayer::showSpeed(float)
{
}
void FunctionLayer::startGame()
{
}
void FunctionLayer::enterBonusTime()
{
}
void FunctionLayer::enterEndlessRush()
{
}
void FunctionLayer::pauseButtonClick(bool immediately)
{
    if (pauseCallback)
        pauseCallback(immediately);
}
void FunctionLayer::setBattleScores(std::vector<BattlePoint>)
{
}
void FunctionLayer::initBattlePlayer(engine::Node*, PlayerInfo, BattlePoint)
{
}
void FunctionLayer::reachLevel()
{
}
void FunctionLayer::showText(std::string)
{
}
void FunctionLayer::buttonTouchListener(engine::Ref*, engine::Widget::TouchEventType)
{
}
void FunctionLayer::initNormal()
{
}
void FunctionLayer::initBattle()
{
}
void FunctionLayer::fitNameText()
{
}
void FunctionLayer::runBattleCountdown(engine::Text*)
{
}
void FunctionLayer::afterLevelBadge()
{
}
void FunctionLayer::setLevelSlotIcon(int, const std::string&)
{
}
void FunctionLayer::switchToCrownIcons()
{
}
