#pragma once

#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"
#include "records/GameTypes.h"
#include "ui/BaseDialogLayer.h"

namespace engine {
class Node;
class Sprite;
} // namespace engine

// The language picker: one row per interface language, a mark on the
// chosen one. Closing applies the choice and rebuilds the settings scene
// in the new language. No animation.
class LanguageSettingLayer : public BaseDialogLayer {
public:
    static LanguageSettingLayer* create();
    ~LanguageSettingLayer() override;
    void backClick() override;
    bool init() override;

    void listViewTouchListener(engine::Ref* sender, engine::ListView::EventType type);
    void buttonTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);

    MyLanguageType getChosenLanguage() const { return chosenLanguage_; }
    // The marked row, -1 while no row is marked.
    float getSelectedRow() const { return selectedRow_; }

private:
    void markRow(engine::Widget* row);

    engine::Node* root_ = nullptr;
    engine::Widget* backButton_ = nullptr;
    MyLanguageType chosenLanguage_ = MyLanguageType::NONE;
    engine::Sprite* selectionMark_ = nullptr;
    float selectedRow_ = -1.0f;
    engine::ListView* listView_ = nullptr;
    bool closing_ = false;
};
