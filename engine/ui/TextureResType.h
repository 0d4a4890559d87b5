#pragma once

#include "engine/render/SpriteFrame.h"

#include <string>

namespace engine {

// Where a widget's picture comes from: an image file through the search
// paths, or a sprite frame of the loaded sheets.
enum class TextureResType { LOCAL = 0, PLIST = 1 };

// The frame for a picture, or null (with a log line naming the widget
// kind) when it cannot be found. An empty name is no picture, silently.
SpriteFrame* loadWidgetFrame(const std::string& name, TextureResType type, const char* widgetKind);

// The size a frame shows at: its untrimmed size.
Size frameDisplaySize(const SpriteFrame* frame);

} // namespace engine
