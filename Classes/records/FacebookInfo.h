#pragma once

#include <string>

// A social-network user: the signed-in one or a friend.
struct FacebookInfo {
    std::string userId;
    std::string userName;
    std::string avatar;
};
