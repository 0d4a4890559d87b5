#pragma once

#include "engine/base/Ref.h"
#include "records/PianoScore.h"
#include "state/SinglePianoSound.h"

#include <array>
#include <vector>

namespace engine {
class Node;
}

// The menu piano: plays the last song's score as notes through the note
// queue, at a lower gain, on timed actions of a host node.
class BgMusicManager : public engine::Ref {
public:
    static constexpr int bgMusicActionTag = 666666;
    static constexpr float kGain = 0.4f;

    static BgMusicManager* getInstance();
    // Back to the first-use state, forgetting the host and schedule of a run
    // that has ended (a test's engine is gone with it).
    static void resetInstance();

    void playBgMusic(engine::Node* host, int song, bool loop);
    void pauseBgMusic();
    void resumeBgMusic();
    void stopBgMusic();
    // Stops only the playback `host` started: a leaving screen must not stop
    // the music its successor, built before it left, has just begun.
    void stopBgMusic(const engine::Node* host);

    void initTilePianoSounds();
    std::vector<SinglePianoSound> initTilePianoSoundsCallfunc(PianoScoreOrganization part);
    void playSoundFromIndex(int part, int index);
    void playPianoSound(int part, const std::vector<PianoScoreCell>& cells);

    bool isPlaying() const { return playing_; }
    const engine::Node* getHost() const { return host_; }
    int getSong() const { return song_; }
    int getPart() const { return part_; }
    int getIndex() const { return index_; }

private:
    BgMusicManager() = default;
    void update(float dt);
    bool partPlayable(int part) const;

    PianoScoreIndividuality score_;
    std::array<std::vector<SinglePianoSound>, 3> partSounds_;
    bool loop_ = false;
    bool playing_ = false;
    std::array<float, 3> secondsPerBeat_{{0.0f, 0.0f, 0.0f}};
    int song_ = -1;
    int index_ = 0;
    int part_ = 0;
    engine::Node* host_ = nullptr; // not owned: its screen stops the music before it goes
};
