/*
 * Keeps a touch's points so that getDelta() spans only the latest moveTo().
 */
#include "engine/input/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location)
{
    return createRef<Touch>(id, location);
}

bool Touch::init(int id, const Vec2& location)
{
    id_ = id;
    location_ = previous_ = start_ = location;
    return true;
}

void Touch::moveTo(const Vec2& location)
{
    // Must come before the overwrite, or getDelta() would be zero.
    previous_ = location_;
    location_ = location;
}

} // namespace engine
