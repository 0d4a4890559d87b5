#pragma once

#include "engine/ui/Widget.h"

#include <functional>

// The press feedback of dialog and menu buttons: on press the next click
// note and a fade to 150 in 0.05 s; on release inside, the action and a
// fade back in over 0.3 s; on release outside, only the fade back.
void HandleButtonPress(engine::Node* button, engine::Widget::TouchEventType type,
                       const std::function<void()>& action, bool clickNote = true);
