#include "platform/VideoReward.h"

#include "platform/ManagerBridge.h"

#include <string>

namespace VideoReward {

void pay()
{
    ManagerBridge::addCoinNumber(kCoins);
    // The translation is data, so it is never used as a format string: only
    // its first "%d" takes the number.
    std::string text = ManagerBridge::getLanguageText("You get %d coins.");
    const size_t placeholder = text.find("%d");
    if (placeholder != std::string::npos) {
        text.replace(placeholder, 2, std::to_string(kCoins));
    }
    ManagerBridge::displayMessage(text);
}

} // namespace VideoReward
