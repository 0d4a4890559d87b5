#pragma once

#include <functional>

// Calls `hook` right after every file sync SQLite makes from now on: each
// one ends a durable commit, so what is on disk then is what a kill at that
// moment would leave. Databases opened before the call are not watched. An
// empty hook takes the watch away again (once those databases are closed).
void setSyncHook(std::function<void()> hook);
