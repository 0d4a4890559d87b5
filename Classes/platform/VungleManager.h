#pragma once

#include <cstdint>

// Videos the host plays by itself and reports through its callbacks.
class VungleManager {
public:
    static constexpr float kRewardDelaySeconds = 0.1f;

    static VungleManager* getInstance();

    void startPlayVideo();
    // Pays the video reward 0.1 s later, also when the scene changes meanwhile.
    void endPlayVideo();
    // Kept only: no screen acts on it.
    void setIsVideoLoaded(bool loaded) { videoLoaded = loaded; }

    bool videoLoaded = false;

private:
    uint64_t nextReward_ = 0;
};
