/*
 * Runs the scrolling song list. refreshView asks song_list for the song numbers of the current
 * filter, the table then calls back for cells, and music_row::BindRow fills each one. Touches on a
 * row come back to the handlers here, which read the song from the widget's tag and either change
 * state through Manager or call the owner's callbacks. Once a game starts, started_ makes the play
 * and picture handlers ignore further touches. The scroll position is saved when the list comes to
 * rest and restored on a rebuild.
 */
#include "scenes/MusicTableViewLayer.h"

#include "dialogs/RankingLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/UserDefault.h"
#include "gameplay/Game.h"
#include "gameplay/GameCannotStart.h"
#include "scenes/MusicTableRow.h"
#include "state/Manager.h"
#include "state/SongListOrder.h"
#include "ui/Base.h"

#include <algorithm>

using namespace engine;

namespace {

// Used on BEGAN, so each way a touch can end has to call undim, or the widget stays at opacity
// 150.
void dim(Node* node)
{
    node->runAction(FadeTo::create(0.05f, 150));
}
void undim(Node* node)
{
    node->runAction(FadeIn::create(0.3f));
}
void click()
{
    Manager::playButtonClickSoundEffect();
}

} // namespace

MusicTableViewLayer* MusicTableViewLayer::create()
{
    return createRef<MusicTableViewLayer>();
}

bool MusicTableViewLayer::init()
{
    sortType_ = QzSongSortType::ALL;
    started_ = false;
    if (!Layer::init()) {
        return false;
    }
    // The table gets this layer as its data source while shownSongs_ is still empty, so a row
    // count asked for at this point is 0. The songs arrive with refreshView below, once the table
    // is set up.
    tableView_ = TableView::create(this, Size(kViewWidth, kViewHeight));
    if (!tableView_) {
        return false;
    }
    tableView_->setDirection(ScrollView::Direction::VERTICAL);
    tableView_->setIgnoreAnchorPointForPosition(false);
    tableView_->setAnchorPoint(Vec2(0.0f, 0.0f));
    tableView_->setPosition(Vec2(0.0f, 0.0f));
    tableView_->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    tableView_->setBounceable(true);
    tableView_->setDelegate(this);
    addChild(tableView_);
    refreshView(true);
    setPosition(Vec2(19.5f, 132.0f));
    // Runs when the scrolling has slowed to a stop, so positions passed on the way are not
    // written.
    tableView_->decelerationStoppedCallback = [this] { saveOffset(); };
    return true;
}

Size MusicTableViewLayer::cellSizeForTable(TableView*)
{
    return Size(kCellWidth, kCellHeight);
}

Size MusicTableViewLayer::tableCellSizeForIndex(TableView* table, ssize_t)
{
    // All rows have one size, so the index does not matter.
    return cellSizeForTable(table);
}

ssize_t MusicTableViewLayer::numberOfCellsInTableView(TableView*)
{
    return static_cast<ssize_t>(shownSongs_.size());
}

TableViewCell* MusicTableViewLayer::tableCellAtIndex(TableView* table, ssize_t index)
{
    // A null here means that no recycled cell is free. Reused cells still show their old song
    // until BindRow runs.
    TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = TableViewCell::create();
    }
    // An index outside the list gives back the cell unbound instead of reading past the end.
    if (index >= 0 && static_cast<size_t>(index) < shownSongs_.size()) {
        music_row::BindRow(cell, shownSongs_[static_cast<size_t>(index)], this);
    }
    return cell;
}

void MusicTableViewLayer::setSortType(QzSongSortType type)
{
    // Choosing the current filter again leaves the list where the player scrolled it.
    if (type == sortType_) {
        return;
    }
    sortType_ = type;
    refreshView(true);
}

