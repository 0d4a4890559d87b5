// The fault proxy (tools/faultproxy) for a test: started on a free loopback
// port in front of a server, stopped by its own PID; its connection log
// tells how many connections the client made.
#pragma once

#include "integration/support/ServerProcess.h"

#include <string>
#include <vector>

namespace integration {

class FaultProxy {
public:
    FaultProxy() = default;
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;
    // `fault` is the proxy's fault flags, e.g. {"--cut-after", "0", "--faulty", "2"}.
    bool start(int targetPort, const std::vector<std::string>& fault);
    // Stops it; a proxy that crashed or ended badly fails the running test.
    void stop();
    ~FaultProxy() { stop(); }
    int port() const { return process_.port(); }

    // New connections pass from now on. Returns once the proxy has taken it in.
    void heal();
    // Every connection gets the fault from now on, open ones included. Returns
    // once the proxy has taken it in.
    void breakAll();
    // Connections accepted so far.
    int connections() const;
    std::string log() const;

private:
    void signalAndWait(int signal, const std::string& line);

    TempFolder folder_;
    ServerProcess process_;
};

} // namespace integration
