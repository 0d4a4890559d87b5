#pragma once

#include "plugins/ads/AdPlugin.h"
#include "plugins/ads/DeferredCalls.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace ads {

// An ad kit for tests. Every call is recorded; what each cache request and
// each show leads to, and when, is scripted; events can also be fired at
// once. Scripted events arrive through the engine scheduler, on the main
// thread, in a later frame.
class ScriptedAdPlugin : public AdPlugin {
public:
    struct CacheOutcome {
        enum class Kind { Load, Fail, Nothing } kind = Kind::Load;
        float seconds = 0.0f;
        std::string message; // for a failure
    };
    struct ShowOutcome {
        bool rewards = true;
        float seconds = 0.0f;
    };

    void init() override;
    void setListener(AdListener* listener) override;
    bool isAvailable(const std::string& name) const override;
    void show(const std::string& name) override;
    void cache(const std::string& name) override;

    // Each cache request takes the next outcome; with none left it leads to nothing.
    void scriptCache(CacheOutcome outcome) { cacheOutcomes_.push_back(std::move(outcome)); }
    // What every show of an available video leads to.
    void scriptShow(ShowOutcome outcome) { showOutcome_ = outcome; }
    void setAvailable(const std::string& name, bool available);

    // Reports an event now, as the kit would.
    void fireReceive(const std::string& name);
    void fireFailure(const std::string& name, const std::string& message);
    void fireReward(const std::string& name, double amount = 1.0);

    // "init", "setListener", "isAvailable <name>", "show <name>", "cache <name>".
    const std::vector<std::string>& calls() const { return calls_; }
    int countCalls(const std::string& call) const;
    AdListener* listener() const { return listener_; }

private:
    AdListener* listener_ = nullptr;
    std::set<std::string> available_;
    std::deque<CacheOutcome> cacheOutcomes_;
    ShowOutcome showOutcome_;
    mutable std::vector<std::string> calls_;
    DeferredCalls later_;
};

} // namespace ads
