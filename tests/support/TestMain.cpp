#include "engine/base/Random.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    engine::Random::instance().seed(20261227);
    return RUN_ALL_TESTS();
}
