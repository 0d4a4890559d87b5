/*
 * Shows a ranking as a table that loads page by page, with the player's own record pinned in front
 * of it. setRankType starts the first request, and later ones come from scrollViewDidScroll when
 * the player pulls past the end. The reply goes through getNextPageInfosCallfunc into rows_, and
 * refreshView rebuilds the cells from there. loading_, complete_ and failed_ steer both the
 * requests and the extra spinner cell at the end, so they must be set before a refresh. Cells are
 * reused, so fillRow has to clean up after whatever a cell showed before.
 */
#include "dialogs/RankDialogTableViewLayer.h"

#include "network/Facebook.h"
#include "network/HttpAvatar.h"
#include "network/Network.h"
#include "state/Manager.h"
#include "ui/LanguageText.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {
const Color4B kRowText(88, 86, 105, 255);
const Color4B kRowNumbers(103, 101, 123, 255);
const Color4B kPinnedNumbers(110, 110, 115, 255);
// The height at which a row's frame, medal, avatar and level are centred. Its negative puts the
// idle spinner below its cell.
constexpr float kMiddle = 72.5f;
constexpr float kNameWidth = 300.0f;
constexpr float kAvatarSize = 107.0f;

float screenWidth()
{
    return Director::getInstance().getWinSize().width;
}

std::string fontName()
{
    const std::string name = Manager::getLanguageStruct().fontName;
    return name.empty() ? "NotoSans-Regular.ttf" : name;
}

// Finds the child by name or creates it, so a reused cell keeps its text objects. Font, colour and
// anchor are set on each call, as the child may come from an earlier use; the size counts only at
// creation, which is why the callers also call setFontSize.
Text* textChild(Node* row, const std::string& name, float size, const Color4B& color, const Vec2& anchor)
{
    auto* text = row->getChildByName<Text>(name);
    if (!text) {
        text = Text::create("", fontName(), size);
        text->setName(name);
        row->addChild(text);
    }
    text->setFontName(fontName());
    text->setTextColor(color);
    text->setAnchorPoint(anchor);
    return text;
}

// Works like textChild. The frame is set again on a found sprite because a reused one may still
// show another medal or another player's picture.
Sprite* spriteChild(Node* row, const std::string& name, const std::string& frame)
{
    auto* sprite = dynamic_cast<Sprite*>(row->getChildByName(name));
    if (!sprite) {
        sprite = Sprite::createWithSpriteFrameName(frame);
        sprite->setName(name);
        row->addChild(sprite);
    }
    sprite->setSpriteFrame(frame);
    return sprite;
}

// An empty result means no medal, and fillRow then writes the rank as a number.
std::string medalOf(int rank)
{
    switch (rank) {
    case 1:
        return "rank_background_2.png";
    case 2:
        return "rank_background_6.png";
    case 3:
        return "rank_background_4.png";
    default:
        return "";
    }
}
} // namespace

RankDialogTableViewLayer* RankDialogTableViewLayer::create()
{
    return createRef<RankDialogTableViewLayer>();
}

bool RankDialogTableViewLayer::init()
{
    if (!Layer::init()) {
        return false;
    }
    page_ = 0;
    loading_ = complete_ = hasData_ = failed_ = false;
    spinner_ = nullptr;
    pinnedFrame_ = nullptr;
    myRankCell_ = nullptr;
    const float width = screenWidth();
    tableView_ = TableView::create(this, Size(width, kViewHeight));
    tableView_->setDirection(ScrollView::Direction::VERTICAL);
    tableView_->setIgnoreAnchorPointForPosition(false);
    tableView_->setAnchorPoint(Vec2(0, 0));
    tableView_->setPosition(0, 0);
    tableView_->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    tableView_->setBounceable(true);
    tableView_->setDelegate(this);
    tableView_->dragDownCallback = [this] { slideShowMyRankFrame(true); };
    tableView_->dragUpCallback = [this] { slideShowMyRankFrame(false); };

    clipLayout_ = Layout::create();
    clipLayout_->setContentSize(Size(width, kViewHeight));
    clipLayout_->setAnchorPoint(Vec2(0, 0));
    clipLayout_->setPosition(0, 0);
    clipLayout_->setClippingEnabled(true);
    clipLayout_->setClippingType(Layout::ClippingType::STENCIL);
    addChild(clipLayout_);
    // The table and later the pinned row share this clipping parent, so both are cut off at the
    // edge of the view.
    clipLayout_->addChild(tableView_.get());
    setPosition(0, 27);
    return true;
}

