/*
 * Plays a song's score as a chain of timed actions on a host node that the caller lends.
 * playBgMusic() stops the previous run, loads the score and plays the first sound;
 * playSoundFromIndex() then queues one sound's notes and schedules itself for the next. The chain
 * ends after the last part, or goes on until stopped when looping. Beside it a frame update drains
 * Manager's note queue, registered only while music plays and is not paused. Everything hangs on
 * host_, so the music must be stopped before that node goes.
 */
#include "state/BgMusicManager.h"

#include "engine/actions/Actions.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"
#include "state/Manager.h"

#include <cmath>

BgMusicManager* BgMusicManager::getInstance()
{
    static BgMusicManager instance; // lives for the whole run
    return &instance;
}

void BgMusicManager::resetInstance()
{
    // The fields are cleared directly rather than through stopBgMusic(), which would still use the
    // old host and the scheduler.
    BgMusicManager& music = *getInstance();
    music.score_ = PianoScoreIndividuality();
    for (auto& sounds : music.partSounds_) {
        sounds.clear();
    }
    music.loop_ = false;
    music.playing_ = false;
    music.secondsPerBeat_ = {{0.0f, 0.0f, 0.0f}};
    music.song_ = -1;
    music.index_ = 0;
    music.part_ = 0;
    music.host_ = nullptr;
}

std::vector<SinglePianoSound> BgMusicManager::initTilePianoSoundsCallfunc(PianoScoreOrganization part)
{
    // The :: selects the free function; without it the method would call itself.
    return ::initTilePianoSoundsCallfunc(part);
}

void BgMusicManager::playBgMusic(engine::Node* host, int song, bool loop)
{
    if (!host) {
        return;
    }
    // Any running chain stops first: two chains would both walk the new
    // song's sounds, doubling its notes.
    stopBgMusic();
    part_ = 0;
    index_ = 0;
    loop_ = loop;
    song_ = song;
    host_ = host;
    // Host and flag are set before the first sound: playSoundFromIndex() does nothing without a
    // host, and when no part can be played it stops the music and clears the flag again. The check
    // below then keeps the frame update from being registered for silence.
    playing_ = true;
    score_ = Manager::getPianoScoreIndividuality(song);
    initTilePianoSounds();
    playSoundFromIndex(part_, index_);
    if (playing_) {
        engine::Director::getInstance().getScheduler().scheduleUpdate(this, 0, false,
                                                                      [this](float dt) { update(dt); });
    }
}

// Needs score_ and song_ to be set. At 100 bpm with tileBeats 1 and baseBeats 0.5, a tile lasts
// 0.6 s and a beat 0.6 / 0.5 = 1.2 s.
void BgMusicManager::initTilePianoSounds()
{
    const float tileBeats = Manager::getSongInfo(song_).tileBeats;
    const float secondsPerTile =
        score_.baseBpm > 0 ? 60.0f / static_cast<float>(score_.baseBpm) * tileBeats : 0.0f;
    for (size_t k = 0; k < 3; ++k) {
        partSounds_[k] = initTilePianoSoundsCallfunc(score_.organizations[k]);
        const float baseBeats = score_.organizations[k].baseBeats;
        // No usable tempo (0 bpm, 0 beats per tile): the part is passed over.
        secondsPerBeat_[k] = baseBeats > 0.0f ? secondsPerTile / baseBeats : 0.0f;
    }
}

// A beat of 0 s is refused because the chain would run through the part without any delay.
bool BgMusicManager::partPlayable(int part) const
{
    const float spb = secondsPerBeat_[static_cast<size_t>(part)];
    return !partSounds_[static_cast<size_t>(part)].empty() && std::isfinite(spb) && spb > 0.0f;
}

