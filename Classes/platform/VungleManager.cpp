#include "platform/VungleManager.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "platform/VideoReward.h"

#include <string>

VungleManager* VungleManager::getInstance()
{
    static VungleManager instance;
    return &instance;
}

void VungleManager::startPlayVideo()
{
    engine::log("startPlayVideo");
}

void VungleManager::endPlayVideo()
{
    // Timed on this lasting object, not on the running scene, whose actions
    // die with it; each video has its own timer so two ends pay twice.
    const std::string key = "videoReward#" + std::to_string(nextReward_++);
    engine::Director::getInstance().getScheduler().scheduleOnce([](float) { VideoReward::pay(); }, this,
                                                                kRewardDelaySeconds, false, key);
}
