#pragma once

#include "engine/base/RefPtr.h"
#include "engine/core/Layer.h"
#include "engine/input/Event.h"
#include "engine/ui/Widget.h"
#include "records/AppDetail.h"

#include <map>
#include <vector>

namespace engine {
class Button;
class Node;
class Scene;
class Sprite;
} // namespace engine

// The maker's other apps in a grid of three per row, each with a NEW
// badge until it has been tapped once. Back returns to the settings.
class MoreGame : public engine::Layer {
public:
    static engine::Scene* createScene();
    static MoreGame* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void showApps();
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    static bool getIsNew(int appId);
    void setIsNotNew(int appId);

    static std::string isNewKey(int appId);
    const std::vector<AppDetail>& getAppDetailsShown() const { return appDetails; }

private:
    void onAppsListLoaded();
    void onAppsListFailed();
    void onMoreGameKeyReleased(engine::KeyCode code, engine::Event* event);

    engine::Button* backButton = nullptr;
    engine::Node* rootNode = nullptr;
    // Held, so a badge removed by a tap or a rebuild is never touched freed.
    std::map<int, engine::RefPtr<engine::Sprite>> newIconMap;
    std::vector<AppDetail> appDetails;
};
