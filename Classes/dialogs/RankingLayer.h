/*
 * Declares the dialog that frames one ranking list with a title and a back button. Create it first
 * and then call setRankType, which needs the list made by init.
 */
#pragma once

#include "records/GameTypes.h"
#include "ui/BaseDialogLayer.h"

#include "engine/ui/Widget.h"

class RankDialogTableViewLayer;

namespace engine {
class Text;
} // namespace engine

// The rank dialog: one global ranking of the score server, sliding in
// from the right over the current screen.
class RankingLayer : public BaseDialogLayer {
public:
    // Seconds for sliding in and for sliding out; the removal after closing waits for the same
    // time.
    static constexpr float kSlideTime = 0.5f;

    static RankingLayer* create();
    bool init() override;
    void setRankType(RankAreaType area, RankSongType type);
    void backClick() override;
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

    RankDialogTableViewLayer* getGlobalList() const { return globalList_; }
    engine::Text* getTitle() const { return title_; }

private:
    engine::Node* root_ = nullptr;
    RankDialogTableViewLayer* globalList_ = nullptr;
    engine::Widget* backButton_ = nullptr;
    engine::Widget* socialButton_ = nullptr;
    engine::Text* loginTip_ = nullptr;
    engine::Text* title_ = nullptr;
    engine::Text* personText_ = nullptr;
    engine::Node* personIcon_ = nullptr;
    RankAreaType area_ = RankAreaType::GLOBAL;
    RankSongType songType_ = RankSongType::CROWN_AND_STAR;
    int songIndex_ = 0;
    // Set by the first backClick and not reset, so one dialog closes once.
    bool closing_ = false;
};
