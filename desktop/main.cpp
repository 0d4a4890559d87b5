// The desktop program. Until the game's scenes exist it only reports that.
#include "engine/base/Log.h"

int main()
{
    engine::log("Arpenwell: the game's scenes are not built yet; nothing to show.");
    return 0;
}
