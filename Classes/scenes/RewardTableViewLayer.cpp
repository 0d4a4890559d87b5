/*
 * Lists the achievements that still have a level to claim. rows_ holds their kinds in display
 * order, and each cell looks up the current level and progress through Manager when it is filled.
 * A tap on a ready row's button goes to claim, which moves the level on, pays the reward, sends up
 * copies of the reward icons and then refreshes the list in place. The button carries a row index
 * and not a kind, so any change to rows_ must be followed by a reload of the table.
 */
#include "scenes/RewardTableViewLayer.h"

#include "engine/actions/Actions.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"

#include <algorithm>

using namespace engine;

namespace {

// A short name for the row height, since the vertical positions below are fractions of it.
constexpr float kH = RewardTableViewLayer::kRowHeight;
const Color4B kTextColor(93, 92, 101, 255);
const Color4B kSoftColor(110, 110, 115, 255);

struct RowFont {
    std::string name;
    float factor = 1.0f;
};

RowFont currentFont()
{
    // The same fallbacks as in the song rows: the label default for an empty name, and 1 for a
    // scale that is not positive.
    const LanguageStruct language = Manager::getLanguageStruct();
    return {language.fontName.empty() ? Label::getDefaultFontFile() : language.fontName,
            language.fontScale > 0.0f ? language.fontScale : 1.0f};
}

// The level cell a kind works on, or null when every level is claimed.
const AchievementInfoCell* currentCell(const AchievementInfo& info)
{
    // The stored level counts the levels already claimed, so it is also the index of the next one.
    // With three cells, levels 0 to 2 give a cell and 3 gives null.
    const int level = Manager::getAchievementCurLevel(info.type);
    if (level < 0 || static_cast<size_t>(level) >= info.cells.size()) {
        return nullptr;
    }
    // Points into the info passed in, so the caller must keep that object alive for as long as it
    // uses the cell.
    return &info.cells[static_cast<size_t>(level)];
}

bool isReady(const AchievementInfo& info, const AchievementInfoCell& cell)
{
    // Reaching the target exactly is enough: 5 of 5 is ready.
    return Manager::getAchievementCollectNumber(info.type) >= cell.target;
}

bool isFinished(const AchievementInfo& info)
{
    return currentCell(info) == nullptr;
}

// The anchor and position count only when the text is made, while the font and size are applied
// every time so that a language change reaches reused rows. A later call with other coordinates
// does not move the text.
Text* ensureText(Node* parent, const std::string& name, const RowFont& font, float size, const Vec2& anchor,
                 const Vec2& position)
{
    auto* text = parent->getChildByName<Text>(name);
    if (!text) {
        text = Text::create("", font.name, size * font.factor);
        text->setAnchorPoint(anchor);
        text->setPosition(position);
        parent->addChild(text, 0, name);
    }
    if (text->getFontName() != font.name) {
        text->setFontName(font.name);
    }
    text->setFontSize(size * font.factor);
    return text;
}

// An icon and its number, shown only for a reward of at least 1.
void bindReward(Node* cell, const std::string& iconName, const std::string& frame, float x, float scale,
                const std::string& textName, float textX, const std::string& text, bool shown,
                const RowFont& font)
{
    // A reused cell may still show the reward of another achievement, so both nodes are taken out.
    // claim relies on this too: it sends up whichever icons it finds in the row.
    if (!shown) {
        for (const std::string& name : {iconName, textName}) {
            if (Node* node = cell->getChildByName(name)) {
                node->removeFromParent();
            }
        }
        return;
    }
    // Each icon name goes with one fixed frame, place and scale, so an existing icon needs no
    // refresh.
    if (!cell->getChildByName(iconName)) {
        Sprite* icon = Sprite::createWithSpriteFrameName(frame);
        if (!icon) {
            icon = Sprite::create();
        }
        icon->setPosition(Vec2(x, kH * 0.3069f));
        icon->setScale(scale);
        cell->addChild(icon, 0, iconName);
    }
    Text* number = ensureText(cell, textName, font, 30.0f, Vec2(0.0f, 0.5f), Vec2(textX, kH * 0.3069f));
    number->setTextColor(kSoftColor);
    number->setString(text);
}

} // namespace

