#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

// Free-text engine log, printf style. Every line goes to stderr and to
// every registered sink; safe from any thread.
void log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// printf-style formatting into a std::string.
std::string formatString(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

class Log {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Returns an id for removeSink. Sinks run on the logging thread.
    static int addSink(Sink sink);
    static void removeSink(int id);
    // Quiet keeps lines out of stderr (sinks still get them); tests use it.
    static void setStderrEnabled(bool enabled);
};

// Collects log lines while alive; for tests that read what was logged.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const;
    bool contains(const std::string& fragment) const;
    size_t lineCount() const;
    void clear();

private:
    struct State;
    std::shared_ptr<State> state_; // shared with the sink, which may run on another thread
    int sinkId_;
};

} // namespace engine
