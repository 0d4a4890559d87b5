/*
 * A smart pointer that pairs each retain() with one release() on an intrusively counted object.
 * Copies add a reference, moves pass it on, and the assignments build a temporary and swap with
 * it.
 */
#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <utility>

namespace engine {

// Holds one reference to a Ref-derived object.
template <typename T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adds a reference of its own and does not take over the creator's: a new object goes from 1
    // to 2. The creator's must still be released, as autorelease() does later.
    RefPtr(T* object) : object_(object) { retainObject(); }
    RefPtr(const RefPtr& other) : object_(other.object_) { retainObject(); }
    RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    template <typename U> RefPtr(const RefPtr<U>& other) : object_(other.get()) { retainObject(); }
    ~RefPtr() { releaseObject(); }

    RefPtr& operator=(const RefPtr& other)
    {
        // The new object is retained before the old one is released, so assigning a pointer to
        // itself cannot drop the last reference.
        RefPtr copy(other);
        swap(copy);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        RefPtr moved(std::move(other));
        swap(moved);
        return *this;
    }
    RefPtr& operator=(T* object)
    {
        RefPtr copy(object);
        swap(copy);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // The member is already null when the temporary releases the object, so code run by its
    // destructor sees an empty pointer.
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& other) noexcept { std::swap(object_, other.object_); }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.object_ == b.object_; }
    friend bool operator!=(const RefPtr& a, const RefPtr& b) { return a.object_ != b.object_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.object_ == b; }
    friend bool operator!=(const RefPtr& a, const T* b) { return a.object_ != b; }

private:
    void retainObject()
    {
        if (object_) {
            object_->retain();
        }
    }
    void releaseObject()
    {
        if (object_) {
            object_->release();
        }
    }

    T* object_ = nullptr;
};

} // namespace engine
