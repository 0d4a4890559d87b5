/*
 * Draws one tile and turns touches into notes and points. setPianoInfo() chooses the type and
 * setType() builds the sprites for it. A short tile is done within clickBegan(); a long one only
 * records the hold there, then update() measures how far the tile has sunk under the finger, plays
 * the notes that fall due and grows the bar. clickEnded() counts the points, called from outside
 * or by update() when the bar is full. Tiles scroll with their parent, so these distances are
 * taken in world space.
 */
#include "gameplay/NoteTile.h"

#include "engine/actions/Actions.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "state/Manager.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
const Rect kBlockInsets(58.0f, 42.0f, 61.0f, 214.0f);
const Rect kBodyInsets(80.0f, 80.0f, 25.0f, 61.0f);
const Rect kBarInsets(14.0f, 84.0f, 100.0f, 12.0f);
const Rect kTrackInsets(0.0f, 95.0f, 8.0f, 10.0f);
constexpr float kShortReach = 480.0f;
constexpr float kLongReach = 640.0f;
constexpr float kSideReach = 10.0f;
constexpr float kBarLead = 160.0f;      // the bar runs this far ahead of the finger
constexpr float kRemoveBelow = -640.0f; // top two rows below the screen
constexpr int kRippleZ = -1;

Scale9Sprite* stretchable(const std::string& frame, const Rect& insets, const Size& size)
{
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName(frame, insets);
    sprite->setAnchorPoint(Vec2(0.0f, 0.0f));
    sprite->setContentSize(size);
    return sprite;
}
} // namespace

NoteTile* NoteTile::create()
{
    return createRef<NoteTile>();
}

bool NoteTile::init()
{
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.0f, 0.0f));
    scheduleUpdate();
    return true;
}

void NoteTile::setRowCol(RowCol rowCol)
{
    rowCol_ = rowCol;
    setPositionX(kColumnWidth * static_cast<float>(rowCol.col));
}

void NoteTile::setPianoInfo(SinglePianoSound sound)
{
    sound_ = std::move(sound);
    // No tile is shorter than one row: 0.25 beats at 0.5 a row become 0.5 and make a short tile.
    if (sound_.getDelayBeats() < baseBeats_) {
        sound_.setDelayBeats(baseBeats_);
    }
    // A part without beats per row has no long tiles: one row each.
    if (!(baseBeats_ > 0.0f) || sound_.getDelayBeats() == baseBeats_) {
        units_ = 1;
        setType(SHORT);
    } else {
        subSounds_ = sound_.getSingleSound();
        // Part rows round up: 1.25 beats at 0.5 a row are 2.5 rows, so the tile is 3 rows high.
        const float rows = sound_.getDelayBeats() / baseBeats_;
        units_ = std::max(1, static_cast<int>(std::ceil(rows)));
        setType(LONG);
    }
}

void NoteTile::setType(Type type)
{
    type_ = type;
    // The sprites go with the children, so their pointers are cleared too. A START label is also
    // lost, which is why setIsStartKey() has to follow setPianoInfo().
    removeAllChildren();
    frameSprite_ = bodySprite_ = holdBar_ = nullptr;
    size_ = Size(kColumnWidth, kRowHeight * static_cast<float>(units_));
    Node::setContentSize(size_);

    frameSprite_ = stretchable("main_ui_block_short_3.png", kBlockInsets, size_);
    frameSprite_->setOpacity(150);
    frameSprite_->setVisible(false);
    addChild(frameSprite_);
    bodySprite_ = stretchable(type == SHORT ? "main_ui_block_short_1.png" : "main_ui_block_short_2.png",
                              kBodyInsets, size_);
    addChild(bodySprite_);
    if (type == SHORT) {
        return;
    }

    holdBar_ = stretchable("main_ui_block_long_tap_2.png", kBarInsets, Size(kColumnWidth, kRowHeight));
    holdBar_->setPosition(0.0f, -2.0f);
    holdBar_->setVisible(false);
    addChild(holdBar_, 3);
    Sprite* light = Sprite::createWithSpriteFrameName("main_ui_block_long_tap_effect1.png");
    light->setPosition(holdBar_->getContentSize().width / 2.0f, holdBar_->getContentSize().height - 8.0f);
    holdBar_->addChild(light, 2, "progressEffect1");

    // The track ends below the tile's top: 3 rows give 2 * 320 + 55 = 695, which from 135 reaches
    // 830 of 960.
    const float trackLength = static_cast<float>(units_ - 1) * kRowHeight + 55.0f;
    Scale9Sprite* track = Scale9Sprite::createWithSpriteFrameName("main_ui_block_long3.png", kTrackInsets);
    track->setContentSize(Size(8.0f, trackLength));
    track->setAnchorPoint(Vec2(0.5f, 0.0f));
    track->setPosition(90.0f, 135.0f);
    addChild(track, 0, "track");
    Sprite* foot = Sprite::createWithSpriteFrameName("main_ui_block_long2_3.png");
    foot->setPosition(track->getContentSize().width / 2.0f, -2.0f);
    track->addChild(foot);
    Sprite* head = Sprite::createWithSpriteFrameName("main_ui_block_long2.png");
    head->setPosition(90.0f, 135.0f);
    addChild(head, 2, "head");
}

