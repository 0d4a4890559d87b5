/*
 * Shows the song table under three tabs, each of which selects a sort type for it. A tab touch
 * goes through buttonTouchListener to setSongsSortType, which updates the table first and the tab
 * faces after. Requests from the table's rows pass through this layer to callbacks its owner sets.
 * The table is required, while a tab missing from the layout is skipped when tabs are wired, drawn
 * or faded.
 */
#include "scenes/SongsLayer.h"

#include "engine/actions/Actions.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "scenes/MusicTableViewLayer.h"
#include "state/Manager.h"
#include "ui/LanguageText.h"

using namespace engine;

namespace {

constexpr float kTabLabelWidth = 170.0f;

// Null in gives null out, here and in tabLabel, so callers can pass a tab that the layout lacks.
Node* tabFace(Widget* tab)
{
    return tab ? tab->getChildByName("bg") : nullptr;
}

Text* tabLabel(Widget* tab)
{
    Node* face = tabFace(tab);
    return face ? face->getChildByName<Text>("Text_name") : nullptr;
}

// The face and its slide; the label takes the colour that reads on that
// face (white on the selected blue, dark on the resting grey).
void showTabSelected(Widget* tab, bool selected)
{
    // A tab whose face is missing or isn't a Sprite is left as it is, label colour included.
    auto* face = dynamic_cast<Sprite*>(tabFace(tab));
    if (!face) {
        return;
    }
    face->setSpriteFrame(selected ? "song_ui_button_1.png" : "song_ui_button_2.png");
    // The target is absolute, so selecting the same tab twice still ends at height 10, and a
    // resting tab ends at 0.
    face->runAction(MoveTo::create(0.1f, Vec2(85.0f, selected ? 10.0f : 0.0f)));
    if (Text* label = tabLabel(tab)) {
        label->setTextColor(selected ? Color4B(255, 255, 255, 255) : Color4B(93, 92, 101, 255));
    }
}

} // namespace

SongsLayer* SongsLayer::create()
{
    return createRef<SongsLayer>();
}

void SongsLayer::onEnter()
{
    Layer::onEnter();
}

bool SongsLayer::init()
{
    if (!Layer::init()) {
        return false;
    }
    root_ = LayoutReader::createNode("songsLayer.csb");
    addChild(root_);
    songsTab_ = root_->getChildByName<Widget>("Button_music");
    chartTab_ = root_->getChildByName<Widget>("Button_chart");
    favoriteTab_ = root_->getChildByName<Widget>("Button_favorite");
    for (Widget* tab : {songsTab_, chartTab_, favoriteTab_}) {
        if (tab) {
            tab->setTouchEnabled(true);
            tab->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouchListener(sender, type); });
        }
    }
    // Created before the first setSongsSortType call, which uses table_ without a test. Without a
    // table, init fails.
    table_ = MusicTableViewLayer::create();
    if (!table_) {
        return false;
    }
    // The table goes under its placeholder node, or straight under the root if the layout has
    // none.
    Node* holder = root_->getChildByName("Node_tableview");
    (holder ? holder : root_)->addChild(table_, 1);
    setSongsSortType(QzSongSortType::ALL);
    SetLanguageText(tabLabel(songsTab_), "SONGS", kTabLabelWidth);
    SetLanguageText(tabLabel(chartTab_), "CHART", kTabLabelWidth);
    SetLanguageText(tabLabel(favoriteTab_), "FAVORITE", kTabLabelWidth);

    // The owner sets its callbacks after creation; read them at call time.
    table_->auditionCallback = [this](int song) {
        // The second argument lets the receiver have the list refreshed when it chooses. It
        // captures this layer, so it must not be run after the layer is gone.
        if (auditionCallback) {
            auditionCallback(song, [this] { refreshView(); });
        }
    };
    table_->notEnoughLifeCallback = [this] {
        if (notEnoughLifeCallback) {
            notEnoughLifeCallback();
        }
    };
    table_->notEnoughCoinsCallback = [this] {
        if (notEnoughCoinsCallback) {
            notEnoughCoinsCallback();
        }
    };
    table_->playCallback = [this](int song) {
        if (playCallback) {
            playCallback(song);
        }
    };
    return true;
}

void SongsLayer::setSongsSortType(QzSongSortType type)
{
    table_->setSortType(type);
    Widget* selected = nullptr;
    switch (type) {
    case QzSongSortType::ALL:
        selected = songsTab_;
        break;
    case QzSongSortType::COIN:
        selected = chartTab_;
        break;
    case QzSongSortType::FAVORITE:
        selected = favoriteTab_;
        break;
    // No tab stands for this type: the table changes, but the tab faces keep their last state.
    case QzSongSortType::UNLOCKED:
        return;
    }
    // Redraws all three rather than just the new one, which also puts the previously selected tab
    // back to rest.
    for (Widget* tab : {songsTab_, chartTab_, favoriteTab_}) {
        showTabSelected(tab, tab == selected);
    }
}

void SongsLayer::refreshView()
{
    table_->refreshView(false);
}

// Fades table and tabs together. Showing first sets a tab to opacity 0, so the fade-in runs its
// full range even if the tab was visible; hiding starts from the current opacity.
void SongsLayer::showAction(bool show)
{
    table_->showAction(show);
    for (Widget* tab : {songsTab_, chartTab_, favoriteTab_}) {
        if (!tab) {
            continue;
        }
        if (show) {
            tab->setOpacity(0);
            tab->runAction(FadeIn::create(0.5f));
        } else {
            tab->runAction(FadeOut::create(0.5f));
        }
    }
}

// Only a touch that ends on a tab changes the list; a cancelled one just restores the look.
void SongsLayer::buttonTouchListener(Ref* sender, Widget::TouchEventType type)
{
    auto* tab = dynamic_cast<Widget*>(sender);
    if (!tab) {
        return;
    }
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        Manager::playButtonClickSoundEffect();
        // Dims the tab while it is held. Both ENDED and CANCELED fade it back in, otherwise it
        // would stay at 150.
        tab->runAction(FadeTo::create(0.05f, 150));
        break;
    case Widget::TouchEventType::MOVED:
        break;
    case Widget::TouchEventType::ENDED:
        if (tab == songsTab_) {
            setSongsSortType(QzSongSortType::ALL);
        } else if (tab == chartTab_) {
            setSongsSortType(QzSongSortType::COIN);
        } else if (tab == favoriteTab_) {
            setSongsSortType(QzSongSortType::FAVORITE);
        }
        tab->runAction(FadeIn::create(0.3f));
        break;
    case Widget::TouchEventType::CANCELED:
        tab->runAction(FadeIn::create(0.3f));
        break;
    }
}