void RankDialogTableViewLayer::onExit()
{
    Layer::onExit();
    Network::getInstance()->stopGetRank();
}

// Starts the first load. Once data has arrived a call only stores the two values, so switching to
// another ranking needs a layer without data. Before that it drops the running request and asks
// anew with the new values; loading_ is cleared first because getNextPageInfos returns while it is
// set.
void RankDialogTableViewLayer::setRankType(RankAreaType area, RankSongType type)
{
    area_ = area;
    songType_ = type;
    if (hasData_) {
        return;
    }
    loading_ = false;
    Network::getInstance()->stopGetRank();
    getNextPageInfos();
    // The request has set loading_, so this refresh gives the spinner cell its height and starts
    // it turning.
    refreshView();
}

void RankDialogTableViewLayer::getNextPageInfos()
{
    if (complete_ || loading_) {
        return;
    }
    // Set before the request goes out, so a reply that came at once would find the flag to clear,
    // and further pulls are turned away meanwhile.
    loading_ = true;
    failed_ = false;
    retryArmed_ = false;
    // The reply holds this reference, so the layer stays alive until the request lets go of its
    // callback.
    RefPtr<RankDialogTableViewLayer> self(this);
    // page_ counts the pages already received: 0 asks from the first entry, 1 from entry
    // kPageSize.
    Network::getInstance()->getRank(
        page_ * kPageSize, kPageSize, area_, songType_,
        [self](bool ok, std::vector<PlayerInfo> list) {
            self->getNextPageInfosCallfunc(ok, std::move(list));
        },
        2);
}

// The last entry of a reply is the player's own record and not a row of the page. A reply ends in
// one of three ways: a failure that waits for a new pull, the end of the ranking, or a page whose
// rows are appended.
void RankDialogTableViewLayer::getNextPageInfosCallfunc(bool ok, std::vector<PlayerInfo> list)
{
    if (!ok) {
        // The next pull asks again; the spinner stops until then.
        loading_ = false;
        failed_ = true;
        if (spinner_) {
            spinner_->stopActionByTag(kSpinnerActionTag);
            spinner_->setVisible(false);
        }
        refreshView();
        return;
    }
    if (list.size() <= 1) {
        // Nothing past the own entry: the ranking has no more pages.
        loading_ = false;
        complete_ = true;
        if (spinner_) {
            spinner_->setVisible(false);
        }
        // If the first reply holds just the own record, it is kept and pinned although the table
        // stays empty. On a later page the record from before remains.
        if (!list.empty() && !hasData_) {
            myRecord_ = list.back();
            hasData_ = true;
            createOrUpdateMyRankFrame();
        }
        refreshView();
        return;
    }
    // The own record is taken off the list first, so that the rest can be appended to rows_ as it
    // is.
    myRecord_ = list.back();
    list.pop_back();
    ++page_;
    hasData_ = true;
    loading_ = false;
    if (spinner_) {
        spinner_->setVisible(false);
    }
    // Adding 1 restores the number of entries received. A reply of 9 leaves 8 rows, and 8 + 1 <= 9
    // marks the last page; a reply of 10 leaves 9 and keeps the list open.
    if (list.size() + 1 <= 9) {
        complete_ = true;
    }
    // Without a Facebook login, a friends list of at most two entries is not shown: the rows are
    // dropped and no own row is pinned. Such a short reply has already set complete_, so no
    // spinner cell remains either.
    if (area_ == RankAreaType::FRIENDS && list.size() + 1 <= 2 && !Facebook::getInstance()->isLoggedIn()) {
        refreshView();
        return;
    }
    rows_.insert(rows_.end(), list.begin(), list.end());
    // The order matters: the refresh builds the cells and so may set myRankCell_, then the pinned
    // row is created, and only then can showOrHideMyRankFrame compare the two.
    refreshView();
    createOrUpdateMyRankFrame();
    showOrHideMyRankFrame();
}

void RankDialogTableViewLayer::refreshView()
{
    const float oldOffset = tableView_->getContentOffset().y;
    const float oldHeight = tableView_->getInnerContainerSize().height;
    // The offsets the reload passes through are no pulls of the player's.
    refreshing_ = true;
    tableView_->reloadData();
    const float newHeight = tableView_->getInnerContainerSize().height;
    // Keeps the rows under the player's eyes in place. The offset is measured from the bottom of
    // the content, so what is added below must be subtracted: if the height grows from 1000 to
    // 1500, an offset of -200 becomes -700.
    tableView_->setContentOffset(Vec2(0, oldOffset - (newHeight - oldHeight)), false);
    refreshing_ = false;
}