std::string RewardTableViewLayer::iconFrame(AchievementType type)
{
    switch (type) {
    case AchievementType::WATCH_VIDEO:
        return "reward_ui_icon_1.png";
    case AchievementType::BUY_COIN:
        return "reward_ui_icon_4.png"; // coins, as the other coin kinds
    case AchievementType::STAR_NUMBER:
        return "reward_ui_icon_6.png";
    case AchievementType::CROWN_NUMBER:
        return "reward_ui_icon_5.png";
    case AchievementType::CONTINUE_GAME:
        return "reward_ui_icon_7.png";
    case AchievementType::USER_COIN_UNLOCK_SONGS:
        return "reward_ui_icon_8.png";
    case AchievementType::BUY_LIFE:
        return "reward_ui_icon_2.png";
    case AchievementType::COLLECT_COIN:
        return "reward_ui_icon_4.png";
    case AchievementType::BATTLE_WIN_TIMES:
        return "reward_ui_icon_3.png";
    case AchievementType::BATTLE_WIN_COIN:
        return "reward_ui_icon_4.png";
    // Leaves the switch and shares the picture of WATCH_VIDEO, as would a value outside the list.
    case AchievementType::NONE:
        break;
    }
    return "reward_ui_icon_1.png";
}

RewardTableViewLayer* RewardTableViewLayer::create()
{
    return createRef<RewardTableViewLayer>();
}

bool RewardTableViewLayer::init()
{
    // Makes the first refreshView skip restoring a scroll position, as there is none yet.
    firstLoad_ = true;
    if (!Layer::init()) {
        return false;
    }
    const float width = Director::getInstance().getVisibleSize().width;
    tableView_ = TableView::create(this, Size(width, kViewHeight));
    if (!tableView_) {
        return false;
    }
    tableView_->setDirection(ScrollView::Direction::VERTICAL);
    tableView_->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    tableView_->setBounceable(true);
    tableView_->setIgnoreAnchorPointForPosition(false);
    tableView_->setAnchorPoint(Vec2(0.0f, 0.0f));
    tableView_->setPosition(Vec2(0.0f, 0.0f));
    tableView_->setDelegate(this);
    addChild(tableView_);
    setPosition(Vec2(0.0f, 0.0f));
    // A full load, since rows_ is still empty; it also does the table's first reload.
    updateAchievementData(true);
    return true;
}

// A full update puts the claimable achievements first and the rest after them, both in Manager's
// order. If B and D are ready among A, B, C and D, the rows are B, D, A, C. A partial update only
// drops finished achievements and keeps the order, so rows do not jump about after a claim.
void RewardTableViewLayer::updateAchievementData(bool full)
{
    if (full) {
        rows_.clear();
        std::vector<AchievementInfo> waiting;
        for (const AchievementInfo& info : Manager::getAchievementInfos()) {
            const AchievementInfoCell* cell = currentCell(info);
            if (!cell) {
                // Every level is claimed, so there is nothing left to show.
                continue;
            }
            if (isReady(info, *cell)) {
                rows_.push_back(info.type);
            } else {
                waiting.push_back(info);
            }
        }
        for (const AchievementInfo& info : waiting) {
            rows_.push_back(info.type);
        }
    } else {
        // remove_if keeps the remaining rows in their order.
        rows_.erase(std::remove_if(
                        rows_.begin(), rows_.end(),
                        [](AchievementType type) { return isFinished(Manager::getAchievementInfo(type)); }),
                    rows_.end());
    }
    refreshView();
}

void RewardTableViewLayer::refreshView()
{
    if (firstLoad_) {
        firstLoad_ = false;
        tableView_->reloadData();
        return;
    }
    // Read before the reload and set again after it, so a claim far down the list does not move
    // the view.
    const float offsetY = tableView_->getContentOffset().y;
    tableView_->reloadData();
    tableView_->setContentOffset(Vec2(0.0f, offsetY), false);
}

Size RewardTableViewLayer::cellSizeForTable(TableView*)
{
    return Size(Director::getInstance().getVisibleSize().width, kRowHeight);
}

ssize_t RewardTableViewLayer::numberOfCellsInTableView(TableView*)
{
    return static_cast<ssize_t>(rows_.size());
}

