#pragma once

#include <cstdint>

namespace engine {

// Intrusive reference count shared by nodes and other engine objects.
// A new object starts with one reference owned by its creator; creation
// functions hand that reference to the autorelease pool.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Gives one reference to the current autorelease pool, which releases
    // it when it drains at the end of the frame.
    Ref* autorelease();

    uint32_t getReferenceCount() const { return referenceCount_; }

    // Live Ref objects in the process, for leak checks in tests.
    static long liveObjectCount();

protected:
    Ref();

private:
    uint32_t referenceCount_ = 1;
};

// Runs a two-phase creation: construct, call init(args...), autorelease.
// Returns null (and frees the object) when init fails.
template <typename T, typename... Args> T* createRef(Args&&... args)
{
    T* object = new T();
    if (object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace engine
