/*
 * Maps scene ids to creation functions for Manager::goScene. An id must be registered before it is
 * opened; create then runs its function afresh each time, and a null result makes goScene stay
 * where it is.
 */
#include "state/SceneTable.h"

#include "engine/base/Log.h"
#include "engine/core/Layer.h"

#include <map>

namespace {
std::map<QzSceneManage, SceneTable::Creator>& creators()
{
    static std::map<QzSceneManage, SceneTable::Creator> table;
    return table;
}
} // namespace

void SceneTable::set(QzSceneManage id, Creator creator)
{
    // Registering an id again replaces its earlier creator.
    creators()[id] = std::move(creator);
}

bool SceneTable::has(QzSceneManage id)
{
    return creators().count(id) != 0;
}

engine::Layer* SceneTable::create(QzSceneManage id)
{
    auto it = creators().find(id);
    // An empty creator counts as unregistered here, although has reports it; calling it would
    // throw.
    if (it == creators().end() || !it->second) {
        engine::log("Manager::goScene: no scene is registered for id %d", static_cast<int>(id));
        return nullptr;
    }
    engine::Layer* layer = it->second();
    if (!layer) {
        engine::log("Manager::goScene: the layer of scene %d failed to set up", static_cast<int>(id));
    }
    return layer;
}

void SceneTable::clear()
{
    creators().clear();
}
