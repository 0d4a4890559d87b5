#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Once per program: log lines off stderr (millions of inputs would drown
// the run), the shipped resources on the search paths.
void setUpOnce();

// The input as text; parsers take strings.
inline std::string text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Frees what an input handed to the autorelease pool, as a frame's end
// would; without it every input's nodes pile up until the memory limit.
struct InputScope {
    InputScope() { setUpOnce(); }
    ~InputScope();
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;
};

} // namespace fuzz
