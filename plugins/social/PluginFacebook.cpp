/*
 * Passes the game's social calls to the installed SocialNetwork and reports the results to one
 * listener. The backend is called at once, but its result travels through the main-thread queue,
 * so the listener is not called from inside login(), api() or dialog(). Backend, listener and
 * generation live in one shared state without a lock, so calls belong on the main thread. With no
 * backend installed, requests still produce an event.
 */
#include "plugins/social/PluginFacebook.h"

#include "engine/base/MainThreadQueue.h"

#include <functional>

namespace sdkbox {

namespace {

struct PluginState {
    std::shared_ptr<SocialNetwork> network;
    FacebookListener* listener = nullptr;
    // Events queued before a listener change still go to the listener of
    // their delivery time; a generation keeps them from outliving a reset.
    unsigned generation = 0;
};

PluginState& plugin()
{
    static PluginState state;
    return state;
}

// An event carries the generation it was queued under: queued at 4, it is dropped once
// removeListener() or setSocialNetwork() has moved the count to 5.
void deliver(std::function<void(FacebookListener&)> event)
{
    const unsigned generation = plugin().generation;
    engine::MainThreadQueue::instance().post([event = std::move(event), generation] {
        if (generation == plugin().generation && plugin().listener) {
            event(*plugin().listener);
        }
    });
}

} // namespace

void PluginFacebook::setSocialNetwork(std::shared_ptr<SocialNetwork> network)
{
    plugin().network = std::move(network);
    // Results of the former backend still in the queue are dropped; the listener stays.
    ++plugin().generation;
}

std::shared_ptr<SocialNetwork> PluginFacebook::getSocialNetwork()
{
    return plugin().network;
}

void PluginFacebook::setListener(FacebookListener* listener)
{
    // The listener is held by plain pointer and not owned, so it must be removed or replaced
    // before it is destroyed.
    plugin().listener = listener;
}
FacebookListener* PluginFacebook::getListener()
{
    return plugin().listener;
}

void PluginFacebook::removeListener()
{
    plugin().listener = nullptr;
    // Without the new generation, a listener set right afterwards would receive events meant for
    // this one.
    ++plugin().generation;
}

void PluginFacebook::init()
{
}

std::string PluginFacebook::getSDKVersion()
{
    return plugin().network ? plugin().network->sdkVersion() : std::string("none");
}

void PluginFacebook::login(const std::vector<std::string>& readPermissions)
{
    SocialNetwork::LoginResult result{false, "no social network"};
    if (plugin().network) {
        // isLoggedIn() may turn true here, before onLogin() reaches the listener.
        result = plugin().network->login(readPermissions);
    }
    deliver([result](FacebookListener& listener) { listener.onLogin(result.ok, result.message); });
}

bool PluginFacebook::isLoggedIn()
{
    return plugin().network && plugin().network->isLoggedIn();
}

void PluginFacebook::api(const std::string& path, const std::string& method, const FBAPIParam& params,
                         const std::string& tag)
{
    std::string reply;
    // With no backend the listener gets an empty reply; false from a backend sends no event at
    // all.
    if (plugin().network && !plugin().network->api(path, method, params, reply)) {
        return; // held back by the backend
    }
    deliver([tag, reply](FacebookListener& listener) { listener.onAPI(tag, reply); });
}

void PluginFacebook::dialog(const FBShareInfo& info)
{
    std::string message = "no social network";
    SocialNetwork::ShareResult result = SocialNetwork::ShareResult::FAILED;
    if (plugin().network) {
        result = plugin().network->share(info, message);
    }
    deliver([result, message](FacebookListener& listener) {
        switch (result) {
        case SocialNetwork::ShareResult::SUCCESS:
            listener.onSharedSuccess(message);
            break;
        case SocialNetwork::ShareResult::FAILED:
            listener.onSharedFailed(message);
            break;
        case SocialNetwork::ShareResult::CANCELLED:
            listener.onSharedCancel();
            break;
        }
    });
}

void PluginFacebook::fetchFriends()
{
    // Requests no new data from the backend: the login state is taken now, and the list itself is
    // read through getFriends().
    const bool ok = isLoggedIn();
    deliver([ok](FacebookListener& listener) { listener.onFetchFriends(ok, ok ? "" : "not logged in"); });
}

std::vector<FBGraphUser> PluginFacebook::getFriends()
{
    return plugin().network ? plugin().network->friends() : std::vector<FBGraphUser>();
}

} // namespace sdkbox
