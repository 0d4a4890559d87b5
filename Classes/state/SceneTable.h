#pragma once

#include "records/GameTypes.h"

#include <functional>

namespace engine {
class Layer;
}

// Which layer each scene id opens. Scene classes register their creation
// function at launch; an id without one cannot be opened.
class SceneTable {
public:
    using Creator = std::function<engine::Layer*()>;

    static void set(QzSceneManage id, Creator creator);
    static bool has(QzSceneManage id);
    // A new layer of the id's class, or null (with a log line) when the id
    // has no scene or its set-up failed.
    static engine::Layer* create(QzSceneManage id);
    static void clear();
};
