/*
 * Turns each audio call into one entry of a shared list, so a test can read afterwards what was
 * asked for, in what order and in which frame. The call methods go through add(), which stamps the
 * common fields, and then fill in their own. plays() and playCount() filter that same list.
 */
#include "engine/audio/RecordingAudioPlayer.h"

#include <algorithm>
#include <iterator>

namespace engine {

// The reference points into records_, so it holds only until the next call is added; callers fill
// in their fields at once.
RecordingAudioPlayer::Record& RecordingAudioPlayer::add(Call call)
{
    Record record;
    record.call = call;
    record.order = nextOrder_++;
    record.frame = frame_;
    records_.push_back(record);
    return records_.back();
}

AudioPlayer::EffectId RecordingAudioPlayer::play(const std::string& file, bool loop, float pitch, float pan,
                                                 float gain)
{
    Record& record = add(Call::Play);
    record.file = file;
    record.loop = loop;
    record.pitch = pitch;
    record.pan = pan;
    record.gain = gain;
    record.id = nextId_++;
    // After the largest unsigned value the counter wraps to 0, which means nothing played, so it
    // moves on to 1.
    if (nextId_ == kNothingPlayed) {
        nextId_ = 1;
    }
    return record.id;
}

void RecordingAudioPlayer::stop(EffectId id)
{
    add(Call::Stop).id = id;
}

void RecordingAudioPlayer::pauseAll()
{
    add(Call::PauseAll);
}

void RecordingAudioPlayer::resumeAll()
{
    add(Call::ResumeAll);
}

void RecordingAudioPlayer::preload(const std::string& file)
{
    add(Call::Preload).file = file;
}

std::vector<RecordingAudioPlayer::Record> RecordingAudioPlayer::plays() const
{
    std::vector<Record> result;
    std::copy_if(records_.begin(), records_.end(), std::back_inserter(result),
                 [](const Record& r) { return r.call == Call::Play; });
    return result;
}

size_t RecordingAudioPlayer::playCount(const std::string& file) const
{
    return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [&file](const Record& r) {
        return r.call == Call::Play && r.file == file;
    }));
}

void RecordingAudioPlayer::clear()
{
    // Order numbers, like ids, carry on from where they were, and the frame stays set.
    records_.clear();
}

} // namespace engine
