#pragma once

#include "engine/core/Layer.h"
#include "engine/ui/Widget.h"
#include "records/PianoScore.h"
#include "state/SinglePianoSound.h"

#include <array>
#include <vector>

namespace engine {
class Button;
class Node;
class Scene;
} // namespace engine

// The intro of the very first run: three texts, then a spinning disk with
// song 1 and its play button, over a demo song played as piano notes.
class Start : public engine::Layer {
public:
    static constexpr int kDemoSong = 16;
    static constexpr int kFirstSong = 1;

    static engine::Scene* createScene();
    static Start* create();
    bool init() override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    ~Start() override;

    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void initTilePianoSounds();
    std::vector<SinglePianoSound> initTilePianoSoundsCallfunc(const PianoScoreOrganization& part);
    void playSoundFromIndex(int part, int index);
    void playPianoSound(int part, const std::vector<PianoScoreCell>& cells);

    const std::array<std::vector<SinglePianoSound>, 3>& getPartSounds() const { return partSounds; }
    const std::array<float, 3>& getSecondsPerBeat() const { return secondsPerBeat; }

private:
    bool partPlayable(int part) const;

    engine::Node* rootNode = nullptr;
    engine::Node* bg1 = nullptr;
    engine::Node* bg2 = nullptr;
    engine::Button* playButton = nullptr;
    PianoScoreIndividuality score;
    std::array<std::vector<SinglePianoSound>, 3> partSounds;
    std::array<float, 3> secondsPerBeat{{0.0f, 0.0f, 0.0f}};
};
