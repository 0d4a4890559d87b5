/*
 * Builds the intro layer from startScene.csb and runs two things side by side: a timed animation
 * of texts and panel, and a demo score played note by note. init() checks the required nodes,
 * starts the animations, turns the score into sounds for three parts and plays the first one. From
 * then on playSoundFromIndex() queues the notes of one sound and schedules itself for the next,
 * while update() drains Manager's note queue each frame. The chain and its notes are actions of
 * this layer, so buttonTouch() can end both with stopAllActions() before it starts the first song.
 */
#include "scenes/Start.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"
#include "ui/LanguageText.h"

#include <cmath>

using namespace engine;

namespace {
constexpr const char* kLoadingSheet = "loading.plist";

// The panel fades as one: every node under it passes its opacity on.
void cascadeOpacityDown(Node* node)
{
    node->setCascadeOpacityEnabled(true);
    for (Node* child : node->getChildren()) {
        cascadeOpacityDown(child);
    }
}

// Adds the sheet only when it is not loaded yet, so init() and onEnter() can both call it in
// either state.
void ensureLoadingSheet()
{
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    if (!frames.isSpriteFramesWithFileLoaded(kLoadingSheet)) {
        frames.addSpriteFramesWithFile(kLoadingSheet);
    }
}
} // namespace