ssize_t RankDialogTableViewLayer::numberOfCellsInTableView(TableView*)
{
    // Until the ranking is complete, one more cell follows the rows and carries the spinner.
    return static_cast<ssize_t>(rows_.size()) + (complete_ ? 0 : 1);
}

Size RankDialogTableViewLayer::tableCellSizeForIndex(TableView*, ssize_t index)
{
    if (index < static_cast<ssize_t>(rows_.size())) {
        return Size(screenWidth(), kRowHeight);
    }
    // While nothing is loading the spinner cell has no height. It still exists, so a pull has a
    // spinner to turn without an empty row showing at the end.
    return Size(screenWidth(), loading_ ? kRowHeight : 0.0f);
}

TableViewCell* RankDialogTableViewLayer::tableCellAtIndex(TableView* table, ssize_t index)
{
    TableViewCell* cell = table->dequeueCell();
    if (index >= static_cast<ssize_t>(rows_.size())) {
        if (cell) {
            // The dequeued cell may have been a player's row, so all of its children go before the
            // spinner is added.
            cell->removeAllChildren();
        } else {
            cell = TableViewCell::create();
        }
        spinner_ = Sprite::createWithSpriteFrameName("common_ui_icon_loading.png");
        spinner_->setName("refreshIcon");
        spinner_->setScale(0.7f);
        cell->addChild(spinner_, 9999);
        if (loading_) {
            spinner_->setPosition(screenWidth() / 2.0f, kMiddle);
            spinner_->setVisible(true);
            Action* turning = spinner_->getActionByTag(kSpinnerActionTag);
            if (!turning || turning->isDone()) {
                Action* spin = RepeatForever::create(RotateBy::create(1.0f, 360.0f));
                spin->setTag(kSpinnerActionTag);
                spinner_->runAction(spin);
            }
        } else {
            // The idle spinner lies below its flat cell, where a pull past the end brings it into
            // view. After a failed page it stays hidden.
            spinner_->setPosition(screenWidth() / 2.0f, -kMiddle);
            spinner_->setVisible(!failed_);
        }
        return cell;
    }
    if (cell) {
        // Only a leftover spinner has to go here; the children of an earlier row are found by name
        // and reused in fillRow.
        cell->removeChildByName("refreshIcon");
    } else {
        cell = TableViewCell::create();
    }
    const PlayerInfo& player = rows_[static_cast<size_t>(index)];
    // Empty ids do not count as a match; otherwise a record without an id would mark the other
    // rows without one as the player's own.
    const bool own = !player.id.empty() && player.id == myRecord_.id;
    if (own) {
        myRankCell_ = cell;
    } else if (myRankCell_ == cell) {
        // This cell held the own row before and now shows someone else, so the pointer must not
        // keep naming it.
        myRankCell_ = nullptr;
    }
    fillRow(cell, player, songType_, own, false);
    return cell;
}

void RankDialogTableViewLayer::tableCellWillRecycle(TableView*, TableViewCell* cell)
{
    if (spinner_ && spinner_->getParent() == cell) {
        // The spinner goes away when its cell is filled again, so the pointer is dropped now. Such
        // a cell has no avatar to take care of.
        spinner_ = nullptr;
        return;
    }
    if (auto* avatar = dynamic_cast<Sprite*>(cell->getChildByName("avatar"))) {
        // Takes the sprite off the avatar loader before the cell is given to another player.
        HttpAvatar::getInstance()->eraseSprite(avatar);
    }
    if (cell == myRankCell_) {
        myRankCell_ = nullptr;
    }
}

