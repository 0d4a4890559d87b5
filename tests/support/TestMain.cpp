#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    engine::Random::instance().seed(20261227);
    const int result = RUN_ALL_TESTS();
    // What the last test handed to the pool goes now, as a frame's end would
    // free it; otherwise the leak checker counts it.
    engine::AutoreleasePool::current().drain();
    return result;
}
