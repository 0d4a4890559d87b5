/*
 * Runs the engine without a window, under a clock and audio player that a test controls. The
 * constructor replaces the global instances and points writable files at a temporary directory;
 * the destructor puts the defaults back. Touches and keys are queued in the view, and step()
 * advances the clock and runs the director's frames. The gesture helpers are built from these two
 * parts, and the node versions first look up a path and aim at the node's centre. As the state is
 * global, two drivers must not be alive together.
 */
#include "engine/testing/HeadlessDriver.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

#include <cstdlib>
#include <filesystem>

namespace engine {

HeadlessDriver::HeadlessDriver(const Size& frameSize, const Size& designSize)
    : clock_(std::make_shared<FakeClock>()), sounds_(std::make_shared<RecordingAudioPlayer>())
{
    // A director left from earlier use goes first, so the new one starts with the fake clock and
    // player already in place.
    Director::destroyInstance();
    Clock::setCurrent(clock_);
    AudioPlayer::setCurrent(sounds_);
    std::string pattern = (std::filesystem::temp_directory_path() / "arpenwell-run-XXXXXX").string();
    // mkdtemp overwrites the X's in the string itself. If it fails, writablePath_ stays empty, and
    // the destructor then has no directory to delete.
    if (::mkdtemp(pattern.data())) {
        writablePath_ = pattern + "/";
    }
    UserDefault::destroyInstance();
    FileUtils::getInstance().setWritablePath(writablePath_);
    view_ = HeadlessView::create(frameSize);
    view_->setDesignResolutionSize(designSize.width, designSize.height, ResolutionPolicy::ShowAll);
    Director::getInstance().setView(view_.get());
    AutoreleasePool::current().drain();
}

HeadlessDriver::~HeadlessDriver()
{
    // The view, the director and whatever they left in the pool are released while the fake clock
    // and player are still installed.
    view_.reset();
    Director::destroyInstance();
    AutoreleasePool::current().drain();
    Clock::setCurrent(nullptr);
    AudioPlayer::setCurrent(nullptr);
    UserDefault::destroyInstance();
    FileUtils::getInstance().setWritablePath(""); // back to the default, found when next asked
    if (!writablePath_.empty()) {
        // The error_code form does not throw for file system errors, which matters in a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(writablePath_, ignored);
    }
}

void HeadlessDriver::step(int frames, float dt)
{
    for (int i = 0; i < frames; ++i) {
        clock_->advanceSeconds(dt); // wall time goes on while the loop is stopped, too
        // The total is read before the frame runs, so sounds started in it carry the count of
        // frames completed before it.
        sounds_->setFrame(Director::getInstance().getTotalFrames());
        Director::getInstance().stepFrame(dt);
    }
}

bool HeadlessDriver::dispatchNow()
{
    // Sounds started now belong to the frame that comes next.
    sounds_->setFrame(Director::getInstance().getTotalFrames());
    return Director::getInstance().dispatchInputBetweenFrames();
}

void HeadlessDriver::stepSeconds(float seconds, float dt)
{
    // Rounds to the nearest whole frame: at a dt of 1/60, 0.04 s is 2.4 frames and runs 2, while
    // 0.005 s runs none. dt must not be zero.
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    step(frames, dt);
}

void HeadlessDriver::runScene(Scene* scene)
{
    Director::getInstance().runWithScene(scene);
    step();
}

void HeadlessDriver::press(const Vec2& location, int id)
{
    view_->queuePress(id, location);
}

void HeadlessDriver::move(const Vec2& location, int id)
{
    view_->queueMove(id, location);
}

void HeadlessDriver::release(const Vec2& location, int id)
{
    view_->queueRelease(id, location);
}

// Press and release fall in separate steps, so the touch is down for a while between them.
void HeadlessDriver::tap(const Vec2& location, int id)
{
    press(location, id);
    step();
    release(location, id);
    step();
}

void HeadlessDriver::drag(const Vec2& from, const Vec2& to, int steps, int id)
{
    press(from, id);
    step();
    // With four steps from x 0 to 100 the moves go to 25, 50, 75 and 100. The last one lands on
    // the target before the release, and a count below 1 becomes a single jump.
    const int count = steps < 1 ? 1 : steps;
    for (int i = 1; i <= count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        move(from + (to - from) * t, id);
        step();
    }
    release(to, id);
    step();
}

void HeadlessDriver::backKey()
{
    view_->queueKey(KeyCode::Back, true);
    view_->queueKey(KeyCode::Back, false);
    step();
}

Scene* HeadlessDriver::runningScene() const
{
    return Director::getInstance().getRunningScene();
}

Node* HeadlessDriver::screenLayer() const
{
    Scene* scene = runningScene();
    if (!scene || scene->getChildren().empty()) {
        return nullptr;
    }
    return scene->getChildren().front();
}

// The scene is searched first, then its first child, so a path may leave out the layer's name; a
// match from the scene wins.
Node* HeadlessDriver::find(const std::string& path) const
{
    Scene* scene = runningScene();
    if (!scene) {
        return nullptr;
    }
    if (Node* found = scene->getChildByPath(path)) {
        return found;
    }
    Node* layer = screenLayer();
    return layer ? layer->getChildByPath(path) : nullptr;
}

Vec2 HeadlessDriver::worldCentre(const Node& node)
{
    const Size& size = node.getContentSize();
    return node.convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

// The centre is worked out once, before the press, so the release goes to the same point even if
// the node moves in between.
bool HeadlessDriver::tapNode(const std::string& path, int id)
{
    Node* node = find(path);
    if (!node) {
        return false;
    }
    tap(worldCentre(*node), id);
    return true;
}

bool HeadlessDriver::pressNode(const std::string& path, int id)
{
    Node* node = find(path);
    if (!node) {
        return false;
    }
    press(worldCentre(*node), id);
    return true;
}

// Looks the node up again, so the release lands on its present centre. If it has vanished, the
// result is false and no release is queued.
bool HeadlessDriver::releaseNode(const std::string& path, int id)
{
    Node* node = find(path);
    if (!node) {
        return false;
    }
    release(worldCentre(*node), id);
    return true;
}

bool HeadlessDriver::holdNode(const std::string& path, float seconds, int id)
{
    Node* node = find(path);
    if (!node) {
        return false;
    }
    hold(worldCentre(*node), seconds, id);
    return true;
}

// The touch stays down for the step after the press as well as for the given seconds.
void HeadlessDriver::hold(const Vec2& location, float seconds, int id)
{
    press(location, id);
    step();
    stepSeconds(seconds);
    release(location, id);
    step();
}

} // namespace engine