void RankDialogTableViewLayer::scrollViewDidScroll(ScrollView*)
{
    // A reload moves the offset and may call this handler again. Without this check such a move
    // could pass for a pull and start another load from inside refreshView.
    if (refreshing_) {
        return;
    }
    const float y = tableView_->getContentOffset().y;
    if (y < kPullToLoad && !loading_ && spinner_) {
        // The spinner follows the finger: 200 points of offset make a full turn, so 50 points turn
        // it by 90 degrees.
        spinner_->setRotation(y / 200.0f * 360.0f);
    }
    // After a failed page the list asks again only on a new pull: once it
    // went back under the threshold (or, while empty, once the finger let go).
    if (failed_ && (y < kPullToLoad || (rows_.empty() && !tableView_->isDragging()))) {
        failed_ = false;
        retryArmed_ = true;
    }
    // An empty list asks again only after a failure has been armed for retry and while a finger is
    // dragging; its first request comes from setRankType. A list with rows needs neither.
    const bool mayAsk = !rows_.empty() || (retryArmed_ && tableView_->isDragging());
    if (y >= kPullToLoad && !loading_ && !complete_ && !failed_ && mayAsk) {
        // The request sets loading_, and the refresh after it opens the spinner cell, as in
        // setRankType.
        getNextPageInfos();
        refreshView();
    }
    showOrHideMyRankFrame();
}

// Fills a table cell or the pinned row with one player. Children are looked up by name and reused,
// so each branch also removes those that only another branch would have made. A new child that
// depends on the rank or the ranking type needs the same care.
void RankDialogTableViewLayer::fillRow(Node* row, const PlayerInfo& player, RankSongType type, bool own,
                                       bool pinned)
{
    const float width = screenWidth();
    const std::string background = own || pinned ? "rank_background_5.png" : "rank_background_3.png";
    auto* frame = dynamic_cast<Scale9Sprite*>(row->getChildByName("frame"));
    if (!frame) {
        frame = Scale9Sprite::createWithSpriteFrameName(background, Rect(13, 14, 6, 4));
        frame->setName("frame");
        row->addChild(frame);
    }
    frame->setSpriteFrame(background);
    frame->setCapInsets(Rect(13, 14, 6, 4));
    frame->setContentSize(Size(680, 130));
    frame->setPosition(width / 2.0f, kMiddle);
    if (pinned) {
        frame->setCascadeOpacityEnabled(true);
    }

    const std::string medal = medalOf(player.rank);
    if (!medal.empty()) {
        Sprite* number = spriteChild(row, "numberFrame", medal);
        number->setPosition(50, kMiddle);
        number->setScale(0.64f);
        // A medal and a rank number exclude each other, so the one left from an earlier player is
        // removed, here and in the branch below.
        row->removeChildByName("numberText");
    } else {
        row->removeChildByName("numberFrame");
        Text* number = textChild(row, "numberText", 26, kRowText, Vec2(0.5f, 0.5f));
        number->setFontSize(26);
        number->setString(pinned ? pinnedRankText(player.rank) : std::to_string(player.rank));
        number->setPosition(Vec2(50, kMiddle));
    }

    Sprite* avatar = spriteChild(row, "avatar", "avatar_1.png");
    avatar->setPosition(132, kMiddle);
    // Scales the picture to a width of 107, whatever its own size: one 214 wide gets 0.5. The
    // check keeps a picture without width out of the division.
    if (avatar->getContentSize().width > 0) {
        avatar->setScale(kAvatarSize / avatar->getContentSize().width);
    }
    std::string fileName = player.avatar;
    // The avatar string also serves as a file name, where a slash would be read as a folder:
    // "a/b.jpg" becomes "a-b.jpg".
    std::replace(fileName.begin(), fileName.end(), '/', '-');
    HttpAvatar::getInstance()->pushBack(player.avatar, avatar, fileName, Size(kAvatarSize, kAvatarSize),
                                        HttpAvatar::AvatarInfo::JPG);

    Text* name = textChild(row, "nameText", 30, kRowText, Vec2(0, 0.5f));
    name->setFontSize(30);
    name->setPosition(Vec2(207, 93));
    SetTextLimitWidth(name, player.name, kNameWidth);

    Text* level = textChild(row, "levelText", 30, kRowText, Vec2(0.5f, 0.5f));
    level->setFontSize(30);
    level->setPosition(Vec2(644, kMiddle));
    level->setString("Lv" + std::to_string(player.level));

    const Color4B numbers = pinned ? kPinnedNumbers : kRowNumbers;
    Text* first = textChild(row, "textNum1", 25, numbers, Vec2(0, 0.5f));
    first->setFontSize(25);
    if (type == RankSongType::CROWN_AND_STAR) {
        Text* second = textChild(row, "textNum2", 25, numbers, Vec2(0, 0.5f));
        second->setFontSize(25);
        first->setString("x" + std::to_string(player.crown));
        first->setPosition(Vec2(245, 50));
        second->setString("x" + std::to_string(player.star));
        second->setPosition(Vec2(400, 50));
        Sprite* crown = spriteChild(row, "crownIcon", "Rank_0005_chapion.png");
        crown->setPosition(220, 50);
        crown->setScale(0.64f);
        Sprite* star = spriteChild(row, "starIcon", "Rank_0006_star.png");
        star->setPosition(376, 50);
        star->setScale(0.64f);
        return;
    }
    // The icons belong to the crown and star ranking alone. textNum2 stays for now, because the
    // speed ranking uses it for its unit; the score ranking removes it further down.
    row->removeChildByName("crownIcon");
    row->removeChildByName("starIcon");
    if (type == RankSongType::SPEED) {
        char speed[32];
        // The speed is stored in thousandths: 5250 is shown as 5.250.
        std::snprintf(speed, sizeof speed, "%.3f", static_cast<double>(player.speed) / 1000.0);
        first->setString(speed);
        first->setPosition(Vec2(220, 50));
        Text* second = textChild(row, "textNum2", 25, numbers, Vec2(0, 0.5f));
        second->setFontSize(25);
        SetLanguageText(second, "tiles/s", -1);
        // The unit follows the number with a gap of 10, so the number has to be set first to be
        // measured: at a width of 60 the unit starts at 290.
        second->setPosition(Vec2(220 + first->getContentSize().width + 10, 50));
        return;
    }
    row->removeChildByName("textNum2");
    first->setString(Manager::getLanguageText("Score", {}) + ": " + std::to_string(player.point));
    first->setPosition(Vec2(220, 50));
}

