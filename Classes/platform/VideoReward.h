#pragma once

// The reward of a watched video, the same for every video source: 100
// coins and the translated toast "You get %d coins.".
namespace VideoReward {

constexpr int kCoins = 100;
void pay();

} // namespace VideoReward
