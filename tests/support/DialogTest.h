#pragma once

#include "dialogs/MessageDialogLayer.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Text.h"
#include "support/ShippedGameTest.h"
#include "ui/Base.h"

#include <string>
#include <vector>

namespace gametest {

inline void collectTexts(engine::Node* node, std::vector<std::string>& texts)
{
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        texts.push_back(label->getString());
    } else if (auto* text = dynamic_cast<engine::Text*>(node)) {
        texts.push_back(text->getString());
    }
    for (engine::Node* child : node->getChildren()) {
        collectTexts(child, texts);
    }
}

// The texts of the toasts on `scene` now.
inline std::vector<std::string> toastsOn(engine::Scene* scene)
{
    std::vector<std::string> texts;
    for (engine::Node* child : scene->getChildren()) {
        if (dynamic_cast<MessageDialogLayer*>(child)) {
            collectTexts(child, texts);
        }
    }
    return texts;
}

// Dialogs on a plain scene layer over the shipped content: the tables,
// texts and sprite sheets loaded, the dialog opened through the stack.
class DialogTest : public ShippedGameTest {
protected:
    void SetUp() override
    {
        ShippedGameTest::SetUp();
        loadGameData();
        loadSpriteSheets();
        engine::Scene* scene = engine::Scene::create();
        base = Base::create();
        scene->addChild(base);
        driver.runScene(scene);
    }

    template <typename Dialog> Dialog* open(Dialog* dialog)
    {
        if (dialog) {
            base->initDialogLayer(dialog);
            driver.step();
        }
        return dialog;
    }
    // Taps the node at `path` below `from`; false when there is none.
    bool tapIn(engine::Node* from, const std::string& path)
    {
        engine::Node* node = from ? from->getChildByPath(path) : nullptr;
        if (!node) {
            return false;
        }
        driver.tap(engine::HeadlessDriver::worldCentre(*node));
        return true;
    }
    // The texts of the toasts on screen now.
    std::vector<std::string> toasts() const { return toastsOn(driver.runningScene()); }
    // The panel's animation done, so buttons sit where they rest.
    void settle(float seconds = 0.5f) { driver.stepSeconds(seconds); }

    Base* base = nullptr;
};

} // namespace gametest
