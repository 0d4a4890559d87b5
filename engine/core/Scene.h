#pragma once

#include "engine/core/Node.h"

namespace engine {

// The root of what is on screen; it spans the design area.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

} // namespace engine
