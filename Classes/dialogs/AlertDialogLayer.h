#pragma once

#include "ui/BaseDialogLayer.h"

#include <functional>
#include <string>

namespace engine {
class Node;
class Text;
class Widget;
} // namespace engine

// A modal message with one ok button; the pop animation.
class AlertDialogLayer : public BaseDialogLayer {
public:
    static AlertDialogLayer* create(std::string text);
    bool init(std::string text);
    void backClick() override;

    // Runs when the alert is dismissed, by its button or the back key.
    std::function<void()> okCallback;

private:
    engine::Node* root_ = nullptr;
    engine::Widget* okButton_ = nullptr;
    bool closing_ = false;
};