TableViewCell* RewardTableViewLayer::tableCellAtIndex(TableView* table, ssize_t index)
{
    TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = TableViewCell::create();
    }
    // An index outside rows_ returns the cell as it is instead of reading past the end.
    if (index < 0 || static_cast<size_t>(index) >= rows_.size()) {
        return cell;
    }
    // A local copy that must outlive level, which points into its cells.
    const AchievementInfo info = Manager::getAchievementInfo(rows_[static_cast<size_t>(index)]);
    const AchievementInfoCell* level = currentCell(info);
    if (!level) {
        return cell; // finished since the last prune
    }
    const bool ready = isReady(info, *level);
    const int progress = Manager::getAchievementCollectNumber(info.type);
    const RowFont font = currentFont();
    const float width = Director::getInstance().getVisibleSize().width;

    auto* frame = cell->getChildByName<ImageView>("frame");
    if (!frame) {
        frame = ImageView::create();
        frame->setScale9Enabled(true);
        frame->setCapInsets(Rect(13.0f, 14.0f, 6.0f, 4.0f));
        frame->ignoreContentAdaptWithSize(false);
        frame->setPosition(Vec2(width / 2.0f, kH / 2.0f));
        cell->addChild(frame, 0, "frame");
    }
    // The background depends on readiness, so it is loaded on every bind and not just when the
    // frame is made.
    frame->loadTexture(ready ? "reward_ui_background_1.png" : "reward_ui_background_2.png",
                       TextureResType::PLIST);
    // Set after the picture, so the frame keeps 641 by 130 whichever background was loaded.
    frame->setContentSize(Size(641.0f, 130.0f));

    auto* icon = cell->getChildByName<Sprite>("icon");
    if (!icon) {
        icon = Sprite::create();
        icon->setPosition(Vec2(106.52f, kH / 2.0f));
        cell->addChild(icon, 0, "icon");
    }
    icon->setSpriteFrame(iconFrame(info.type));
    // An achievement that cannot be claimed yet is greyed, here and on its button.
    icon->setColor(ready ? Color3B(255, 255, 255) : Color3B(200, 200, 200));

    Text* content =
        ensureText(cell, "contentText", font, 30.0f, Vec2(0.0f, 0.5f), Vec2(182.0f, kH * 0.7005f));
    content->setString(level->text);
    content->setTextColor(Color4B(kTextColor.r, kTextColor.g, kTextColor.b, ready ? 255 : 200));
    const float textWidth = content->getContentSize().width;
    // A text 500 wide gets 350 / 500 = 0.7. It starts at x 182, so it ends by 532, clear of the
    // button whose left edge is at 614 - 50 = 564.
    content->setScaleX(textWidth > 350.0f ? 350.0f / textWidth : 1.0f);

    // A level may give lives, coins or both. Each has its own fixed place, so a missing one leaves
    // a gap and the other does not shift.
    bindReward(cell, "lifeIcon", "common_ui_top_icon_life.png", 355.0f, 0.9f, "lifeNumText", 378.0f,
               "x" + std::to_string(level->lives), level->lives >= 1, font);
    bindReward(cell, "coinIcon", "common_ui_top_icon_icon.png", 448.0f, 1.0f, "coinNumText", 472.0f,
               "+" + std::to_string(level->coins), level->coins >= 1, font);

    auto* barBg = cell->getChildByName<Scale9Sprite>("loadingBarBg");
    if (!barBg) {
        barBg = Scale9Sprite::createWithSpriteFrameName("reward_ui_plan_background1.png");
        if (!barBg) {
            barBg = Scale9Sprite::create();
        }
        // Nine-patches keep their round ends only with insets; without them the whole picture stretches.
        barBg->setCapInsets(Rect(6.0f, 0.0f, 12.0f, 12.0f));
        barBg->setAnchorPoint(Vec2(0.0f, 0.5f));
        barBg->setPosition(Vec2(185.0f, kH * 0.2655f));
        barBg->setContentSize(Size(147.0f, 12.0f));
        cell->addChild(barBg, 0, "loadingBarBg");
        // Made together with its background and placed at half of 147 by 12, which centres it
        // there. It is a child of the background, so it has to be looked up there and not in the
        // cell.
        LoadingBar* bar = LoadingBar::create("reward_ui_plan_background2.png", TextureResType::PLIST);
        bar->setScale9Enabled(true);
        bar->setCapInsets(Rect(6.0f, 0.0f, 12.0f, 12.0f));
        bar->ignoreContentAdaptWithSize(false);
        bar->setContentSize(Size(147.0f, 12.0f));
        bar->setPosition(Vec2(73.5f, 6.0f));
        barBg->addChild(bar, 0, "loadingBar");
    }
    // The progress becomes a float before the division, so 3 of 8 gives 37.5 and not a truncated
    // 37.
    if (auto* bar = barBg->getChildByName<LoadingBar>("loadingBar")) {
        // A target of 0 (bad data) is reached at once.
        bar->setPercent(level->target > 0
                            ? static_cast<float>(progress) * 100.0f / static_cast<float>(level->target)
                            : 100.0f);
    }
    // Also a child of the bar's background: x 73.5 is the middle of the bar, and y 12 sets the
    // text on its upper edge.
    Text* numbers = ensureText(barBg, "numText", font, 20.0f, Vec2(0.5f, 0.0f), Vec2(73.5f, 12.0f));
    numbers->setTextColor(kSoftColor);
    // Shows the plain count, so progress past the target reads as, say, 7/5.
    numbers->setString(std::to_string(progress) + "/" + std::to_string(level->target));

    auto* get = cell->getChildByName<Button>("getButton");
    if (!get) {
        get = Button::create("common_icon_1.png", "common_icon_1.png", "common_icon_1.png",
                             TextureResType::PLIST);
        get->setScale9Enabled(true);
        get->setCapInsets(Rect(20.0f, 18.0f, 20.0f, 14.0f));
        get->setAnchorPoint(Vec2(0.5f, 0.5f));
        get->setPosition(Vec2(614.0f, kH * 0.3799f));
        get->ignoreContentAdaptWithSize(false);
        get->setContentSize(Size(100.0f, 47.0f));
        // Attached once per button. The handler learns the row from the tag, so it needs no
        // renewal when the cell is reused.
        get->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { getButtonTouch(sender, type); });
        cell->addChild(get, 0, "getButton");
    }
    get->setTitleFontName(font.name);
    get->setTitleFontSize(25.0f * font.factor);
    get->setTitleColor(Color3B(255, 255, 255));
    get->setTitleText(Manager::getLanguageText("Get", {}));
    // Rewritten on every bind, because dropping a finished row moves the later ones up by one.
    get->setTag(static_cast<int>(index));
    // A reused button may still be fading from its last press. Stopping the fade and setting full
    // opacity keeps that from showing in the new row.
    get->stopAllActions();
    get->setOpacity(255);
    get->setColor(ready ? Color3B(255, 255, 255) : Color3B(200, 200, 200));
    // The first guard against an early claim; claim tests readiness again.
    get->setTouchEnabled(ready);
    return cell;
}