// Plays the sound at index or moves on to the next playable part. Parts follow in the order 0, 1,
// 2; after part 2 the walk returns to part 0 when looping and otherwise ends the music. If part 1
// is empty, the end of part 0 leads straight to sound 0 of part 2.
void BgMusicManager::playSoundFromIndex(int part, int index)
{
    if (!host_) {
        return;
    }
    int p = part;
    int i = index;
    int partsTried = 0;
    while (i >= static_cast<int>(partSounds_[static_cast<size_t>(p)].size()) || !partPlayable(p)) {
        i = 0;
        if (p < 2) {
            ++p;
        } else if (loop_) {
            p = 0;
        } else {
            stopBgMusic();
            return;
        }
        // When looping, the third move comes back to the starting part, so a single playable part
        // repeats; a fourth would mean that none is left.
        if (++partsTried > 3) {
            stopBgMusic(); // no part has a sound
            return;
        }
    }
    part_ = p;
    index_ = i;
    const SinglePianoSound& sound = partSounds_[static_cast<size_t>(p)][static_cast<size_t>(i)];
    playPianoSound(p, sound.meanCells());
    playPianoSound(p, sound.assistCells());
    const float seconds = sound.getDelayBeats() * secondsPerBeat_[static_cast<size_t>(p)];
    engine::Action* next =
        engine::Sequence::create(engine::DelayTime::create(seconds),
                                 engine::CallFunc::create([this, p, i] { playSoundFromIndex(p, i + 1); }));
    // The tag lets stopBgMusic() find this action among others that the host may be running.
    next->setTag(bgMusicActionTag);
    host_->runAction(next);
}

// Cells of 0 beats form a chord with the leader before them and do not move the time on. Beats of
// 2, 0, 1 at 0.5 s per beat give two notes at 0 s and one at 1.0 s.
void BgMusicManager::playPianoSound(int part, const std::vector<PianoScoreCell>& cells)
{
    if (!host_) {
        return;
    }
    const float spb = secondsPerBeat_[static_cast<size_t>(part)];
    float t = 0.0f;
    for (size_t c = 0; c < cells.size(); ++c) {
        const PianoScoreCell& leader = cells[c];
        auto queueAt = [this](float when, std::string file) {
            host_->runAction(
                engine::Sequence::create(engine::DelayTime::create(when), engine::CallFunc::create([file] {
                                             Manager::playPianoSoundEffect(file, false, 1.0f, 0.0f, kGain);
                                         })));
        };
        queueAt(t, leader.getFileName());
        while (c + 1 < cells.size() && cells[c + 1].beats == 0.0f) {
            ++c;
            queueAt(t, cells[c].getFileName());
        }
        t += leader.beats * spb;
    }
}

void BgMusicManager::update(float)
{
    Manager::drainPianoSounds(kGain);
}

// playing_, host_ and the sounds stay in place, so resumeBgMusic() goes on within the same sound
// instead of starting over.
void BgMusicManager::pauseBgMusic()
{
    if (!playing_ || !host_) {
        return;
    }
    // Only the host's actions hold: its own updates and touches go on.
    engine::Director::getInstance().getActionManager().pauseTarget(host_);
    engine::Director::getInstance().getScheduler().unscheduleUpdate(this);
}

void BgMusicManager::resumeBgMusic()
{
    if (!playing_ || !host_) {
        return;
    }
    engine::Director::getInstance().getActionManager().resumeTarget(host_);
    engine::Director::getInstance().getScheduler().scheduleUpdate(this, 0, false,
                                                                  [this](float dt) { update(dt); });
}

// A null host matches nothing, not even when no music has a host.
void BgMusicManager::stopBgMusic(const engine::Node* host)
{
    if (host && host == host_) {
        stopBgMusic();
    }
}

// May be called when nothing plays; it then only resets the fields. It empties partSounds_, so a
// method that calls it in the middle of a walk has to return at once.
void BgMusicManager::stopBgMusic()
{
    for (auto& sounds : partSounds_) {
        sounds.clear();
    }
    secondsPerBeat_ = {{0.0f, 0.0f, 0.0f}};
    song_ = -1;
    index_ = 0;
    part_ = 0;
    if (playing_) {
        if (host_) {
            // Has to come before host_ is forgotten below, or the chain would stay on the node.
            host_->stopActionByTag(bgMusicActionTag);
        }
        playing_ = false;
        // Asks first whether a director exists, so a late stop does not call getInstance() without
        // one.
        if (engine::Director::hasInstance()) {
            engine::Director::getInstance().getScheduler().unscheduleUpdate(this);
        }
    }
    host_ = nullptr;
}
