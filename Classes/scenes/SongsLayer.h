#pragma once

#include "engine/core/Layer.h"
#include "engine/ui/Widget.h"
#include "records/GameTypes.h"

#include <functional>

class MusicTableViewLayer;

namespace engine {
class Text;
}

// The song page of the main scene: three tabs over the song table. It opens
// nothing itself; the table's requests go to the owner's four callbacks.
class SongsLayer : public engine::Layer {
public:
    // The owner's preview; the refresh function reloads the list in place.
    std::function<void(int, std::function<void()>)> auditionCallback;
    std::function<void()> notEnoughLifeCallback;
    std::function<void()> notEnoughCoinsCallback;
    std::function<void(int)> playCallback;

    static SongsLayer* create();
    void onEnter() override;
    bool init() override;

    void showAction(bool show);
    void setSongsSortType(QzSongSortType type);
    void refreshView();
    void buttonTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);

    MusicTableViewLayer* getTable() const { return table_; }

private:
    engine::Node* root_ = nullptr;
    engine::Widget* songsTab_ = nullptr;
    engine::Widget* favoriteTab_ = nullptr;
    engine::Widget* chartTab_ = nullptr;
    MusicTableViewLayer* table_ = nullptr;
};
