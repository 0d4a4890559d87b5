/*
 * Keeps what a tile needs between touches and frames: its sound, its sprites and the progress of a
 * hold. The owner sets the beats per row, then the sound, which fixes type and height, and marks a
 * START tile after that. Touches enter through clickBegan() and clickEnded(), and the callbacks
 * carry the outcome back. The sprite pointers are plain and refer to children, so code that
 * removes a child also clears its pointer.
 */
#pragma once

#include "engine/base/Geometry.h"
#include "engine/core/Node.h"
#include "gameplay/GameBoard.h"
#include "state/SinglePianoSound.h"

#include <functional>
#include <vector>

namespace engine {
class Scale9Sprite;
}

// One black tile: short (tapped once) or long (held while it scrolls past
// the finger, its notes spread over the hold).
class NoteTile : public engine::Node {
public:
    enum Type { SHORT = 0, LONG = 1 };

    static NoteTile* create();
    bool init() override;
    const engine::Size& getContentSize() const override { return size_; }
    void update(float dt) override;

    virtual bool clickBegan(int touchId, const engine::Vec2& location);
    virtual bool clickEnded(int touchId);
    virtual void pause(bool paused);

    // Can get the same tile twice: when a hold ends and again when the tile has left the screen.
    std::function<void(NoteTile*)> removeCallback;
    // Gets 1 for a short tile, or the full rows under the bar for a long one, which may be 0.
    std::function<void(int)> scoreCallback;
    std::function<void()> startKeyCallback;

    // Has to come before setPianoInfo(), which divides by it.
    void setBaseBeats(float beats) { baseBeats_ = beats; }
    float getBaseBeats() const { return baseBeats_; }
    void setPianoInfo(SinglePianoSound sound);
    void setRowCol(RowCol rowCol);
    RowCol getRowCol() const { return rowCol_; }
    Type getType() const { return type_; }
    SinglePianoSound getSingleSound() const { return sound_; }
    const SinglePianoSound& singleSound() const { return sound_; }
    int getUnits() const { return units_; }
    bool getIsStartKey() const { return isStartKey_; }
    // The argument is not read: the tile always becomes the START tile.
    void setIsStartKey(bool isStartKey);
    bool getIsLastKey() const { return isLastKey_; }
    void setIsLastKey(bool isLastKey) { isLastKey_ = isLastKey; }
    bool getIsHolding() const { return isHolding_; }
    bool getIsCompleted() const { return isCompleted_; }
    bool getIsPaused() const { return isPaused_; }

    // In the parent's space.
    engine::Rect getRect() const;
    engine::Rect getClickRect() const;

    void showOverBorderError();
    void finishClickViewChange();
    void playPianoSound();
    void playPianoSound(const SinglePianoSound& sound);

    engine::Scale9Sprite* getHoldBar() const { return holdBar_; }

    static constexpr int kStartLabelTag = 1001;

private:
    void setType(Type type);
    float worldY() const;
    void addHoldRipple();
    void showPointsLabel(int points);

    engine::Scale9Sprite* frameSprite_ = nullptr;
    engine::Scale9Sprite* bodySprite_ = nullptr;
    engine::Scale9Sprite* holdBar_ = nullptr;
    SinglePianoSound sound_;
    std::vector<SinglePianoSound> subSounds_;
    RowCol rowCol_;
    Type type_ = SHORT;
    engine::Size size_;
    // The next entry of subSounds_ to play.
    size_t subIndex_ = 0;
    int units_ = 0;
    float baseBeats_ = 0.0f;
    float holdStartY_ = 0.0f;
    int touchId_ = -1;
    bool isPaused_ = false;
    bool isHolding_ = false;
    bool isCompleted_ = false;
    bool isLastKey_ = false;
    bool isStartKey_ = false;
    bool rippleDue_ = false;
    // Starts above the 0.1 s gap between ripples, so the first note of a hold shows one at once.
    float rippleTimer_ = 1.0f;
};