// When create() gives no layer, the caller still gets a scene, just an empty one.
Scene* Start::createScene()
{
    Scene* scene = Scene::create();
    if (Start* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

Start* Start::create()
{
    return createRef<Start>();
}

Start::~Start() = default;

bool Start::init()
{
    if (!Layer::init()) {
        return false;
    }
    // Loaded ahead of the layout and the sprites below, which look their frames up by name.
    ensureLoadingSheet();
    rootNode = LayoutReader::createNode("startScene.csb");
    addChild(rootNode);
    bg1 = rootNode->getChildByName("bg1");
    bg2 = rootNode->getChildByName("bg2");
    if (!bg1 || !bg2) {
        log("Start: startScene.csb lacks bg1 or bg2");
        return false;
    }
    auto* nameText = bg2->getChildByName<Text>("nameText");
    Node* diskNode = bg2->getChildByName("diskNode");
    playButton = bg2->getChildByName<Button>("playButton");
    if (!nameText || !diskNode || !playButton) {
        log("Start: startScene.csb lacks bg2/nameText, diskNode or playButton");
        return false;
    }

    const SongBasicInfo song = Manager::getSongInfo(kFirstSong);
    Sprite* picture = Sprite::createWithSpriteFrameName(song.pictureFile);
    picture->setScale(2.0f);
    Sprite* stencil = Sprite::createWithSpriteFrameName("loading_ui_yuan.png");
    stencil->setScale(1.66f);
    // The stencil's alpha cuts the picture to its shape. The clip is a child of diskNode, so the
    // endless rotation further down turns the picture with it, and z-order -1 places it beneath
    // children of the default order 0.
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.0f);
    clip->setInverted(false);
    clip->setContentSize(stencil->getContentSize());
    clip->addChild(picture, 0);
    diskNode->addChild(clip, -1);

    // Stays disabled until the panel has faded in, so a tap on the still invisible button does
    // nothing.
    playButton->setEnabled(false);
    playButton->addTouchEventListener(
        [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });

    if (auto* label = playButton->getChildByName<Text>("text")) {
        SetLanguageText(label, "", 280);
    }
    if (auto* label = bg2->getChildByName<Text>("text")) {
        SetLanguageText(label, "", 600);
    }
    SetLanguageTextNoChangeStr(nameText, song.name, 650);

    // Runs after the clip and picture are attached, because the walk only reaches nodes that exist
    // now. Opacity 0 on bg2 then hides the whole panel at once.
    cascadeOpacityDown(bg2);
    bg2->setOpacity(0);

    auto* text1 = bg1->getChildByName("text1");
    auto* text2 = bg1->getChildByName("text2");
    auto* text3 = bg1->getChildByName("text3");
    // The three texts are optional, unlike the nodes checked above: a missing one is skipped and
    // the others keep their timing.
    for (Node* text : {text1, text2, text3}) {
        if (text) {
            text->setOpacity(0);
            text->setLocalZOrder(2);
            if (auto* label = dynamic_cast<Text*>(text)) {
                SetLanguageText(label, "", 680);
            }
        }
    }
    // Starts 200 above its place and moves down by the same 200, so it ends where the layout put
    // it. It begins at 0.5 s, is opaque at 1.5 s and comes to rest at 2.0 s.
    if (text1) {
        text1->setPositionY(text1->getPositionY() + 200.0f);
        text1->runAction(
            Sequence::create(DelayTime::create(0.5f),
                             Spawn::create(FadeIn::create(1.0f), MoveBy::create(1.5f, Vec2(0, -200)))));
    }
    // Begins at 2.5 s, overshoots to 1.1 by 3.5 s and settles at scale 1.0 by 3.7 s.
    if (text2) {
        text2->setScale(0.0f);
        text2->runAction(Sequence::create(DelayTime::create(2.5f),
                                          Spawn::create(FadeIn::create(1.0f), ScaleTo::create(1.0f, 1.1f)),
                                          ScaleTo::create(0.2f, 1.0f)));
    }
    if (text3) {
        text3->runAction(Sequence::create(DelayTime::create(4.5f), FadeIn::create(1.0f)));
    }
    diskNode->runAction(RepeatForever::create(RotateBy::create(20.0f, 360.0f)));
    Button* button = playButton;
    // The fade ends at 10.0 + 0.5 = 10.5 s, and only then does the button take touches.
    bg2->runAction(Sequence::create(DelayTime::create(10.0f), FadeIn::create(0.5f),
                                    CallFunc::create([button] { button->setEnabled(true); })));

    // The order matters: initTilePianoSounds() reads score, and playSoundFromIndex() reads the
    // sounds and tempos it fills.
    score = Manager::getPianoScoreIndividuality(kDemoSong);
    initTilePianoSounds();
    playSoundFromIndex(0, 0);
    scheduleUpdate();
    return true;
}

void Start::onEnter()
{
    Layer::onEnter();
    // The loading scene frees this sheet as it leaves, after this scene was built.
    ensureLoadingSheet();
}

// The leading :: picks the free function of the same name; without it this method would call
// itself forever.
std::vector<SinglePianoSound> Start::initTilePianoSoundsCallfunc(const PianoScoreOrganization& part)
{
    return ::initTilePianoSoundsCallfunc(part);
}

// Fills partSounds and secondsPerBeat from score. At 120 bpm with tileBeats 1 and baseBeats 0.5, a
// tile lasts 60 / 120 * 1 = 0.5 s and a beat 0.5 / 0.5 = 1.0 s. A baseBpm or baseBeats that is not
// above 0 gives 0 s per beat instead of a division by zero, and partPlayable() then rejects the
// part.
void Start::initTilePianoSounds()
{
    const float tileBeats = Manager::getSongInfo(kDemoSong).tileBeats;
    const float secondsPerTile =
        score.baseBpm > 0 ? 60.0f / static_cast<float>(score.baseBpm) * tileBeats : 0.0f;
    for (size_t k = 0; k < 3; ++k) {
        partSounds[k] = initTilePianoSoundsCallfunc(score.organizations[k]);
        const float baseBeats = score.organizations[k].baseBeats;
        secondsPerBeat[k] = baseBeats > 0.0f ? secondsPerTile / baseBeats : 0.0f;
    }
}

// Expects a part from 0 to 2. A beat of 0 s must be refused, since the chain would then step
// through the part without any pause.
bool Start::partPlayable(int part) const
{
    const float spb = secondsPerBeat[static_cast<size_t>(part)];
    return !partSounds[static_cast<size_t>(part)].empty() && std::isfinite(spb) && spb > 0.0f;
}

// Plays the sound at index, or the next one that can be played: past the end of a part it moves to
// sound 0 of the following part, and from part 2 back to part 0, so the demo repeats. If part 0
// has 5 sounds and part 1 has none, a call with (0, 5) plays sound 0 of part 2.
void Start::playSoundFromIndex(int part, int index)
{
    int p = part;
    int i = index;
    int partsTried = 0;
    while (i >= static_cast<int>(partSounds[static_cast<size_t>(p)].size()) || !partPlayable(p)) {
        i = 0;
        p = (p + 1) % 3;
        // Three moves are allowed, not two, because the third leads back to the starting part: a
        // lone playable part can so begin again from its own sound 0.
        if (++partsTried > 3) {
            return; // no part has a sound: the demo stays silent
        }
    }
    const SinglePianoSound& sound = partSounds[static_cast<size_t>(p)][static_cast<size_t>(i)];
    // Both groups of cells start at the same moment; getDelayBeats() alone decides when the next
    // sound follows.
    playPianoSound(p, sound.meanCells());
    playPianoSound(p, sound.assistCells());
    const float seconds = sound.getDelayBeats() * secondsPerBeat[static_cast<size_t>(p)];
    runAction(Sequence::create(DelayTime::create(seconds),
                               CallFunc::create([this, p, i] { playSoundFromIndex(p, i + 1); })));
}

// Queues the cells one after another, with t as the offset from now. Cells of 0 beats sound
// together with the leader before them, and only the leader's beats move t on. Beats of 1, 0, 0,
// 0.5 at 0.5 s per beat give three notes at 0 s and the fourth at 0.5 s.
void Start::playPianoSound(int part, const std::vector<PianoScoreCell>& cells)
{
    const float spb = secondsPerBeat[static_cast<size_t>(part)];
    float t = 0.0f;
    auto queueAt = [this](float when, std::string file) {
        runAction(Sequence::create(DelayTime::create(when), CallFunc::create([file] {
                                       Manager::playPianoSoundEffect(file, false, 1.0f, 0.0f, 1.0f);
                                   })));
    };
    for (size_t c = 0; c < cells.size(); ++c) {
        const PianoScoreCell& leader = cells[c];
        queueAt(t, leader.getFileName());
        while (c + 1 < cells.size() && cells[c + 1].beats == 0.0f) {
            ++c;
            queueAt(t, cells[c].getFileName());
        }
        t += leader.beats * spb;
    }
}

void Start::update(float)
{
    Manager::drainPianoSounds(1.0f);
}

void Start::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Button*>(sender);
    if (!button || button != playButton) {
        return;
    }
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        button->runAction(FadeTo::create(0.05f, 150));
        break;
    case Widget::TouchEventType::ENDED: {
        // Reaches only actions run on this layer, which are the sound chain and the queued notes;
        // the disk, the panel and the button are targets of their own.
        stopAllActions();
        Manager::playSoundEffect(QzSoundEffect::BUTTON_CLICK, false, 1.0f, 0.0f, 1.0f);
        // Disabled at once, so a second tap cannot queue a second start.
        button->setEnabled(false);
        if (Node* diskNode = bg2->getChildByName("diskNode")) {
            // Waits 0.5 s, long enough for the button's 0.3 s fade back to finish before the scene
            // changes.
            diskNode->runAction(Sequence::create(DelayTime::create(0.5f),
                                                 CallFunc::create([] { Manager::goGameScene(kFirstSong); })));
        }
        button->runAction(FadeIn::create(0.3f));
        break;
    }
    case Widget::TouchEventType::CANCELED:
        button->runAction(FadeIn::create(0.3f));
        break;
    case Widget::TouchEventType::MOVED:
        break;
    }
}

// Drops both the frames and their texture; onEnter() loads the sheet again should this layer be
// entered once more.
void Start::onExit()
{
    Layer::onExit();
    SpriteFrameCache::getInstance().removeSpriteFramesFromFile(kLoadingSheet);
    TextureCache::getInstance().removeTextureForKey("loading.png");
}