void RewardTableViewLayer::getButtonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) {
        return;
    }
    RefPtr<Widget> keep(button); // the claim rebuilds the row that holds it
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        button->runAction(FadeTo::create(0.05f, 150));
        return;
    case Widget::TouchEventType::MOVED:
        return;
    case Widget::TouchEventType::ENDED:
        // Runs ahead of the sound and fade below. Its reload stops the actions of the buttons it
        // binds, so a fade started earlier could be cut off.
        claim(button);
        break;
    case Widget::TouchEventType::CANCELED:
        break;
    }
    // Reached by a release and by a cancelled touch alike, so both give the click and bring back
    // the opacity.
    Manager::playButtonClickSoundEffect();
    button->runAction(FadeIn::create(0.3f));
}

void RewardTableViewLayer::claim(Widget* button)
{
    const int row = button->getTag();
    // The tag dates from the last bind, so it is checked against the rows as they are now.
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) {
        return;
    }
    const AchievementInfo info = Manager::getAchievementInfo(rows_[static_cast<size_t>(row)]);
    const AchievementInfoCell* level = currentCell(info);
    // Asked of Manager again, not taken from how the row looks. A tap on a level that was claimed
    // meanwhile finds the next level and pays only if that one is ready too.
    if (!level || !isReady(info, *level)) {
        return;
    }
    // The amounts are fixed before the level moves on; looking up the current level afterwards
    // would give the next reward.
    const AchievementInfoCell paid = *level;
    {
        // A reward is claimed and paid at once, so it cannot be paid twice.
        engine::UserDefault::WriteGroup claim(engine::UserDefault::getInstance());
        Manager::addAchievementCurLevel(info.type, 1);
        Manager::addCoinNumber(paid.coins);
        Manager::addLifeNumber(paid.lives);
    }
    // Must come before the refresh below, which may bind this cell to another level or row and
    // take its icons away. The copies made by flyUp belong to this layer, so they outlast the
    // reload.
    if (Node* cell = button->getParent()) {
        for (const char* name : {"coinIcon", "lifeIcon"}) {
            if (Node* icon = cell->getChildByName(name)) {
                flyUp(icon);
            }
        }
    }
    // A partial update: the achievement stays in its row with its next level, or leaves the list
    // if that was the last.
    updateAchievementData(false);
}

void RewardTableViewLayer::flyUp(Node* icon)
{
    auto* original = dynamic_cast<Sprite*>(icon);
    // Without a sprite or a frame to copy, an empty sprite goes through the same motions, so the
    // code below needs no special case.
    Sprite* copy = original && original->getSpriteFrame()
                       ? Sprite::createWithSpriteFrame(original->getSpriteFrame())
                       : Sprite::create();
    copy->setScale(icon->getScale());
    const Vec2 world =
        icon->getParent() ? icon->getParent()->convertToWorldSpace(icon->getPosition()) : Vec2();
    // Turns the world position into one within this layer by taking off the layer's own position.
    // This holds while the nodes above the layer add no offset or scale.
    copy->setPosition(world - getPosition());
    addChild(copy, 999);
    // For half a second the copy rises by 100, fades and grows to scale 2, and then it removes
    // itself, so nobody has to keep track of it.
    copy->runAction(Sequence::create(Spawn::create(MoveBy::create(0.5f, Vec2(0.0f, 100.0f)),
                                                   FadeOut::create(0.5f), ScaleTo::create(0.5f, 2.0f)),
                                     RemoveSelf::create()));
}