std::string RankDialogTableViewLayer::pinnedRankText(int rank)
{
    const std::string digits = std::to_string(rank);
    // More than three digits are shortened: 999 stays as it is and 1000 becomes "999+". Rows in
    // the table show the full number.
    return digits.size() > 3 ? "999+" : digits;
}

void RankDialogTableViewLayer::createOrUpdateMyRankFrame()
{
    // The pinned row is built and filled once, from the record present at that time; calls for
    // later pages end here.
    if (pinnedFrame_) {
        return;
    }
    pinnedFrame_ = Node::create();
    pinnedFrame_->setPosition(0, -8);
    pinnedFrame_->setCascadeOpacityEnabled(true);
    pinnedFrame_->setContentSize(Size(screenWidth(), kRowHeight));
    clipLayout_->addChild(pinnedFrame_, 2);
    // A rank of 0 or less counts as no rank. The node is still created but stays hidden and empty,
    // and showOrHideMyRankFrame leaves it alone for the same reason.
    if (myRecord_.rank <= 0) {
        pinnedFrame_->setVisible(false);
        return;
    }
    fillRow(pinnedFrame_, myRecord_, songType_, true, true);
}

void RankDialogTableViewLayer::showOrHideMyRankFrame()
{
    // Without a cell for the own row, because it is not loaded or was recycled, the pinned row
    // keeps the visibility it had.
    if (!myRankCell_ || !pinnedFrame_ || myRecord_.rank <= 0) {
        return;
    }
    const float cellY = myRankCell_->getParent()
                            ? myRankCell_->getParent()->convertToWorldSpace(myRankCell_->getPosition()).y
                            : 0.0f;
    // The cell and the pinned row have different parents, so both positions are turned into world
    // coordinates before they are compared.
    const float frameY = clipLayout_->convertToWorldSpace(pinnedFrame_->getPosition()).y;
    // Despite its name this is true while the own cell lies below the pinned row: with the cell at
    // 40 and the pinned row at 100 it is shown, and once the cell has scrolled up to 100 it is
    // hidden.
    const bool inView = cellY < frameY;
    if (inView != frameInView_) {
        frameInView_ = inView;
        pinnedFrame_->setVisible(inView);
    }
}

void RankDialogTableViewLayer::slideShowMyRankFrame(bool show)
{
    // The drag direction counts only while frameInView_ is set. Otherwise the target is always
    // shown, so a row faded out earlier is opaque again when it is next made visible.
    const bool target = frameInView_ ? show : true;
    if (target == frameShown_) {
        return;
    }
    frameShown_ = target;
    if (pinnedFrame_) {
        // An unfinished fade is stopped so that two fades do not work on the opacity at once.
        pinnedFrame_->stopAllActions();
        pinnedFrame_->runAction(target ? static_cast<Action*>(FadeIn::create(0.2f)) : FadeOut::create(0.2f));
    }
}
