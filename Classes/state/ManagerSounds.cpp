// Effect sounds, the sound switch and the piano note queue.
#include "state/ManagerState.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/platform/UserDefault.h"
#include "state/SoundTables.h"

#include <algorithm>

using manager_detail::state;

namespace {
constexpr const char* kSoundSwitchKey = "__open__soundeffect__key__";
// Serves both as the limit of notes started in a frame that had early starts and as the length at
// which the queue begins to drop notes.
constexpr size_t kNotesPerDrain = 2;

// Starts queued notes, oldest first, until the frame has started its two;
// a file started already in this frame is not started again.
void startWithinFrame(float gain)
{
    auto& early = state().startedBetweenFrames;
    auto& queue = state().willPlayPianoSounds;
    while (early.size() < kNotesPerDrain && !queue.empty()) {
        std::string name = Manager::getWillPlayPianoSound();
        // A repeated file is taken off the queue without using up a start. With "a" already
        // started and "a", "b" queued, "a" is dropped, "b" starts and the frame is full.
        if (std::find(early.begin(), early.end(), name) == early.end()) {
            Manager::playSoundEffect(name, false, 1.0f, 0.0f, gain);
            early.push_back(std::move(name));
        }
    }
}
} // namespace

bool Manager::getIsOpenSoundEffect()
{
    return engine::UserDefault::getInstance().getBool(kSoundSwitchKey, true);
}

// Sounds are paused, not stopped, so those cut off by switching off go on when the switch is
// turned on again.
void Manager::setOpenSoundEffect(bool on)
{
    if (on) {
        engine::AudioPlayer::current().resumeAll();
    } else {
        engine::AudioPlayer::current().pauseAll();
    }
    engine::UserDefault::getInstance().setBool(kSoundSwitchKey, on);
}

int Manager::playSoundEffect(QzSoundEffect effect, bool loop, float pitch, float pan, float gain)
{
    const auto& names = soundEffectFileNames();
    const size_t index = static_cast<size_t>(effect);
    // An effect outside the table becomes an empty name, which the overload below answers with -1.
    // A negative value turns into a huge index and is caught by the same check.
    return playSoundEffect(index < names.size() ? names[index] : std::string(), loop, pitch, pan, gain);
}

int Manager::playSoundEffect(std::string file, bool loop, float pitch, float pan, float gain)
{
    if (file.empty() || !getIsOpenSoundEffect()) {
        return -1;
    }
    return static_cast<int>(engine::AudioPlayer::current().play(file, loop, pitch, pan, gain));
}

void Manager::stopSoundEffect(unsigned id)
{
    engine::AudioPlayer::current().stop(id);
}

void Manager::preloadEffect(std::string file)
{
    engine::AudioPlayer::current().preload(file);
}

// Only queues the note; a later drain starts it with the drain's own gain, and the unnamed
// parameters are ignored. The result is -1 even on success, since no sound id exists yet.
int Manager::playPianoSoundEffect(std::string file, bool, float, float, float)
{
    auto& queue = state().willPlayPianoSounds;
    if (file.empty() || !getIsOpenSoundEffect()) {
        return -1;
    }
    if (std::find(queue.begin(), queue.end(), file) != queue.end()) {
        return -1;
    }
    queue.push_back(file);
    // With notes of index 30 and 42 queued, adding 35 drops 30 and leaves 42, 35; the note just
    // added can be the one to go. If no queued name is in the note table, nothing is dropped and
    // the queue grows past two.
    if (queue.size() > kNotesPerDrain) {
        // The lowest note goes; names outside the note table are never chosen.
        auto lowest = queue.end();
        int lowestIndex = -1;
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            const int index = pianoNoteIndex(*it);
            if (index >= 0 && (lowestIndex < 0 || index < lowestIndex)) {
                lowest = it;
                lowestIndex = index;
            }
        }
        if (lowest != queue.end()) {
            queue.erase(lowest);
        }
    }
    return -1;
}

// An empty string means an empty queue. The drain loop can rely on that because
// playPianoSoundEffect refuses empty names.
std::string Manager::getWillPlayPianoSound()
{
    auto& queue = state().willPlayPianoSounds;
    if (queue.empty()) {
        return {};
    }
    std::string name = std::move(queue.front());
    queue.pop_front();
    return name;
}

void Manager::drainPianoSounds(float gain)
{
    auto& early = state().startedBetweenFrames;
    // Nothing was started ahead of this frame, so the whole queue is played, even when it holds
    // more than two names.
    if (early.empty()) {
        for (std::string name = getWillPlayPianoSound(); !name.empty(); name = getWillPlayPianoSound()) {
            playSoundEffect(name, false, 1.0f, 0.0f, gain);
        }
        return;
    }
    // Notes already started for this frame between frames: the frame keeps
    // its two notes and one file at most once, the rest waits a frame.
    startWithinFrame(gain);
    // Cleared only after the notes are started: the list has to count against this frame first,
    // and then leave room for the next one.
    early.clear();
}

// The started names stay listed until drainPianoSounds runs, so repeated calls between two frames
// share one limit of two notes.
void Manager::drainPianoSoundsBetweenFrames(float gain)
{
    startWithinFrame(gain);
}

// Both lists go together, as leftover started names would use up the next scene's first notes.
void Manager::clearPianoSounds()
{
    state().willPlayPianoSounds.clear();
    state().startedBetweenFrames.clear();
}

void Manager::playButtonClickSoundEffect()
{
    auto& s = state();
    if (s.buttonClickCells.empty()) {
        return; // no click melody loaded: a silent press
    }
    // The cursor lives on in the shared state, so it may lie past the end if a shorter melody has
    // been loaded since.
    if (s.buttonClickCursor >= s.buttonClickCells.size()) {
        s.buttonClickCursor = 0;
    }
    playSoundEffect(s.buttonClickCells[s.buttonClickCursor].getFileName(), false, 1.0f, 0.0f, 1.0f);
    // Three cells play as 0, 1, 2, 0. The cursor moves on even when the sound switch is off.
    s.buttonClickCursor = (s.buttonClickCursor + 1) % s.buttonClickCells.size();
}
