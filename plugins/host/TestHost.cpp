/*
 * Gives a test a host whose methods are scripted by name. The constructor defines the methods in
 * hostMethods() with closures that look up the action, throw setting and answer when called, so a
 * test can change them between calls. A method with no answer set returns the empty value.
 */
#include "plugins/host/TestHost.h"

#include "plugins/host/HostMethods.h"

#include <stdexcept>

namespace host {

TestHost::TestHost()
{
    for (const HostMethod& method : hostMethods()) {
        const std::string name = method.name;
        const std::string signature = method.signature;
        defineMethod(name, signature, [this, name, signature](const std::vector<std::string>& arguments) {
            // Recorded first, so a call that goes on to throw is still counted; the answer is read
            // last, so the action may set it for this same call.
            calls_.push_back({name, signature, arguments});
            if (const auto action = actions_.find(name); action != actions_.end() && action->second) {
                action->second(arguments);
            }
            if (throws_[name]) {
                throw std::runtime_error("host method " + name + " raised");
            }
            const auto answer = answers_.find(name);
            return answer == answers_.end() ? HostValue{} : answer->second;
        });
    }
}

void TestHost::setAnswer(const std::string& name, HostValue answer)
{
    answers_[name] = std::move(answer);
}

void TestHost::setAction(const std::string& name, std::function<void(const std::vector<std::string>&)> action)
{
    actions_[name] = std::move(action);
}

void TestHost::setThrows(const std::string& name, bool throws)
{
    throws_[name] = throws;
}

void TestHost::removeMethodNamed(const std::string& name)
{
    // Methods are keyed by name and signature, so the table supplies the signatures for the name;
    // a name outside it changes nothing.
    for (const HostMethod& method : hostMethods()) {
        if (name == method.name) {
            removeMethod(method.name, method.signature);
        }
    }
}

int TestHost::callCount(const std::string& name) const
{
    int count = 0;
    for (const Call& call : calls_) {
        count += call.name == name ? 1 : 0;
    }
    return count;
}

} // namespace host
