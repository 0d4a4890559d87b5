/*
 * Keeps each object's reference count, deletes the object when the last reference goes, and counts
 * live objects across the process.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

#include <atomic>
#include <cstdlib>

namespace engine {

namespace {
std::atomic<long> liveRefs{0};
}

Ref::Ref()
{
    ++liveRefs;
}

Ref::~Ref()
{
    --liveRefs;
}

void Ref::retain()
{
    ++referenceCount_;
}

void Ref::release()
{
    // Checked before the decrement, because the unsigned count would wrap past 0 and the object
    // would never be deleted.
    if (referenceCount_ == 0) {
        log("Ref::release on an object with no references");
        std::abort();
    }
    if (--referenceCount_ == 0) {
        delete this;
    }
}

Ref* Ref::autorelease()
{
    AutoreleasePool::current().addObject(this);
    return this;
}

long Ref::liveObjectCount()
{
    return liveRefs.load();
}

} // namespace engine
