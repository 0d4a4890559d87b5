// The local score server for tests and local play; see README.md.
#include "Options.h"
#include "PlayerStore.h"
#include "ScoreServer.h"
#include "StaticFolder.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <thread>

// Exits with 2 for bad options, 1 when starting or serving fails, and 0 otherwise.
int main(int argc, char** argv)
{
    using namespace scoreserver;
    std::string error;
    const auto options = parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "scoreserver: %s\n%s", error.c_str(), usage());
        return 2;
    }

    // Block the stop signals before any thread starts, so that only the wait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a connection the client has closed then fails with an error instead of killing
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    PlayerStore store;
    if (!store.open(options->database, error)) {
        std::fprintf(stderr, "scoreserver: cannot open %s: %s\n", options->database.c_str(), error.c_str());
        return 1;
    }
    std::optional<StaticFolder> files;
    if (options->staticFolder) {
        files.emplace();
        if (!files->open(*options->staticFolder)) {
            std::fprintf(stderr, "scoreserver: %s is not a folder\n", options->staticFolder->c_str());
            return 1;
        }
    }

    // The store is declared earlier, so it is destroyed after the server that uses it.
    ScoreServer server(store, options->battle, std::move(files));
    const int port = server.bind(options->port);
    if (port <= 0) {
        std::fprintf(stderr, "scoreserver: cannot listen on 127.0.0.1:%d\n", options->port);
        return 1;
    }
    std::atomic<bool> serving{true};
    // A plain bool is enough because it is read only after the join; serving is polled while the
    // worker runs and has to be atomic.
    bool served = true;
    std::thread worker([&] {
        served = server.serve();
        // Ends both waiting loops below when serve returns by itself.
        serving = false;
    });
    // Ready once the accept loop runs; a stop before that would be lost.
    while (serving && !server.running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (serving) {
        std::printf("listening on 127.0.0.1:%d\n", port);
        // Output to a pipe is buffered, so without the flush a parent process waiting for this
        // line might not see it.
        std::fflush(stdout);
    }
    // The wait times out every 100 ms so that the loop also notices a worker that has ended
    // without a signal.
    const timespec tick{0, 100 * 1000 * 1000};
    while (serving) {
        if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
            break;
        }
    }
    server.stop();
    worker.join();
    if (!served) {
        std::fprintf(stderr, "scoreserver: serving failed\n");
        return 1;
    }
    return 0;
}
