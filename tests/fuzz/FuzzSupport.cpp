#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <string>

namespace fuzz {

void setUpOnce()
{
    static const bool done = [] {
        engine::Log::setStderrEnabled(false);
        // The shipped resources, so that names in a layout or particle file resolve.
        const std::string res = std::string(ARPENWELL_SOURCE_DIR) + "/res/";
        engine::FileUtils::getInstance().setSearchPaths(
            {res, res + "csb", res + "plist", res + "particle", res + "fonts", res + "song", res + "DB"});
        return true;
    }();
    (void)done;
}

InputScope::~InputScope()
{
    engine::AutoreleasePool::current().drain();
}

} // namespace fuzz