void NoteTile::setIsStartKey(bool)
{
    isStartKey_ = true;
    const LanguageStruct& language = Manager::getLanguageStruct();
    Label* label = Label::createWithTTF(Manager::getLanguageText("START", {}), language.fontName,
                                        53.0f * language.fontScale);
    label->setTextColor(Color4B::white());
    const float width = label->getContentSize().width;
    // Fits the text to 160 units: a label 100 wide grows evenly by 1.6, one 200 wide is squeezed
    // to 0.8 in width and keeps its height. A label without width is left alone, as it would
    // divide by zero.
    if (width > 0.0f) {
        if (width < 160.0f) {
            label->setScale(160.0f / width);
        } else {
            label->setScaleX(160.0f / width);
        }
    }
    if (type_ == SHORT) {
        label->setPosition(90.0f, 160.0f);
    } else {
        label->setPosition(90.0f, 144.0f);
        label->enableOutline(Color4B(113, 118, 233, 150), 1);
    }
    addChild(label, 2, kStartLabelTag);
}

Rect NoteTile::getRect() const
{
    return Rect(getPositionX(), getPositionY(), size_.width, size_.height);
}

Rect NoteTile::getClickRect() const
{
    // The touch height does not follow the tile's height: a short tile answers up to half a row
    // above its top, a long one only in its lowest two rows. Each side reaches 10 into the next
    // column.
    return Rect(getPositionX() - kSideReach, getPositionY(), kColumnWidth + 2.0f * kSideReach,
                type_ == SHORT ? kShortReach : kLongReach);
}

float NoteTile::worldY() const
{
    const Node* parent = getParent();
    return parent ? parent->convertToWorldSpace(getPosition()).y : getPositionY();
}

bool NoteTile::clickBegan(int touchId, const Vec2& location)
{
    // A paused tile takes no touch, except the START tile, whose tap runs startKeyCallback.
    if (isPaused_ && !isStartKey_) {
        return false;
    }
    if (isStartKey_ && startKeyCallback) {
        // Called through a copy, so the callback may replace or clear the member while it runs.
        const auto callback = startKeyCallback;
        callback();
        removeChildByTag(kStartLabelTag);
    }
    if (type_ == SHORT) {
        playPianoSound();
        finishClickViewChange();
        if (scoreCallback) {
            scoreCallback(1);
        }
        return true;
    }
    touchId_ = touchId;
    isHolding_ = true;
    const Node* parent = getParent();
    const float fingerAbove = (parent ? parent->convertToNodeSpace(location).y : location.y) - getPositionY();
    // The finger's height in world space: a base at 200 touched 100 above it gives 300. It stays
    // fixed while the tile sinks, so update() gets the distance by subtracting worldY().
    holdStartY_ = worldY() + fingerAbove;
    if (holdBar_) {
        holdBar_->setVisible(true);
    }
    return true;
}

void NoteTile::update(float dt)
{
    if (isPaused_) {
        return;
    }
    dt = std::clamp(dt, 0.0f, 0.05f);
    if (isHolding_) {
        const float d = holdStartY_ - worldY();
        // Distance becomes beats: 480 units at 0.5 beats a row are 0.75, so a note at 0.5 is due.
        // At most one note is played per frame; a second one that is due waits for the next.
        if (subIndex_ < subSounds_.size() &&
            subSounds_[subIndex_].getDelayBeats() < d / kRowHeight * baseBeats_) {
            playPianoSound(subSounds_[subIndex_]);
            ++subIndex_;
        }
        if (!isCompleted_ && holdBar_) {
            float h = d + kBarLead;
            if (h > size_.height) {
                h = size_.height;
                isCompleted_ = true;
                // The full height is set before clickEnded(), which counts the points from the bar
                // and may then remove it; hence the new test of holdBar_ below.
                holdBar_->setContentSize(Size(holdBar_->getContentSize().width, h));
                clickEnded(touchId_);
            } else {
                holdBar_->setContentSize(Size(holdBar_->getContentSize().width, h));
            }
        }
        if (holdBar_) {
            if (Node* light = holdBar_->getChildByName("progressEffect1")) {
                light->setPosition(holdBar_->getContentSize().width / 2.0f,
                                   holdBar_->getContentSize().height - 8.0f);
            }
            rippleTimer_ += dt;
            if (rippleDue_ && rippleTimer_ >= 0.1f) {
                rippleTimer_ = 0.0f;
                rippleDue_ = false;
                addHoldRipple();
            }
        }
    }
    if (worldY() + size_.height < kRemoveBelow) {
        // The last holder may be the parent: keep this alive to the end of the frame.
        retain();
        autorelease();
        if (removeCallback) {
            removeCallback(this);
        }
        removeFromParent();
    }
}

