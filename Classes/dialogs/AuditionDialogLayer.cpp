/*
 * Turns a song's three score parts into lists of tile sounds and plays them as a chain of timed
 * actions: playSoundFromIndex starts one tile and schedules the next. The dot's x position is the
 * shared clock: a move action advances it, update() turns it into the time text and bar width, and
 * a drag changes it and restarts the chain through playSoundFromPercent. initTilePianoSounds has
 * to run before the total time is summed or anything is played. Once stopPreview has set stopped_,
 * no further tile starts.
 */
#include "dialogs/AuditionDialogLayer.h"

#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "state/BgMusicManager.h"
#include "state/Manager.h"
#include "state/SongListOrder.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace engine;

namespace {

// NaN already fails the comparison with 0, but infinity would pass it, hence the finite test.
bool positiveFinite(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

} // namespace

AuditionDialogLayer* AuditionDialogLayer::create(int song)
{
    return createRef<AuditionDialogLayer>(song);
}

AuditionDialogLayer::~AuditionDialogLayer() = default;

std::string AuditionDialogLayer::formatTime(float seconds)
{
    // Fractions are cut off, so 125.9 gives 125 and "02:05". The finite test comes before the cast
    // because converting NaN or infinity to int is undefined.
    const int whole = std::isfinite(seconds) && seconds > 0.0f ? static_cast<int>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
    return text;
}

bool AuditionDialogLayer::init(int song)
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    totalTime_ = 0.0f;
    song_ = song;
    // Both ways out of the preview, backClick and the unlock button, resume this music.
    BgMusicManager::getInstance()->pauseBgMusic();
    scheduleUpdate();

