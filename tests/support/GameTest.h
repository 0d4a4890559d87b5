#pragma once

#include "engine/platform/DeviceLocale.h"
#include "engine/platform/FileUtils.h"
#include "engine/testing/HeadlessDriver.h"
#include "state/ManagerState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {

// A headless run of the game: fresh store and clock, Manager's run state
// reset, resources found in the game fixtures (or the given folders).
class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_detail::state() = manager_detail::RunState();
        previousPaths_ = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().setSearchPaths(
            {std::string(ARPENWELL_FIXTURE_DIR) + "/game", std::string(ARPENWELL_SOURCE_DIR) + "/res/fonts"});
        engine::DeviceLocale::setOverride("en_US.UTF-8");
    }
    void TearDown() override
    {
        manager_detail::state() = manager_detail::RunState();
        engine::FileUtils::getInstance().setSearchPaths(previousPaths_);
        engine::DeviceLocale::setOverride("");
    }

    engine::HeadlessDriver driver;

private:
    std::vector<std::string> previousPaths_;
};

} // namespace gametest
