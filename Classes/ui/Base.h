#pragma once

#include "engine/base/RefPtr.h"
#include "engine/core/Layer.h"
#include "engine/input/Event.h"

#include <vector>

class BaseDialogLayer;

namespace engine {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Scene;
class Touch;
} // namespace engine

// The scene layer with a dialog stack and the back key: the back key
// closes the dialog opened last, or runs the scene's own back action.
class Base : public engine::Layer {
public:
    static Base* create();
    static engine::Scene* createScene();
    bool init() override;
    ~Base() override;

    void onEnter() override;
    void onExit() override;

    virtual void backClick() {}
    virtual void initDialogLayer(BaseDialogLayer* dialog);

    // Touch sparkles at every touch that begins (switched on once).
    void addTouchEff(bool on);
    void addTouchEff(const engine::Vec2& point);
    bool touchBegan(engine::Touch* touch, engine::Event* event);
    void touchMoved(engine::Touch* touch, engine::Event* event);
    void touchEnded(engine::Touch* touch, engine::Event* event);

    const std::vector<engine::RefPtr<BaseDialogLayer>>& getDialogStack() const { return dialogStack_; }

protected:
    void removeDialog(BaseDialogLayer* dialog);
    void onBackKey(engine::KeyCode code, engine::Event* event);

private:
    std::vector<engine::RefPtr<BaseDialogLayer>> dialogStack_;
    bool isAddTouchEff_ = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchEffListener_;
};
