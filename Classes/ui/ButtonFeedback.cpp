/*
 * Turns the touch events of a button into a fade, an optional click sound and the action, which
 * runs on ENDED alone.
 */
#include "ui/ButtonFeedback.h"

#include "engine/actions/Actions.h"
#include "state/Manager.h"

void HandleButtonPress(engine::Node* button, engine::Widget::TouchEventType type,
                       const std::function<void()>& action, bool clickNote)
{
    using Type = engine::Widget::TouchEventType;
    if (!button) {
        return;
    }
    switch (type) {
    case Type::BEGAN:
        if (clickNote) {
            Manager::playButtonClickSoundEffect();
        }
        button->runAction(engine::FadeTo::create(0.05f, 150));
        break;
    case Type::MOVED:
        break;
    case Type::ENDED: {
        engine::RefPtr<engine::Node> keep(button); // the action may close what holds the button
        if (action) {
            action();
        }
        // This runs after the action, so the button may already be out of the scene; the reference
        // above keeps the pointer valid until the case ends.
        button->runAction(engine::FadeIn::create(0.3f));
        break;
    }
    case Type::CANCELED:
        button->runAction(engine::FadeIn::create(0.3f));
        break;
    }
}
