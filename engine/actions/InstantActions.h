/*
 * Declares actions whose whole effect happens in one update: running a callback, or showing,
 * hiding or removing a node. Apart from the callback they hold no settings of their own, so a
 * clone is simply a newly created action.
 */
#pragma once

#include "engine/actions/ActionInterval.h"

#include <functional>

namespace engine {

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> callback);
    bool init(std::function<void()> callback);
    void update(float t) override;
    CallFunc* clone() const override;

private:
    // May be empty, in which case update does nothing.
    std::function<void()> callback_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
    Show* clone() const override { return create(); }
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
    Hide* clone() const override { return create(); }
};

// Removes its node from the parent, with clean-up.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    bool init() { return true; }
    void update(float t) override;
    RemoveSelf* clone() const override { return create(); }
};

} // namespace engine
