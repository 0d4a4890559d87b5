/*
 * Builds the settings scene from its layout file, connects the list rows and buttons, and picks
 * one app to promote in row 1. The rows are known only by position, so init and listViewItemTouch
 * must agree on the order. Apps come from AppsManager: init uses those already there, and a
 * listener brings in a list that loads later. The promoted app's index lives outside the layer, so
 * a newly built settings layer shows the same app until the index is reset or falls outside the
 * list.
 */
#include "scenes/Settings.h"

#include "dialogs/LanguageSettingLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/AppsManager.h"
#include "platform/JniManager.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

#include <algorithm>
#include <string>

using namespace engine;

namespace {
// Negative means no choice has been made; showPushApp then runs its search and stores the result
// here.
int pushAppIndex = -1;

// Tolerates a null parent and a path with no Text behind it, so a layout without one of these
// labels still loads.
void translate(Node* parent, const std::string& path)
{
    if (auto* label = parent ? parent->getChildByPath<Text>(path) : nullptr) {
        SetLanguageText(label, "", -1);
    }
}
} // namespace

int Settings::getPushAppIndex()
{
    return pushAppIndex;
}
void Settings::resetPushAppIndex()
{
    pushAppIndex = -1;
}

// If the layer can't be built, the caller still gets a scene, only without a child.
Scene* Settings::createScene()
{
    Scene* scene = Scene::create();
    if (Settings* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

Settings* Settings::create()
{
    return createRef<Settings>();
}

bool Settings::init()
{
    if (!BaseFunction::init()) {
        return false;
    }
    // Registered before changeSoundButton, further down, sets the sound icon by frame name.
    SpriteFrameCache::getInstance().addSpriteFramesWithFile("setting.plist");
    rootNode = LayoutReader::createNode("settingsScene.csb");
    addChild(rootNode);
    effectNode = rootNode->getChildByName("bg");

    listView = rootNode->getChildByName<ListView>("listView");
    // Guards the lookups of rows 0 to 5 below, which use the items directly. A longer list passes,
    // and its extra rows do nothing when tapped.
    if (!listView || listView->getItems().size() < 6) {
        log("Settings: settingsScene.csb lacks its listView of six rows");
        return false;
    }
    listView->setScrollBarEnabled(false);
    listView->addEventListener(
        [this](Ref* sender, ListView::EventType type) { listViewItemTouch(sender, type); });

    Widget* soundItem = listView->getItem(0);
    Widget* appPushItem = listView->getItem(1);
    moreGameItem = listView->getItem(2);
    languageItem = listView->getItem(3);
    rateItem = listView->getItem(4);
    Widget* versionItem = listView->getItem(5);
    offButton = soundItem->getChildByName<Button>("offButton");
    noButton = soundItem->getChildByName<Button>("noButton");
    soundIcon = soundItem->getChildByPath<Sprite>("icon/icon");
    playButton = appPushItem->getChildByName<Button>("playButton");
    if (auto* version = versionItem->getChildByName<Text>("versionText")) {
        version->setString(JniManager().getVersion());
    }

    backButton = rootNode->getChildByName<Button>("backButton");
    for (Button* button : {backButton, offButton, noButton, playButton}) {
        if (button) {
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }

    translate(soundItem, "text");
    translate(moreGameItem, "text");
    translate(rateItem, "text");
    translate(versionItem, "nameText");
    translate(playButton, "text");
    translate(rootNode, "Text_title");

    if (auto* language = languageItem->getChildByName<Text>("text")) {
        SetLanguageTextNoChangeStr(language, "", -1);
        // Kept in a local so that begin, end and the found position all refer to the same list.
        const LanguageStruct languages = Manager::getLanguageStruct();
        const auto found =
            std::find(languages.languages.begin(), languages.languages.end(), Manager::getCurrentLanguage());
        // The code list and the name list run in parallel: a current language at position 2 shows
        // languageNames[2]. A language that isn't listed falls back to position 0, and the bounds
        // test below covers a shorter name list.
        size_t position =
            found == languages.languages.end() ? 0 : static_cast<size_t>(found - languages.languages.begin());
        const std::string name =
            position < languages.languageNames.size() ? languages.languageNames[position] : std::string();
        language->setString(Manager::getLanguageText("Language", {}) + "(" + name + ")");
    }

    const std::vector<AppDetail> apps = AppsManager::getInstance()->getAppDetails();
    if (auto* count = moreGameItem->getChildByName<Text>("numText")) {
        count->setString(apps.empty() ? "" : std::to_string(apps.size()));
    }
    // With no app chosen yet this hides the Open button, since showPushApp runs here only when
    // apps are already present.
    showPushAppButton();
    if (!apps.empty()) {
        showPushApp();
    }
    // The callback captures this layer, and the second argument is the key by which onExit removes
    // it again.
    AppsManager::getInstance()->setListener([this] { onPushAppsLoaded(); }, this);

    changeSoundButton();
    addBgEffect();

    listView->setOpacityModifyRGB(true);
    rootNode->setOpacityModifyRGB(true);
    // The fade starts from 200 rather than 0, so the scene is already mostly visible when it
    // appears.
    rootNode->setOpacity(200);
    rootNode->runAction(FadeIn::create(0.35f));
    return true;
}

// Removing the listener here keeps a late app list from calling into a layer that has left the
// stage.
void Settings::onExit()
{
    BaseFunction::onExit();
    AppsManager::getInstance()->removeListener(this);
    // Frames of the sheet keep the picture alive; the cache only lets go of it.
    TextureCache::getInstance().removeTextureForKey("setting.png");
}

void Settings::backClick()
{
    Manager::goScene(QzSceneManage::MAIN_SCENE);
}

// One handler serves all four buttons and tells them apart by comparing the sender pointer with
// the stored members.
void Settings::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Node*>(sender);
    HandleButtonPress(button, type, [this, sender] {
        // noButton is the one visible while sound is on, so pressing it turns sound off.
        // changeSoundButton then swaps the pair.
        if (sender == noButton) {
            Manager::setOpenSoundEffect(false);
            changeSoundButton();
        } else if (sender == offButton) {
            Manager::setOpenSoundEffect(true);
            changeSoundButton();
        } else if (sender == playButton) {
            if (!pushAppDetail.packageName.empty()) {
                JniManager().openApp(pushAppDetail.packageName);
            }
        } else if (sender == backButton) {
            backClick();
        }
    });
}

// Acts only when the touch on a row ends, so one tap gives one click sound and one action.
void Settings::listViewItemTouch(Ref*, ListView::EventType type)
{
    if (type != ListView::EventType::ON_SELECTED_ITEM_END) {
        return;
    }
    Manager::playButtonClickSoundEffect();
    // Rows 0 and 1 work through their own buttons and row 5 only shows the version, so these reach
    // the default case.
    switch (listView->getCurSelectedIndex()) {
    case 2:
        Manager::goScene(QzSceneManage::MORE_GAME);
        break;
    case 3:
        if (BaseDialogLayer* picker = LanguageSettingLayer::create()) {
            initDialogLayer(picker);
        }
        break;
    case 4:
        JniManager().showComment();
        break;
    default:
        break;
    }
}

// Reads the setting back from Manager instead of taking a parameter, so init and both buttons
// share one path. Exactly one of the two buttons is visible and enabled at a time.
void Settings::changeSoundButton()
{
    const bool on = Manager::getIsOpenSoundEffect();
    if (noButton) {
        noButton->setVisible(on);
        noButton->setEnabled(on);
    }
    if (offButton) {
        offButton->setVisible(!on);
        offButton->setEnabled(!on);
    }
    if (soundIcon) {
        soundIcon->setSpriteFrame(on ? "setting_ui_icon_sound2.png" : "setting_ui_icon_sound3.png");
    }
}

// Runs through the AppsManager listener. If an app was chosen earlier and its index still fits the
// new list, showPushApp keeps that index and only reads the details again.
void Settings::onPushAppsLoaded()
{
    const std::vector<AppDetail> apps = AppsManager::getInstance()->getAppDetails();
    if (auto* count = moreGameItem->getChildByName<Text>("numText")) {
        count->setString(std::to_string(apps.size()));
    }
    showPushApp();
}

// Reuses the index chosen earlier or searches for an app that isn't installed, then fills row 1.
// An empty list leaves the row and pushAppDetail as they were.
void Settings::showPushApp()
{
    const std::vector<AppDetail> apps = AppsManager::getInstance()->getAppDetails();
    if (apps.empty()) {
        return;
    }
    // The list may have shrunk since the app was chosen: choose again then.
    if (pushAppIndex >= static_cast<int>(apps.size())) {
        pushAppIndex = -1;
    }
    if (pushAppIndex >= 0) {
        pushAppDetail = apps[static_cast<size_t>(pushAppIndex)];
    } else {
        JniManager host;
        // Rotates through the list, starting at the index Manager holds and moving that on at
        // every try. With three apps and a stored 2, app 2 is taken and 3 is stored; the next read
        // finds 3 out of range and wraps to 0. The loop tries each app at most once, so if all are
        // installed, the last one tried stays chosen.
        for (size_t tries = 0; tries < apps.size(); ++tries) {
            int stored = Manager::getCurrentShowAppIndex();
            if (stored < 0 || stored >= static_cast<int>(apps.size())) {
                stored = 0;
                Manager::setCurrentShowAppIndex(0);
            }
            pushAppDetail = apps[static_cast<size_t>(stored)];
            pushAppIndex = stored;
            Manager::setCurrentShowAppIndex(stored + 1);
            if (!host.isExistApp(pushAppDetail.packageName)) {
                break;
            }
        }
    }
    Widget* item = listView->getItem(1);
    if (!item) {
        return;
    }
    const std::string iconFile =
        FileUtils::getInstance().getWritablePath() + AppsManager::iconFileName(pushAppDetail.appId);
    // Until the icon file exists in the writable folder, the row keeps the picture it has.
    auto* icon = item->getChildByName<Sprite>("icon");
    if (icon && FileUtils::getInstance().isFileExist(iconFile)) {
        icon->setTexture(iconFile);
        const float width = icon->getContentSize().width;
        // Scales any icon to a width of 80: a 160 wide picture gets 0.5. The test avoids dividing
        // by zero.
        if (width > 0.0f) {
            icon->setScale(80.0f / width);
        }
    }
    if (auto* name = item->getChildByName<Text>("nameText")) {
        name->setString(pushAppDetail.title);
    }
    // Must follow the choice above, because the button's state depends on pushAppDetail.
    showPushAppButton();
}

void Settings::showPushAppButton()
{
    // Until an app is known the row keeps its place (the rows are told
    // apart by position) but offers nothing to open.
    if (playButton) {
        const bool known = !pushAppDetail.packageName.empty();
        playButton->setVisible(known);
        playButton->setEnabled(known);
    }
}
