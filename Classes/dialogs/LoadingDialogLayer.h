#pragma once

#include "engine/core/Layer.h"

#include <string>

namespace engine {
class Text;
}

// A waiting overlay with a turning icon and a caption, faded in and out.
class LoadingDialogLayer : public engine::Layer {
public:
    static LoadingDialogLayer* create(std::string captionKey);
    bool init(std::string captionKey);

    void show(bool shown);
    void showShelter(bool shown);
    void setString(std::string key);
    bool isShown() const { return shown_; }

private:
    engine::Node* root_ = nullptr;
    engine::Node* shelter_ = nullptr;
    engine::Text* caption_ = nullptr;
    engine::Node* panel_ = nullptr;
    bool shown_ = false;
};