    root_ = loadLayout("auditionDialogLayer.csb");
    Node* bg = panel_;
    if (!bg) {
        bg = root_; // a broken layout: nothing to show, nothing to crash on
    }
    closeButton_ = bg->getChildByName<Widget>("closeButton");
    unlockButton_ = bg->getChildByName<Widget>("unlockButton");
    timeProgressBar_ = bg->getChildByName("timeProgressBar");
    currentTimeText_ = bg->getChildByName<Text>("currentTimeText");
    if (timeProgressBar_) {
        dot_ = timeProgressBar_->getChildByName("dot");
        progress_ = timeProgressBar_->getChildByName<Widget>("progress");
    }
    if (progress_) {
        // Lets update() set the bar's width freely instead of the widget taking its picture's
        // size.
        progress_->ignoreContentAdaptWithSize(false);
    }
    for (Widget* button : {closeButton_, unlockButton_}) {
        if (button) {
            button->setTouchEnabled(true);
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }

    const SongBasicInfo info = Manager::getSongInfo(song);
    SetLanguageTextNoChangeStr(bg->getChildByName<Text>("nameText"),
                               std::to_string(info.id) + "." + info.name, 520.0f);

    if (auto* picture = bg->getChildByName<Sprite>("picture")) {
        if (!info.pictureFile.empty()) {
            picture->setSpriteFrame(info.pictureFile);
        }
        // Removing the picture from its parent may drop its last reference; this one holds it
        // until the clip has it as a child.
        RefPtr<Sprite> keep(picture);
        const Vec2 at = picture->getPosition();
        picture->removeFromParentAndCleanup(false);
        Sprite* stencil = Sprite::createWithSpriteFrameName("listen_ui_picture_background.png");
        if (!stencil) {
            stencil = Sprite::create();
        }
        stencil->setScale(0.98f);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(0.0f);
        clip->setInverted(false);
        clip->setContentSize(stencil->getContentSize());
        // The picture's position now counts from the clip, so it goes to the origin and the clip
        // takes over its old place in the panel.
        picture->setPosition(Vec2(0.0f, 0.0f));
        clip->addChild(picture, 0);
        clip->setPosition(at);
        bg->addChild(clip, 0);
        // The clip is added later at z 0 and could cover the shadow, so the shadow moves up to z
        // 1.
        if (Node* shadow = bg->getChildByName("pictureShadow")) {
            shadow->setLocalZOrder(1);
        }
        // One turn every 10 s; only the picture turns, while the clip and its stencil stay still.
        picture->runAction(RepeatForever::create(RotateBy::create(10.0f, 360.0f)));
    }

    Text* unlockText = unlockButton_ ? unlockButton_->getChildByName<Text>("text") : nullptr;
    if (unlockText && song_list::IsSongUnlocked(song)) {
        unlockText->setString("Play");
    }

    score_ = Manager::getPianoScoreIndividuality(song);
    // Fills the beat counts and times per beat that the sum below reads.
    initTilePianoSounds();
    for (size_t part = 0; part < 3; ++part) {
        totalTime_ += beatsPerPart_[part] * secondsPerBeat_[part];
    }
    SetLanguageTextNoChangeStr(bg->getChildByName<Text>("totalTimeText"), formatTime(totalTime_), -1.0f);
    runBounceOpen();
    SetLanguageText(unlockText, "", -1.0f);
    update(0.0f);
    playSoundFromIndex(0, 0);
    return true;
}

void AuditionDialogLayer::initTilePianoSounds()
{
    const float tileBeats = Manager::getSongInfo(song_).tileBeats;
    const float secondsPerTile =
        score_.baseBpm > 0 ? 60.0f / static_cast<float>(score_.baseBpm) * tileBeats : 0.0f;
    for (size_t part = 0; part < 3; ++part) {
        const PianoScoreOrganization& organization = score_.organizations[part];
        tileSounds_[part] = initTilePianoSoundsCallfunc(organization);
        // A tempo, tile factor or base beats of 0 would divide by zero: such a part is skipped.
        const float perBeat =
            positiveFinite(organization.baseBeats) ? secondsPerTile / organization.baseBeats : 0.0f;
        // Checked again after the division, which can still give 0 from a missing tempo or
        // overflow on a tiny baseBeats.
        secondsPerBeat_[part] = positiveFinite(perBeat) ? perBeat : 0.0f;
        float beats = 0.0f;
        for (const SinglePianoSound& sound : tileSounds_[part]) {
            // Negative delays count as 0 here, in playback and in seeking alike, so the summed
            // length matches the time played.
            beats += std::max(0.0f, sound.getDelayBeats());
        }
        // A part without a usable tempo gets 0 beats, so it adds nothing to the total time and
        // partPlayable rejects it.
        beatsPerPart_[part] = secondsPerBeat_[part] > 0.0f ? beats : 0.0f;
    }
}

bool AuditionDialogLayer::partPlayable(int part) const
{
    const auto index = static_cast<size_t>(part);
    return secondsPerBeat_[index] > 0.0f && beatsPerPart_[index] > 0.0f && !tileSounds_[index].empty();
}

// Adds the full length of the earlier parts to the delays of the tiles before index. If part 0
// lasts 16 s and 3 beats precede the tile in part 1 at 0.5 s per beat, the result is 17.5 s. An
// index past the list gives the part's end.
float AuditionDialogLayer::tileStartTime(int part, int index) const
{
    float seconds = 0.0f;
    for (int earlier = 0; earlier < part; ++earlier) {
        seconds +=
            beatsPerPart_[static_cast<size_t>(earlier)] * secondsPerBeat_[static_cast<size_t>(earlier)];
    }
    const auto& sounds = tileSounds_[static_cast<size_t>(part)];
    float beats = 0.0f;
    for (int tile = 0; tile < index && static_cast<size_t>(tile) < sounds.size(); ++tile) {
        beats += std::max(0.0f, sounds[static_cast<size_t>(tile)].getDelayBeats());
    }
    return seconds + beats * secondsPerBeat_[static_cast<size_t>(part)];
}

void AuditionDialogLayer::resetDot()
{
    if (dot_) {
        dot_->stopAllActions();
        dot_->setPositionX(0.0f);
    }
}

void AuditionDialogLayer::placeDotAt(float seconds)
{
    if (dot_ && timeProgressBar_ && totalTime_ > 0.0f) {
        // On a bar 400 wide, 10 s of a 40 s song puts the dot at 100.
        dot_->setPositionX(timeProgressBar_->getContentSize().width * seconds / totalTime_);
    }
}

// Each call queues its own successor, so only one chain may run at a time; a seek therefore stops
// the layer's actions before calling this.
void AuditionDialogLayer::playSoundFromIndex(int part, int index)
{
    if (stopped_ || part < 0 || part > 2 || index < 0) {
        return;
    }
    // Past a part's last tile, or on a part that cannot play: the next part,
    // and after part 2 the start again.
    for (int tries = 0; tries < 4; ++tries) {
        if (static_cast<size_t>(index) < tileSounds_[static_cast<size_t>(part)].size() &&
            partPlayable(part)) {
            break;
        }
        index = 0;
        if (part < 2) {
            ++part;
        } else {
            part = 0;
            resetDot();
        }
        if (tries == 3) {
            return; // no part can play
        }
    }
    if (part == 0 && index == 0) {
        resetDot();
    }
    playingPart_ = part;
    playingIndex_ = index;
    const SinglePianoSound& sound = tileSounds_[static_cast<size_t>(part)][static_cast<size_t>(index)];
    const float duration = std::max(0.0f, sound.getDelayBeats()) * secondsPerBeat_[static_cast<size_t>(part)];
    const float barWidth = timeProgressBar_ ? timeProgressBar_->getContentSize().width : 0.0f;
    // The tile's share of the bar: with a width of 400 and a 40 s song, a tile of 0.5 s moves the
    // dot by 5.
    const float step = totalTime_ > 0.0f ? barWidth / totalTime_ * duration : 0.0f;
    // Both calls count their offsets from now, so the main and the assist notes of a tile start
    // together.
    playPianoSound(part, sound.meanCells());
    playPianoSound(part, sound.assistCells());
    // Runs on the layer itself, so stopAllActions cancels the next tile together with the notes
    // still scheduled.
    runAction(Sequence::create(DelayTime::create(duration), CallFunc::create([this, part, index] {
                                   playSoundFromIndex(part, index + 1);
                               })));
    if (dot_) {
        dot_->runAction(MoveBy::create(duration, Vec2(step, 0.0f)));
    }
}

// Plays the cells in sequence, where a cell of 0 beats sounds together with the one before it.
// Beats 1, 0, 2 at 0.5 s per beat start the first two cells now and the third after 0.5 s.
void AuditionDialogLayer::playPianoSound(int part, std::vector<PianoScoreCell> cells)
{
    const float perBeat = secondsPerBeat_[static_cast<size_t>(part)];
    float offset = 0.0f;
    for (size_t i = 0; i < cells.size(); ++i) {
        std::vector<std::string> files{cells[i].getFileName()};
        // Taken before the inner loop moves i on to the chord's later cells, whose beats are 0.
        const float step = std::max(0.0f, cells[i].beats) * perBeat;
        while (i + 1 < cells.size() && cells[i + 1].beats == 0.0f) {
            files.push_back(cells[++i].getFileName());
        }
        // The file names are captured by value because a delayed request runs after this function
        // has returned.
        const auto request = [files] {
            for (const std::string& file : files) {
                Manager::playPianoSoundEffect(file, false, 1.0f, 0.0f, 1.0f);
            }
        };
        if (offset <= 0.0f) {
            request(); // the first notes of the tile sound now
        } else {
            runAction(Sequence::create(DelayTime::create(offset), CallFunc::create(request)));
        }
        offset += step;
    }
}

// Finds the tile that spans the wanted time and plays it from its beginning. With 40 s in total, a
// fraction of 0.53 means 21.2 s; if part 0 lasts 16 s and part 1 has tiles of 0.5 s, that is 5.2 s
// into part 1, so tile 10 starts and the dot snaps back to 21 s.
void AuditionDialogLayer::playSoundFromPercent(float fraction)
{
    // Cancels the queued next tile and delayed notes; otherwise the old chain would go on beside
    // the new one.
    stopAllActions();
    if (dot_) {
        dot_->stopAllActions();
    }
    const float target = totalTime_ * (std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f);
    float partStart = 0.0f;
    for (int part = 0; part < 3; ++part) {
        const float partTime =
            beatsPerPart_[static_cast<size_t>(part)] * secondsPerBeat_[static_cast<size_t>(part)];
        // The strict comparison passes over parts of zero length.
        if (partStart + partTime > target) {
            const float into = target - partStart;
            const auto& sounds = tileSounds_[static_cast<size_t>(part)];
            float beats = 0.0f;
            for (size_t tile = 0; tile < sounds.size(); ++tile) {
                beats += std::max(0.0f, sounds[tile].getDelayBeats());
                if (beats * secondsPerBeat_[static_cast<size_t>(part)] > into) {
                    // The dot goes back to where the tile's notes begin.
                    placeDotAt(tileStartTime(part, static_cast<int>(tile)));
                    playSoundFromIndex(part, static_cast<int>(tile));
                    return;
                }
            }
            break;
        }
        partStart += partTime;
    }
    // Reached when no tile ends after the target, as with a fraction of 1: the preview starts
    // over.
    playSoundFromIndex(0, 0);
}

void AuditionDialogLayer::update(float)
{
    // Without a dot or bar there is no position to show, but the requested notes still have to be
    // drained each frame.
    if (!dot_ || !timeProgressBar_) {
        if (!stopped_) {
            Manager::drainPianoSounds(1.0f);
        }
        return;
    }
    const float width = timeProgressBar_->getContentSize().width;
    // The dot's move can carry it slightly past the end; holding it at the width keeps the shown
    // time within the total.
    if (dot_->getPositionX() > width) {
        dot_->setPositionX(width);
    }
    const float x = dot_->getPositionX();
    if (currentTimeText_ && width > 0.0f) {
        currentTimeText_->setString(formatTime(x / width * totalTime_));
    }
    if (progress_) {
        progress_->setContentSize(Size(std::max(0.0f, x), progress_->getContentSize().height));
    }
    if (!stopped_) {
        Manager::drainPianoSounds(1.0f);
    }
}

void AuditionDialogLayer::onEnter()
{
    BaseDialogLayer::onEnter();
    Node* bg = root_ ? root_->getChildByName("bg") : nullptr;
    if (!bg || dotListener_) {
        return;
    }
    dotListener_ = EventListenerTouchOneByOne::create();
    dotListener_->setSwallowTouches(true);
    dotListener_->onTouchBegan = [this](Touch* touch, Event*) {
        if (closing_ || stopped_ || !dot_ || !timeProgressBar_) {
            return false;
        }
        // The dot's position is relative to the bar, so it is converted to world space to compare
        // with the touch. The touch area reaches 50 units to each side of it.
        const Vec2 centre = timeProgressBar_->convertToWorldSpace(dot_->getPosition());
        const Rect square(centre.x - 50.0f, centre.y - 50.0f, 100.0f, 100.0f);
        if (!square.containsPoint(touch->getLocation())) {
            return false;
        }
        // Playback halts while the dot is held, so no move action works against the finger; the
        // end of the touch starts it again.
        stopAllActions();
        dot_->stopAllActions();
        return true;
    };
    dotListener_->onTouchMoved = [this](Touch* touch, Event*) {
        const float width = timeProgressBar_->getContentSize().width;
        dot_->setPositionX(std::clamp(dot_->getPositionX() + touch->getDelta().x, 0.0f, width));
    };
    dotListener_->onTouchEnded = [this](Touch*, Event*) {
        const float width = timeProgressBar_->getContentSize().width;
        if (!stopped_) {
            playSoundFromPercent(width > 0.0f ? dot_->getPositionX() / width : 0.0f);
        }
    };
    // A cancelled touch has halted playback too, so it needs the same restart.
    dotListener_->onTouchCancelled = dotListener_->onTouchEnded;
    getEventDispatcher().addEventListenerWithSceneGraphPriority(dotListener_.get(), bg);
}

void AuditionDialogLayer::onExit()
{
    // Clearing the pointer lets the next onEnter register a fresh listener.
    if (dotListener_) {
        getEventDispatcher().removeEventListener(dotListener_.get());
        dotListener_ = nullptr;
    }
    BaseDialogLayer::onExit();
}

void AuditionDialogLayer::stopPreview()
{
    if (stopped_) {
        return;
    }
    stopped_ = true;
    stopAllActions();
    if (dot_) {
        dot_->stopAllActions();
    }
    // Notes of the preview still waiting would sound under the menu music.
    Manager::clearPianoSounds();
}

void AuditionDialogLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    if (closing_) {
        return;
    }
    auto* button = dynamic_cast<Widget*>(sender);
    if (button == closeButton_) {
        HandleButtonPress(
            button, type, [this] { backClick(); }, false);
    } else if (button == unlockButton_) {
        HandleButtonPress(
            button, type,
            [this] {
                // The preview is silent and the menu music back before the callback runs, whatever
                // it then does with this layer.
                stopPreview();
                BgMusicManager::getInstance()->resumeBgMusic();
                if (unlockCallback) {
                    const auto callback = unlockCallback;
                    callback(this, song_);
                }
            },
            false);
    }
}

void AuditionDialogLayer::backClick()
{
    if (closing_) {
        return;
    }
    // Also makes the buttons and the dot ignore touches during the closing animation.
    closing_ = true;
    notifyClosed();
    stopPreview();
    BgMusicManager::getInstance()->resumeBgMusic();
    runBounceClose();
}