// With rebuild false the songs and the scroll position stay and the rows are merely bound again,
// which suits changed stars or favourites. With true the songs are fetched anew for the filter and
// the stored position is applied.
void MusicTableViewLayer::refreshView(bool rebuild)
{
    if (!rebuild) {
        // Taken before the reload and put back after it, so the list stays in place whatever the
        // reload does to the offset.
        const float offsetY = tableView_->getContentOffset().y;
        tableView_->reloadData();
        tableView_->setContentOffset(Vec2(0.0f, offsetY), false);
        return;
    }
    shownSongs_ = song_list::SongsForSortType(sortType_);
    tableView_->reloadData();
    const float stored = Manager::getLevelSelectTableViewOffsetY(sortType_);
    const float contentHeight = kCellHeight * static_cast<float>(shownSongs_.size());
    const float restored = song_list::RestoredOffsetY(stored, kViewHeight, contentHeight);
    // Ten songs are 2200 high, so the top of the list is at offset 970 - 2200 = -1230. When that
    // is the restored value, the list is left as the reload placed it.
    if (restored != kViewHeight - contentHeight) {
        tableView_->setContentOffset(Vec2(tableView_->getContentOffset().x, restored), false);
    }
}

// Stored under the current filter. OffsetToStore and RestoredOffsetY must be given the same two
// heights, since refreshView reads back what is written here.
void MusicTableViewLayer::saveOffset()
{
    const float contentHeight = kCellHeight * static_cast<float>(shownSongs_.size());
    Manager::setLevelSelectTableViewOffsetY(
        sortType_, song_list::OffsetToStore(tableView_->getContentOffset().y, kViewHeight, contentHeight));
}

// Slides the rows in from the left, or out to it, one after another from the top.
void MusicTableViewLayer::showAction(bool show)
{
    std::vector<Node*> cells;
    // The container holds just the cells that exist now, so songs scrolled out of sight take no
    // part. The cast passes over children that are not cells.
    for (Node* child : tableView_->getContainer()->getChildren()) {
        if (dynamic_cast<TableViewCell*>(child)) {
            cells.push_back(child);
        }
    }
    // Recycling can leave the children in any order, while the delays below must run from top to
    // bottom. A larger y is higher on the screen.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Node* a, const Node* b) { return a->getPositionY() > b->getPositionY(); });
    float delay = 0.0f;
    for (Node* cell : cells) {
        // The first row starts after 0.15 seconds and the second after 0.30. With five rows the
        // last starts at 0.75 and arrives at 1.25.
        delay += 0.15f;
        const float y = cell->getPositionY();
        const Vec2 outside(-kCellWidth, y);
        const Vec2 inside(0.0f, y);
        // Stops a slide still under way, which would pull against the new one. The start position
        // is then set outright, so it does not matter where the old slide had got to.
        cell->stopAllActions();
        cell->setPosition(show ? outside : inside);
        cell->runAction(Sequence::create(DelayTime::create(delay), EaseExponentialOut::create(MoveTo::create(
                                                                       0.5f, show ? inside : outside))));
    }
}

// A press on the play button: plays an unlocked song, buys a locked coin song, or tells the owner
// that lives or coins are short.
void MusicTableViewLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button || started_) {
        return;
    }
    // The callbacks may change the list and drop this widget, and undim still uses it afterwards.
    RefPtr<Widget> keep(button);
    const int song = button->getTag();
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        dim(button);
        break;
    case Widget::TouchEventType::MOVED:
        break;
    case Widget::TouchEventType::CANCELED:
        undim(button);
        click();
        break;
    case Widget::TouchEventType::ENDED: {
        if (song_list::IsSongUnlocked(song)) {
            // Tested before useLife, so a song that cannot start does not cost a life.
            if (!Game::canPlay(song)) {
                // Said at once, and the list stays live: the started flag is for a game that starts.
                showGameCannotStart();
            } else if (Manager::useLife(1)) {
                Manager::playSoundEffect(QzSoundEffect::BUTTON_CLICK, false, 1.0f, 0.0f, 1.0f);
                // Set before the callback, so a touch that arrives while the owner opens the game
                // is already ignored.
                started_ = true;
                if (playCallback) {
                    playCallback(song);
                }
                undim(button);
                // Leaves here because the click was sounded before the callback; the shared ending
                // would sound another.
                return;
            } else if (notEnoughLifeCallback) {
                notEnoughLifeCallback();
            }
        } else {
            const SongBasicInfo info = Manager::getSongInfo(song);
            if (info.unlockType == 1) {
                // Having exactly the price is enough: 100 coins buy a song that costs 100.
                if (Manager::getCoinNumber() < info.unlockValue) {
                    if (notEnoughCoinsCallback) {
                        notEnoughCoinsCallback();
                    }
                } else {
                    buyOnPlayButton(button, song, info.unlockValue);
                }
            }
        }
        undim(button);
        click();
        break;
    }
    }
}

