#pragma once

#include "state/GameTypes.h"

#include <functional>

class BaseDialogLayer;
namespace engine {
class Node;
}

// The dialogs and panels of other areas that the menu scenes open. Each
// returns a new autoreleased object, or null (with a log line) in a build
// that lacks the class, so a menu scene never depends on an area being in.
namespace MenuDialogs {
BaseDialogLayer* createLanguageSetting();
BaseDialogLayer* createDailyReward();
BaseDialogLayer* createComment();
BaseDialogLayer* createRanking(RankAreaType area, RankSongType type);
engine::Node* createRewardTable();
// A social sign-in behind its overlay, added to `parent` at `z` and then
// asked to log in.
engine::Node* startFacebookLogin(engine::Node* parent, int z, bool goHome, std::function<void()> callback);
} // namespace MenuDialogs
