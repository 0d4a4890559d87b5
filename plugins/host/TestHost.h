#pragma once

#include "plugins/host/HostActivity.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace host {

// A host activity for tests: it has every method the game calls, each
// answering what the test set (false, or no string, until then) and
// recording each call. Methods can be removed to play a host without them.
class TestHost : public HostActivity {
public:
    struct Call {
        std::string name;
        std::string signature;
        std::vector<std::string> arguments;
    };

    TestHost();

    // The answer of the method with that name, whatever its signature.
    void setAnswer(const std::string& name, HostValue answer);
    // Runs after the call is recorded and before the answer is given.
    void setAction(const std::string& name, std::function<void(const std::vector<std::string>&)> action);
    // Makes the method throw, as a host method may raise.
    void setThrows(const std::string& name, bool throws);
    // Removes the method of that name under every signature.
    void removeMethodNamed(const std::string& name);

    const std::vector<Call>& calls() const { return calls_; }
    // How often the method of that name was called.
    int callCount(const std::string& name) const;
    void clearCalls() { calls_.clear(); }

private:
    std::map<std::string, HostValue> answers_;
    std::map<std::string, std::function<void(const std::vector<std::string>&)>> actions_;
    std::map<std::string, bool> throws_;
    std::vector<Call> calls_;
};

} // namespace host
