#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Widget.h"
#include "records/PianoScore.h"
#include "state/SinglePianoSound.h"
#include "ui/BaseDialogLayer.h"

#include <array>
#include <functional>
#include <vector>

namespace engine {
class EventListenerTouchOneByOne;
class Node;
class Text;
} // namespace engine

// The song preview: plays the song's three parts as notes, looping, with
// a progress dot the player drags to seek. The menu music pauses while it
// plays. The bounce animation.
class AuditionDialogLayer : public BaseDialogLayer {
public:
    // The unlock (or play) button's request.
    std::function<void(AuditionDialogLayer*, int)> unlockCallback;

    static AuditionDialogLayer* create(int song);
    ~AuditionDialogLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void backClick() override;
    bool init(int song);

    void playSoundFromIndex(int part, int index);
    void playSoundFromPercent(float fraction);
    void playPianoSound(int part, std::vector<PianoScoreCell> cells);

    float getTotalTime() const { return totalTime_; }
    float getSecondsPerBeat(int part) const { return secondsPerBeat_.at(static_cast<size_t>(part)); }
    float getBeatsPerPart(int part) const { return beatsPerPart_.at(static_cast<size_t>(part)); }
    const std::vector<SinglePianoSound>& getTileSounds(int part) const
    {
        return tileSounds_.at(static_cast<size_t>(part));
    }
    // The tile sound playing now, (part, index); (-1, -1) before any.
    std::pair<int, int> getPlaying() const { return {playingPart_, playingIndex_}; }

    // "%02d:%02d" of whole minutes and seconds; negative or non-finite as 0.
    static std::string formatTime(float seconds);

private:
    void initTilePianoSounds();
    bool partPlayable(int part) const;
    // Time from the song's start to the tile's start.
    float tileStartTime(int part, int index) const;
    void resetDot();
    void placeDotAt(float seconds);
    // Halts playback and drops the notes already scheduled.
    void stopPreview();
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

    engine::Node* root_ = nullptr;
    engine::Widget* closeButton_ = nullptr;
    engine::Widget* unlockButton_ = nullptr;
    engine::Node* timeProgressBar_ = nullptr;
    engine::Widget* progress_ = nullptr;
    engine::Node* dot_ = nullptr;
    engine::Text* currentTimeText_ = nullptr;
    PianoScoreIndividuality score_;
    std::array<std::vector<SinglePianoSound>, 3> tileSounds_;
    std::array<float, 3> beatsPerPart_{{0.0f, 0.0f, 0.0f}};
    float totalTime_ = 0.0f;
    std::array<float, 3> secondsPerBeat_{{0.0f, 0.0f, 0.0f}};
    int song_ = 0;

    int playingPart_ = -1;
    int playingIndex_ = -1;
    bool stopped_ = false; // once the preview has given way to the menu music
    bool closing_ = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> dotListener_;
};
