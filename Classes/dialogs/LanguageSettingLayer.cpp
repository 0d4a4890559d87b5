/*
 * Fills a list with one row per interface language and keeps the player's pick in chosenLanguage_
 * until the dialog closes. Tapping a row only moves the mark and stores the choice; backClick is
 * the place where the language is really switched and the settings scene reopened. selectedRow_,
 * chosenLanguage_ and selectionMark_ describe the same pick and have to change together.
 */
#include "dialogs/LanguageSettingLayer.h"

#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

#include <cstddef>

using namespace engine;

namespace {

// Each display name is written in its own script, so its row needs a font
// that has it, whatever the current language's font is.
std::string fontOfLanguage(MyLanguageType language)
{
    // Values without a case of their own, NONE included, get the plain Noto Sans font.
    switch (language) {
    case MyLanguageType::SIMPLIFIED_CHINESE:
        return "NotoSansSC-Regular.otf";
    case MyLanguageType::TRADITIONAL_CHINESE:
        return "NotoSansTC-Regular.otf";
    case MyLanguageType::KOREAN:
        return "NotoSansKR-Regular.otf";
    case MyLanguageType::JAPANESE:
        return "NotoSansJP-Regular.otf";
    case MyLanguageType::ARABIC:
        return "NotoSansArabic-Regular.ttf";
    default:
        return "NotoSans-Regular.ttf";
    }
}

} // namespace

LanguageSettingLayer* LanguageSettingLayer::create()
{
    return createRef<LanguageSettingLayer>();
}

LanguageSettingLayer::~LanguageSettingLayer() = default;

bool LanguageSettingLayer::init()
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    selectedRow_ = -1.0f; // no row marked yet
    // Starting from the current language means that closing without a pick changes nothing in
    // backClick.
    chosenLanguage_ = Manager::getCurrentLanguage();
    root_ = loadLayout("languageSettingsLayer.csb");
    backButton_ = root_->getChildByName<Widget>("backButton");
    if (backButton_) {
        backButton_->setTouchEnabled(true);
        backButton_->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { buttonTouchListener(sender, type); });
    }
    SetLanguageText(root_->getChildByName<Text>("Text_title"), "", -1.0f);

    listView_ = root_->getChildByName<ListView>("listView");
    if (!listView_) {
        return true;
    }
    listView_->addEventListener(
        [this](Ref* sender, ListView::EventType type) { listViewTouchListener(sender, type); });
    listView_->setScrollBarEnabled(false);
    const LanguageStruct language = Manager::getLanguageStruct();
    Widget* templateRow = listView_->getItem(0);
    if (!templateRow) {
        return true;
    }
    // The layout's first item is the template: it becomes the model, copies are appended behind
    // it, and it is removed after the loop. Until then copy i sits at list index i + 1; the
    // removal shifts it to i, which is the index selectedRow_ and the tap handler use.
    listView_->setItemModel(templateRow);
    for (size_t i = 0; i < language.languageNames.size(); ++i) {
        listView_->pushBackDefaultItem();
        Widget* row = listView_->getItems().back();
        // Names and languages are two separate lists. A name without a matching language is still
        // shown, in the default font, but the range check in listViewTouchListener ignores taps on
        // it.
        const MyLanguageType rowLanguage =
            i < language.languages.size() ? language.languages[i] : MyLanguageType::NONE;
        if (auto* text = row->getChildByName<Text>("text")) {
            text->setFontName(fontOfLanguage(rowLanguage));
            text->setString(language.languageNames[i]);
        }
        // The test on selectionMark_ stops at the first match, so a language listed twice is
        // marked once.
        if (rowLanguage == chosenLanguage_ && !selectionMark_) {
            markRow(row);
            selectedRow_ = static_cast<float>(i);
        }
    }
    listView_->removeItem(0);
    return true;
}

// Moves the mark by removing the old sprite and adding a new one to the given row. selectionMark_
// is a plain pointer to a child of some row, so it is cleared as soon as that child is removed.
void LanguageSettingLayer::markRow(Widget* row)
{
    if (selectionMark_) {
        selectionMark_->removeFromParent();
        selectionMark_ = nullptr;
    }
    Sprite* mark = Sprite::createWithSpriteFrameName("language_ui_icon_select.png");
    if (!mark) {
        mark = Sprite::create();
    }
    mark->setPosition(Vec2(636.0f, row->getContentSize().height / 2.0f));
    row->addChild(mark);
    selectionMark_ = mark;
}

void LanguageSettingLayer::listViewTouchListener(Ref*, ListView::EventType type)
{
    if (closing_ || type != ListView::EventType::ON_SELECTED_ITEM_END || !listView_) {
        return;
    }
    const ssize_t index = listView_->getCurSelectedIndex();
    // A negative index means nothing is selected. A tap on the marked row ends here too, without
    // sound or change.
    if (index < 0 || static_cast<float>(index) == selectedRow_) {
        return;
    }
    const LanguageStruct language = Manager::getLanguageStruct();
    if (static_cast<size_t>(index) >= language.languages.size()) {
        return;
    }
    Manager::playButtonClickSoundEffect();
    selectedRow_ = static_cast<float>(index);
    chosenLanguage_ = language.languages[static_cast<size_t>(index)];
    if (Widget* row = listView_->getItem(index)) {
        markRow(row);
    }
}

void LanguageSettingLayer::buttonTouchListener(Ref* sender, Widget::TouchEventType type)
{
    if (closing_ || sender != backButton_) {
        return;
    }
    // The press fades first, then clicks.
    if (type == Widget::TouchEventType::BEGAN) {
        // The press itself carries no click action, only the visual feedback; the action is passed
        // with the later touch events below.
        HandleButtonPress(backButton_, type, nullptr, false);
        Manager::playButtonClickSoundEffect();
        return;
    }
    HandleButtonPress(
        backButton_, type, [this] { backClick(); }, false);
}

void LanguageSettingLayer::backClick()
{
    if (closing_) {
        return;
    }
    closing_ = true;
    engine::RefPtr<LanguageSettingLayer> keep(this); // the stack may hold the last reference
    notifyClosed();
    // The final choice is compared, not whether a row was tapped: picking another language and
    // then the first one again closes without a scene change.
    if (chosenLanguage_ != Manager::getCurrentLanguage()) {
        // The language is switched before goScene, so the settings scene it opens can read its
        // texts in the new one.
        Manager::setCurrentLanguage(chosenLanguage_);
        Manager::goScene(QzSceneManage::SETTINGS);
    }
    removeFromParent();
}
