// The fault proxy for tests; see README.md.
#include "Options.h"
#include "Proxy.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

using Mode = faultproxy::Proxy::Mode;
// The signal handlers only store into these two atomics, and main hands both to proxy.run, which
// is how a signal reaches the running proxy.
std::atomic<bool> stopping{false};
std::atomic<Mode> mode{Mode::Normal};

void onStop(int)
{
    stopping = true;
}
void onHeal(int)
{
    mode = Mode::Healed;
}
void onBreak(int)
{
    mode = Mode::Broken;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace faultproxy;
    std::string error;
    const auto options = parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "faultproxy: %s\n%s", error.c_str(), usage());
        return 2;
    }
    // With SIGPIPE ignored, writing to a connection the peer has closed gives an error return
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, onStop);
    std::signal(SIGINT, onStop);
    std::signal(SIGUSR1, onHeal);
    std::signal(SIGUSR2, onBreak);

    Proxy proxy(*options);
    const int port = proxy.bind();
    if (port <= 0) {
        std::fprintf(stderr, "faultproxy: cannot listen on 127.0.0.1:%d: %s\n", options->listenPort,
                     std::strerror(errno));
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", port);
    // Stdout is buffered when it goes to a pipe, so without the flush a test waiting for the port
    // line could wait forever.
    std::fflush(stdout);
    proxy.run(stopping, mode);
    return 0;
}
