#pragma once

#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"
#include "records/AppDetail.h"
#include "scenes/BaseFunction.h"

namespace engine {
class Button;
class Scene;
class Sprite;
} // namespace engine

// The settings: sound switch, one promoted app, more games, language,
// rating and version, in one list. Back returns to the main scene.
class Settings : public BaseFunction {
public:
    static engine::Scene* createScene();
    static Settings* create();
    bool init() override;
    void onExit() override;
    void backClick() override;

    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void listViewItemTouch(engine::Ref* sender, engine::ListView::EventType type);
    void changeSoundButton();
    void showPushApp();

    const AppDetail& getPushAppDetail() const { return pushAppDetail; }
    // The app row 1 shows for the rest of the process; -1 before the first.
    static int getPushAppIndex();
    static void resetPushAppIndex();

private:
    void onPushAppsLoaded();
    // The Open button of row 1 shows only once an app to open is known.
    void showPushAppButton();

    engine::Node* rootNode = nullptr;
    engine::ListView* listView = nullptr;
    engine::Widget* moreGameItem = nullptr;
    engine::Widget* languageItem = nullptr;
    engine::Widget* rateItem = nullptr;
    engine::Button* offButton = nullptr;
    engine::Button* noButton = nullptr;
    engine::Button* playButton = nullptr;
    engine::Button* backButton = nullptr;
    engine::Sprite* soundIcon = nullptr;
    AppDetail pushAppDetail;
};