void NoteTile::addHoldRipple()
{
    Node* light = holdBar_->getChildByName("progressEffect1");
    if (!light) {
        return;
    }
    Sprite* ripple = Sprite::createWithSpriteFrameName("main_ui_block_long2_1.png");
    ripple->setPosition(light->getContentSize().width / 2.0f, light->getContentSize().height / 2.0f);
    ripple->setScale(0.3f);
    light->addChild(ripple, kRippleZ);
    ripple->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.2f, 2.5f), FadeOut::create(0.2f)),
                                       RemoveSelf::create()));
}

bool NoteTile::clickEnded(int touchId)
{
    // touchId_ is -1 outside a hold, and a short tile never sets it, so a touch that holds nothing
    // here is turned away.
    if (touchId != touchId_) {
        return false;
    }
    // The callback may drop the last reference while members are still used below; autorelease()
    // gives the extra one back later.
    retain();
    autorelease();
    if (removeCallback) {
        removeCallback(this);
    }
    isHolding_ = false;
    if (scoreCallback) {
        const double barHeight = holdBar_ ? holdBar_->getContentSize().height : 0.0;
        // One point a full row. Dividing by slightly less than 320 keeps a row that rounding left
        // a little short: 960 gives 3, while an early release at 500 gives 1 and at 260 gives 0.
        const int points = static_cast<int>(barHeight / (320.0 - 0.5));
        scoreCallback(points);
        if (isCompleted_) {
            setCascadeOpacityEnabled(false);
            if (holdBar_) {
                holdBar_->setVisible(false);
            }
            // This removes the bar and the other extra children, so the height is read before it
            // and the points label added after it.
            finishClickViewChange();
            showPointsLabel(points);
        }
    }
    touchId_ = -1;
    return true;
}

void NoteTile::showPointsLabel(int points)
{
    const LanguageStruct& language = Manager::getLanguageStruct();
    Label* label = Label::createWithTTF("+" + std::to_string(points), language.fontName, 66.0f);
    label->setTextColor(Color4B(253, 225, 102, 255));
    label->setPosition(90.0f, size_.height + 60.0f);
    addChild(label, 4);
    label->runAction(
        Sequence::create(Spawn::create(FadeOut::create(0.5f), Sequence::create(ScaleTo::create(0.2f, 1.4f),
                                                                               ScaleTo::create(0.3f, 1.0f))),
                         RemoveSelf::create()));
}

void NoteTile::pause(bool paused)
{
    // Sets only the flag that clickBegan() and update() test; actions already running are not
    // touched here.
    isPaused_ = paused;
}

void NoteTile::showOverBorderError()
{
    runAction(Blink::create(1.0f, 3));
}

void NoteTile::finishClickViewChange()
{
    if (type_ == LONG) {
        // Collected first, since removing a child changes the list being walked.
        std::vector<Node*> others;
        for (Node* child : getChildren()) {
            if (child != frameSprite_ && child != bodySprite_) {
                others.push_back(child);
            }
        }
        for (Node* child : others) {
            removeChild(child);
        }
    }
    if (frameSprite_) {
        frameSprite_->setVisible(true);
        frameSprite_->runAction(FadeTo::create(0.5f, 200));
    }
    if (bodySprite_) {
        bodySprite_->runAction(FadeOut::create(0.25f));
    }
    // The bar has just been removed and its pointer would dangle. The body is still a child, but
    // without its pointer a second call starts no second fade.
    if (type_ == LONG) {
        holdBar_ = nullptr;
        bodySprite_ = nullptr;
    }
}

void NoteTile::playPianoSound()
{
    playPianoSound(sound_);
}

void NoteTile::playPianoSound(const SinglePianoSound& sound)
{
    if (sound.getIsEmpty()) {
        return;
    }
    // An empty sound has returned by now, so it asks update() for no ripple.
    rippleDue_ = true;
    for (const auto* cells : {&sound.meanCells(), &sound.assistCells()}) {
        for (const PianoScoreCell& cell : *cells) {
            // A cell without a note name (an empty score piece) has no file to play.
            if (cell.isRest || cell.name.empty()) {
                continue;
            }
            Manager::playPianoSoundEffect(cell.getFileName(), false, 1.0f, 0.0f, 1.0f);
        }
    }
}
