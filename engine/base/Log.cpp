/*
 * Formats printf-style text and hands each finished line to stderr and the registered sinks.
 * Settings and sinks live in one state guarded by a mutex, which is held only while they are read
 * or changed, not while a line is written out. LogCapture is built on top as a sink that appends
 * to a list of its own, guarded by a second mutex.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    // Ids only grow and the map is sorted by key, so sinks get a line in the order they were
    // added. The shared pointer keeps a sink's function alive if it is removed while a line is
    // being delivered.
    std::map<int, std::shared_ptr<Log::Sink>> sinks;
    int nextId = 1;
    bool stderrEnabled = true;
};

LogState& state()
{
    static LogState* instance = new LogState(); // outlives static destructors that may log
    return *instance;
}

// The attribute lets the compiler check the callers' formats, which it
// cannot do for a va_list passed on.
std::string vformat(const char* format, va_list args)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 0)))
#endif
    ;

std::string vformat(const char* format, va_list args)
{
    va_list copy;
    // vsnprintf uses up the list it is given, and a long text needs a second pass, so the first
    // pass works on a copy.
    va_copy(copy, args);
    char buffer[512];
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (needed < 0) {
        return {};
    }
    // The count excludes the terminating zero: 511 characters just fit the buffer, while 512 take
    // the second pass.
    if (static_cast<size_t>(needed) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(needed));
    }
    // One extra character leaves room for the terminator, which the resize below cuts off again.
    std::string result(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(result.data(), result.size(), format, args);
    result.resize(static_cast<size_t>(needed));
    return result;
}

} // namespace

std::string formatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string line = vformat(format, args);
    va_end(args);

    LogState& s = state();
    std::vector<std::shared_ptr<Log::Sink>> sinks;
    bool toStderr;
    {
        // Sinks are copied under the lock and called after it is released. A sink can therefore
        // log, or add and remove sinks, without deadlocking on this mutex.
        std::lock_guard<std::mutex> lock(s.mutex);
        for (auto& entry : s.sinks) {
            sinks.push_back(entry.second);
        }
        toStderr = s.stderrEnabled;
    }
    if (toStderr) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    for (auto& sink : sinks) {
        (*sink)(line);
    }
}

int Log::addSink(Sink sink)
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int id = s.nextId++;
    s.sinks[id] = std::make_shared<Sink>(std::move(sink));
    return id;
}

// An unknown id is ignored. A line already being delivered on another thread may still reach the
// sink after this returns.
void Log::removeSink(int id)
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sinks.erase(id);
}

void Log::setStderrEnabled(bool enabled)
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stderrEnabled = enabled;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : state_(std::make_shared<State>())
{
    // The lambda holds the state itself and not the LogCapture, so a late line still has somewhere
    // to go after the capture is destroyed.
    std::shared_ptr<State> captured = state_;
    sinkId_ = Log::addSink([captured](const std::string& line) {
        std::lock_guard<std::mutex> lock(captured->mutex);
        captured->lines.push_back(line);
    });
}

LogCapture::~LogCapture()
{
    Log::removeSink(sinkId_);
}

std::string LogCapture::text() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::string all;
    for (const auto& line : state_->lines) {
        all += line;
        all += '\n';
    }
    return all;
}

bool LogCapture::contains(const std::string& fragment) const
{
    // text() takes the lock, so it must not be held here. The search runs over the joined lines,
    // so a fragment containing a newline can span two of them.
    return text().find(fragment) != std::string::npos;
}

size_t LogCapture::lineCount() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->lines.size();
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->lines.clear();
}

} // namespace engine
