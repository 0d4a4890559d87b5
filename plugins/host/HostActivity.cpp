/*
 * Keeps a table of callable methods keyed by name and signature together, and one process-wide
 * slot for the activity in use.
 */
#include "plugins/host/HostActivity.h"

namespace host {

void HostActivity::defineMethod(const std::string& name, const std::string& signature, Method method)
{
    methods_[{name, signature}] = std::move(method);
}

void HostActivity::removeMethod(const std::string& name, const std::string& signature)
{
    methods_.erase({name, signature});
}

// The pointer leads into the map and holds until that method is removed or the activity is
// destroyed. An entry with an empty function counts as absent, so a non-null result can be called.
const HostActivity::Method* HostActivity::findMethod(const std::string& name,
                                                     const std::string& signature) const
{
    const auto found = methods_.find({name, signature});
    if (found == methods_.end() || !found->second) {
        return nullptr;
    }
    return &found->second;
}

namespace {
std::shared_ptr<HostActivity>& installedActivity()
{
    static std::shared_ptr<HostActivity> activity;
    return activity;
}
} // namespace

std::shared_ptr<HostActivity> HostActivityClass::getInstance()
{
    // The returned copy shares ownership, so the caller's activity stays alive even if
    // setInstance() replaces it meanwhile.
    return installedActivity();
}

void HostActivityClass::setInstance(std::shared_ptr<HostActivity> activity)
{
    installedActivity() = std::move(activity);
}

} // namespace host
