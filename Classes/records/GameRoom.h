#pragma once

#include "records/PlayerInfo.h"

#include <vector>

// One battle room as the battle server describes it.
struct GameRoom {
    std::vector<PlayerInfo> players; // the server's order, empty ids included
    int roomId = 0;
    int song = 0; // song index
};
