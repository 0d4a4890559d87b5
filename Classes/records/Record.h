#pragma once

// A song's best result.
struct Record {
    int score = 0;
    int stars = 0; // 0 to 6: three stars, then three crowns

    Record() = default;
    Record(int bestScore, int starCount) : score(bestScore), stars(starCount) {}
};