// The caller must already have found the song locked and the coins sufficient, as nothing is
// checked again here. The button is changed in place without a reload, so it can finish its flip.
void MusicTableViewLayer::buyOnPlayButton(Widget* button, int song, int price)
{
    music_row::ShowPlayLabel(button);
    // The width stays while the height goes from full through zero to -0.1 and back, so the button
    // seems to turn over in 0.2 seconds.
    button->runAction(
        Sequence::create(ScaleTo::create(0.1f, 1.0f, -0.1f), ScaleTo::create(0.1f, 1.0f, 1.0f)));
    // Never a song without its price paid, nor a price without the song.
    engine::UserDefault::WriteGroup purchase(engine::UserDefault::getInstance());
    // The write group lasts to the end of the function, so a further change that belongs to the
    // purchase must stay within it.
    Manager::unlockSong(song);
    Manager::addCoinNumber(-price);
    Manager::addAchievementCollectNumber(AchievementType::USER_COIN_UNLOCK_SONGS, 1);
}

void MusicTableViewLayer::audioButtonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* picture = dynamic_cast<Widget*>(sender);
    if (!picture || started_) {
        return;
    }
    RefPtr<Widget> keep(picture);
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        dim(picture);
        break;
    case Widget::TouchEventType::MOVED:
        break;
    case Widget::TouchEventType::CANCELED:
        undim(picture);
        break;
    case Widget::TouchEventType::ENDED:
        // A release away from the press was a drag of the list.
        if (picture->getTouchEndPosition().distance(picture->getTouchBeganPosition()) > 15.0f) {
            // Only moves longer than 15 come here: 9 across and 12 down is exactly 15 and still
            // counts as a tap.
            undim(picture);
            break;
        }
        if (auditionCallback) {
            auditionCallback(picture->getTag());
        }
        undim(picture);
        click();
        break;
    }
}

void MusicTableViewLayer::favoriteButtonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) {
        return;
    }
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        dim(button);
        click();
        break;
    case Widget::TouchEventType::MOVED:
        break;
    case Widget::TouchEventType::CANCELED:
        undim(button);
        break;
    case Widget::TouchEventType::ENDED: {
        // The new flag is the opposite of the stored one, not of the picture shown. The shown
        // songs are not fetched again, so a filter that depends on the flag follows at the next
        // rebuild.
        const int song = button->getTag();
        const bool favourite = !Manager::getIsFavorite(song);
        Manager::setIsFavorite(song, favourite);
        music_row::ShowFavorite(button, favourite);
        undim(button);
        break;
    }
    }
}

// Looks for the nearest Base among the parents and falls back to the running scene when there is
// none.
void MusicTableViewLayer::openRanking()
{
    RankingLayer* ranking = RankingLayer::create();
    if (!ranking) {
        return;
    }
    ranking->setRankType(RankAreaType::GLOBAL, RankSongType::SONG);
    // On the scene's dialog stack, so the back key closes the ranking before
    // it reaches the scene (which would ask for a rating or quit).
    for (Node* parent = getParent(); parent; parent = parent->getParent()) {
        if (auto* base = dynamic_cast<Base*>(parent)) {
            base->initDialogLayer(ranking);
            return;
        }
    }
    if (Scene* scene = Director::getInstance().getRunningScene()) {
        scene->addChild(ranking);
    }
}

void MusicTableViewLayer::rankButtonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) {
        return;
    }
    RefPtr<Widget> keep(button);
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        dim(button);
        click();
        break;
    case Widget::TouchEventType::MOVED:
        break;
    case Widget::TouchEventType::CANCELED:
        undim(button);
        break;
    case Widget::TouchEventType::ENDED:
        // Must come before openRanking, which is given no song; the choice travels through
        // Manager.
        Manager::setCurRankSongIndex(button->getTag());
        openRanking();
        undim(button);
        break;
    }
}
