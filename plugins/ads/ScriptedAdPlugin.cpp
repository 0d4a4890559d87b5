/*
 * Writes down the plugin calls it gets and answers them from scripts set beforehand. A cache call
 * takes one outcome from the queue and a show uses the current show outcome; both report through
 * later_. The set of available names links the two: a load adds a name and a show removes it.
 */
#include "plugins/ads/ScriptedAdPlugin.h"

#include <algorithm>

namespace ads {

void ScriptedAdPlugin::init()
{
    calls_.push_back("init");
}

void ScriptedAdPlugin::setListener(AdListener* listener)
{
    calls_.push_back("setListener");
    listener_ = listener;
}

bool ScriptedAdPlugin::isAvailable(const std::string& name) const
{
    // Queries are recorded too, which is why calls_ can change in a const method.
    calls_.push_back("isAvailable " + name);
    return available_.count(name) > 0;
}

void ScriptedAdPlugin::show(const std::string& name)
{
    calls_.push_back("show " + name);
    if (!available_.count(name)) {
        return;
    }
    // One load is good for one show; a second show is recorded but leads to no event.
    available_.erase(name);
    if (listener_) {
        listener_->adViewWillPresentScreen(name);
    }
    // Copied now, so a scriptShow call during the wait does not change a video already started.
    const ShowOutcome outcome = showOutcome_;
    later_.after(outcome.seconds, [this, name, outcome] {
        if (!listener_) {
            return;
        }
        if (outcome.rewards) {
            listener_->reward(name, "coins", 1.0);
        }
        listener_->adViewWillDismissScreen(name);
        listener_->adViewDidDismissScreen(name);
    });
}

void ScriptedAdPlugin::cache(const std::string& name)
{
    calls_.push_back("cache " + name);
    if (cacheOutcomes_.empty()) {
        return;
    }
    const CacheOutcome outcome = cacheOutcomes_.front();
    cacheOutcomes_.pop_front();
    // This outcome still uses up its place in the queue, so the next request gets the one after
    // it.
    if (outcome.kind == CacheOutcome::Kind::Nothing) {
        return;
    }
    later_.after(outcome.seconds, [this, name, outcome] {
        if (outcome.kind == CacheOutcome::Kind::Load) {
            fireReceive(name);
        } else {
            fireFailure(name, outcome.message);
        }
    });
}

void ScriptedAdPlugin::setAvailable(const std::string& name, bool available)
{
    if (available) {
        available_.insert(name);
    } else {
        available_.erase(name);
    }
}

void ScriptedAdPlugin::fireReceive(const std::string& name)
{
    available_.insert(name);
    if (listener_) {
        listener_->adViewDidReceiveAd(name);
    }
}

void ScriptedAdPlugin::fireFailure(const std::string& name, const std::string& message)
{
    if (listener_) {
        listener_->adViewDidFailToReceiveAdWithError(name, message);
    }
}

void ScriptedAdPlugin::fireReward(const std::string& name, double amount)
{
    if (listener_) {
        listener_->reward(name, "coins", amount);
    }
}

int ScriptedAdPlugin::countCalls(const std::string& call) const
{
    // Whole entries are compared: "show" does not match a recorded "show rewarded".
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

} // namespace ads
