#pragma once

#include "engine/core/Layer.h"

#include <string>

// The toast: a message that grows in the middle of the screen, dims it for
// a moment and removes itself after 1.4 s. Takes no touches.
class MessageDialogLayer : public engine::Layer {
public:
    static constexpr float kLifetime = 1.4f;

    static MessageDialogLayer* create(const std::string& text);
    bool init(const std::string& text);
};
