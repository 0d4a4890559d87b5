#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// Objects handed over by Ref::autorelease, released when the pool drains
// (the director drains it at the end of every frame). Main thread only.
class AutoreleasePool {
public:
    static AutoreleasePool& current();

    void addObject(Ref* object);
    // Releases every object added so far; objects added while draining
    // stay for the next drain.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

} // namespace engine
