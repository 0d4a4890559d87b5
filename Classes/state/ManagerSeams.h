#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}

// What Manager needs from the floors above it: the toast layer of a message,
// the upload of the player record and the host's answers. Manager includes
// none of those floors; the launch fills these in (launchManagerSeams, on the
// top floor), so every program that links the game has them.
struct ManagerSeams {
    // A new toast showing `text`, or null.
    std::function<engine::Node*(const std::string& text)> makeToast;
    // Sends the player record to the score server.
    std::function<void()> uploadMyInfo;

    // The host's answers.
    std::function<bool()> isConnectionAvailable;
    std::function<void()> inviteFriend;
    std::function<std::string()> getUniqueIdentifier;
    std::function<std::string()> getCountryCode;
    std::function<bool()> getCurrentLanguageIsSimplifiedChinese;
};

// Defined by the launch floor.
ManagerSeams launchManagerSeams();

namespace manager_detail {
// The launch's seams, made once on first use.
const ManagerSeams& seams();
} // namespace manager_detail
