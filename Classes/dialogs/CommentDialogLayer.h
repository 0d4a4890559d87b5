#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Widget.h"
#include "ui/BaseDialogLayer.h"

namespace engine {
class EventListenerTouchOneByOne;
class Node;
} // namespace engine

// The rating prompt: one to five stars chosen by touch; four or five open
// the host's rating page, fewer only thank. The bounce animation.
class CommentDialogLayer : public BaseDialogLayer {
public:
    static CommentDialogLayer* create();
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void backClick() override;

    void setStar(int n);
    int getStar() const { return starCount_; }
    // The stars for a touch at this share (0..1) of the frame's width.
    static int starsAt(float fraction);

private:
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void chooseAt(const engine::Vec2& worldPoint);

    engine::Node* root_ = nullptr;
    engine::Widget* okButton_ = nullptr;
    engine::Widget* closeButton_ = nullptr;
    engine::Widget* exitButton_ = nullptr;
    engine::Node* starsFrame_ = nullptr;
    int starCount_ = 0;
    bool closing_ = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> starsListener_;
};
