/*
 * Checks how long reference-counted objects live. createRef() leaves the first reference with the
 * autorelease pool, a RefPtr adds its own, and the object dies when the last one goes, be it
 * through drain() or through a RefPtr.
 */
#include "engine/base/Ref.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

namespace {

struct Tracked : engine::Ref {
    bool init(int* destroyedCounter)
    {
        destroyed = destroyedCounter;
        return true;
    }
    // The counter belongs to the test and is used here without a check, so init() must have set it
    // and it must outlive the object.
    ~Tracked() override { ++*destroyed; }
    int* destroyed = nullptr;
};

struct FailsInit : engine::Ref {
    bool init() { return false; }
};

TEST(RefTest, CreatedObjectLivesUntilPoolDrainsUnlessRetained)
{
    int destroyed = 0;
    Tracked* loose = engine::createRef<Tracked>(&destroyed);
    Tracked* kept = engine::createRef<Tracked>(&destroyed);
    engine::RefPtr<Tracked> holder(kept);
    // One reference is the pool's and one is the holder's.
    EXPECT_EQ(kept->getReferenceCount(), 2u);

    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(destroyed, 1); // the loose one
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    (void)loose;

    holder.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(RefTest, FailedInitReturnsNullAndLeaksNothing)
{
    const long before = engine::Ref::liveObjectCount();
    EXPECT_EQ(engine::createRef<FailsInit>(), nullptr);
    // No pool is drained here, so the object whose init() failed must already be gone when
    // createRef() returns.
    EXPECT_EQ(engine::Ref::liveObjectCount(), before);
}

TEST(RefTest, RefPtrCopiesMovesAndSelfAssignmentKeepCountsRight)
{
    int destroyed = 0;
    engine::RefPtr<Tracked> a(engine::createRef<Tracked>(&destroyed));
    // Draining first takes the pool's reference away, so the counts below come from the RefPtrs
    // alone.
    engine::AutoreleasePool::current().drain();
    {
        engine::RefPtr<Tracked> b = a;
        EXPECT_EQ(a->getReferenceCount(), 2u);
        // A move hands over b's reference instead of adding one: b ends up empty and the count
        // stays at 2, held by a and c.
        engine::RefPtr<Tracked> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        const engine::RefPtr<Tracked>& same = c; // a literal `c = c` is flagged by the compiler
        c = same;
        EXPECT_EQ(a->getReferenceCount(), 2u);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a = nullptr;
    EXPECT_EQ(destroyed, 1);
}

} // namespace
