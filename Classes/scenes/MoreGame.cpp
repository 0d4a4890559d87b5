/*
 * Shows the apps known to AppsManager in a three-column grid, opens one when its icon is tapped
 * and badges those not yet opened. init() uses the list already at hand, or shows a spinner and
 * starts a download whose callbacks lead to showApps(). Each grid button's tag is its index in
 * appDetails, which buttonTouch() uses to find the app again, so the vector and the grid must
 * change together. Whether an app is new is kept in UserDefault, while newIconMap leads to the
 * badge on screen.
 */
#include "scenes/MoreGame.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/layout/LayoutReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/AppsManager.h"
#include "platform/JniManager.h"
#include "state/Manager.h"
#include "ui/LanguageText.h"

#include <cstdio>

using namespace engine;

namespace {
constexpr float kColumnWidth = 229.0f;
// Half of kColumnWidth, so each x falls mid-column: 114.5, 343.5 and 572.5. Three columns span
// 687, the width of the line drawn in showApps().
constexpr float kFirstColumnX = 114.5f;
constexpr float kIconSize = 133.0f;
} // namespace

Scene* MoreGame::createScene()
{
    Scene* scene = Scene::create();
    if (MoreGame* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

MoreGame* MoreGame::create()
{
    return createRef<MoreGame>();
}

// The key names a stored setting, so changing its format would make opened apps count as new
// again. The fixed text takes 27 characters and an int at most 11, which fits the buffer.
std::string MoreGame::isNewKey(int appId)
{
    char key[64];
    std::snprintf(key, sizeof key, "__app__is__new__id__%d__key__", appId);
    return key;
}

bool MoreGame::getIsNew(int appId)
{
    // An app with no stored value counts as new, so only opened apps need an entry.
    return UserDefault::getInstance().getBool(isNewKey(appId), true);
}

void MoreGame::setIsNotNew(int appId)
{
    // Stored so that later showApps() calls leave the badge out; the lines after it deal with a
    // badge already on screen.
    UserDefault::getInstance().setBool(isNewKey(appId), false);
    auto it = newIconMap.find(appId);
    if (it != newIconMap.end() && it->second) {
        it->second->removeFromParent();
    }
}

bool MoreGame::init()
{
    if (!Layer::init()) {
        return false;
    }
    rootNode = LayoutReader::createNode("moreGameScene.csb");
    addChild(rootNode);
    backButton = rootNode->getChildByPath<Button>("bg/topBar/backButton");
    if (backButton) {
        backButton->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
    } else {
        log("MoreGame: moreGameScene.csb has no bg/topBar/backButton");
    }
    appDetails = AppsManager::getInstance()->getAppDetails();
    if (!appDetails.empty()) {
        showApps();
    } else {
        Manager::showLoading(this);
    }
    AppsManager* apps = AppsManager::getInstance();
    // Both callbacks are in place before startDownload() runs, so its result cannot come too
    // early. They capture this, and onExit() uses the same pointer to take them out again.
    apps->setListener([this] { onAppsListLoaded(); }, this);
    apps->failureListener.set(this, [this] { onAppsListFailed(); });
    // Nothing else fetches the list before a game has been played in this
    // run; once a list has arrived this does nothing.
    if (appDetails.empty()) {
        apps->startDownload();
    }
    if (auto* title = rootNode->getChildByPath<Text>("bg/topBar/text")) {
        SetLanguageText(title, "", -1);
    }
    return true;
}

void MoreGame::onEnter()
{
    Layer::onEnter();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code, Event* event) { onMoreGameKeyReleased(code, event); };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
}

void MoreGame::onExit()
{
    Layer::onExit();
    Manager::hideLoading();
    AppsManager::getInstance()->removeListener(this);
    AppsManager::getInstance()->failureListener.clear(this);
}

void MoreGame::onAppsListLoaded()
{
    appDetails = AppsManager::getInstance()->getAppDetails();
    showApps();
}

// With a list already held, a failure changes nothing. Otherwise showApps() runs with no apps,
// which hides the spinner and clears the first row.
void MoreGame::onAppsListFailed()
{
    // No spinner for good: the empty grid, which a later try may still fill.
    if (appDetails.empty()) {
        showApps();
    }
}

void MoreGame::onMoreGameKeyReleased(KeyCode code, Event*)
{
    if (code == KeyCode::Back) {
        Manager::goScene(QzSceneManage::SETTINGS);
    }
}

// Can run repeatedly: it drops the added rows, then empties and reuses the layout's first row,
// which also gives the size for new ones. Seven apps make rows of 3, 3 and 1.
void MoreGame::showApps()
{
    Manager::hideLoading();
    auto* list = rootNode->getChildByPath<ListView>("bg/appListView");
    Widget* first = list ? list->getItem(0) : nullptr;
    if (!first) {
        log("MoreGame: moreGameScene.csb has no bg/appListView with its first row");
        return;
    }
    const Size rowSize = first->getContentSize();
    while (list->getItems().size() > 1) {
        list->removeLastItem();
    }
    // Gathered first and removed afterwards, because removing a child inside the loop could change
    // the container being walked. The child named "line" stays as the first row's separator.
    std::vector<Node*> stale;
    for (Node* child : first->getChildren()) {
        if (child->getName() != "line") {
            stale.push_back(child);
        }
    }
    for (Node* child : stale) {
        first->removeChild(child);
    }

    const std::string writable = FileUtils::getInstance().getWritablePath();
    Widget* row = first;
    for (size_t i = 0; i < appDetails.size(); ++i) {
        const AppDetail& app = appDetails[i];
        // Index 4 is in column 1, so x is 1 * 229 + 114.5 = 343.5.
        const float x = static_cast<float>(i % 3) * kColumnWidth + kFirstColumnX;
        // Indexes 3, 6, 9 and so on open a new row; index 0 uses the row already in the list.
        if (i % 3 == 0 && i != 0) {
            Layout* next = Layout::create();
            next->setContentSize(rowSize);
            list->pushBackCustomItem(next);
            Layout* line = Layout::create();
            line->setContentSize(Size(687, 2));
            line->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
            line->setBackGroundColor(Color3B(154, 154, 154));
            line->setPosition(0, 0);
            next->addChild(line);
            row = next;
        }
        const std::string icon = writable + AppsManager::iconFileName(app.appId);
        // With no icon file on disk the button has no image, but it still gets the tag, listener
        // and fixed size below.
        Button* button =
            FileUtils::getInstance().isFileExist(icon) ? Button::create(icon, icon) : Button::create();
        button->setPosition(x, 147);
        button->setTag(static_cast<int>(i));
        button->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        button->setScale9Enabled(false);
        // With adaptation off, the size set next holds whatever the image's own dimensions are.
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(kIconSize, kIconSize));
        row->addChild(button);

        Text* title = Text::create(app.title, "", 27);
        title->setTextColor(Color4B(108, 108, 108, 255));
        title->setPosition(x, 43);
        SetLanguageTextNoChangeStr(title, "", -1);
        row->addChild(title);

        if (getIsNew(app.appId)) {
            Sprite* badge = Sprite::createWithSpriteFrameName("more_game_icon_new.png");
            badge->setScale(1.5f);
            badge->setPosition(x + 67, 200);
            row->addChild(badge);
            newIconMap[app.appId] = badge;
        }
    }
}

void MoreGame::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    // Tested before the cast, since the back button is a Button too and its tag would otherwise be
    // read as an app index.
    if (sender == backButton) {
        Manager::playButtonClickSoundEffect();
        Manager::goScene(QzSceneManage::SETTINGS);
        return;
    }
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) {
        return;
    }
    const int index = button->getTag();
    if (index < 0 || static_cast<size_t>(index) >= appDetails.size()) {
        return;
    }
    // A copy, so the id used after openApp() does not depend on appDetails staying unchanged
    // during that call.
    const AppDetail app = appDetails[static_cast<size_t>(index)];
    JniManager().openApp(app.packageName);
    setIsNotNew(app.appId);
}
