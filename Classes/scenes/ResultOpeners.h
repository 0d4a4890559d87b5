#pragma once

#include "state/GameTypes.h"

#include <functional>

class Base;
namespace engine {
class Node;
}

// The result scene's ways into screens of the online area: the full
// ranking dialog and the social login overlay. False when they are not
// built into this program, after one log line.
namespace resultopeners {

bool openFullRanking(Base& scene, RankSongType type);
bool startSocialLogin(engine::Node& parent, std::function<void()> done);

} // namespace resultopeners
