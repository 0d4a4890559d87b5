/*
 * Holds the single engine instance and drives its frames. mainLoop() measures the time step and
 * hands it to stepFrame(), which polls the view, steps the scheduler, swaps scenes, draws and
 * drains the pool. Scene requests wait in nextScene_ until swapScenes() moves them to
 * runningScene_ at one fixed point, so a request made by a scheduler callback does not pull the
 * scene out from under it. The destructor depends on its order, because nodes still call the
 * services while they are being freed.
 */
#include "engine/core/Director.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

namespace {
Director* instance = nullptr;
// A frame longer than this (a breakpoint, a stall) advances the game by this much only.
constexpr float kMaxFrameSeconds = 0.25f;
} // namespace

Director& Director::getInstance()
{
    if (!instance) {
        instance = new Director();
    }
    return *instance;
}

bool Director::hasInstance()
{
    return instance != nullptr;
}

void Director::destroyInstance()
{
    // The pointer is cleared after the delete, not before: node destructors that run inside it
    // check hasInstance() and then unregister from this instance's services.
    delete instance;
    instance = nullptr;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()), actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()), renderer_(std::make_unique<NullRenderer>())
{
    // Actions advance as one of the scheduler's updates, registered unpaused, so
    // scheduler_->update() in stepFrame() steps them with the clamped dt.
    scheduler_->scheduleUpdate(actionManager_.get(), Scheduler::kPriorityActions, false,
                               [this](float dt) { actionManager_->update(dt); });
}

Director::~Director()
{
    if (runningScene_) {
        if (runningScene_->isRunning()) {
            runningScene_->onExit();
        }
        runningScene_->cleanup();
    }
    // The references go while the services still exist, since the members are destroyed after this
    // body. Each drain lets go of what the resets before it left in the pool.
    nextScene_.reset();
    runningScene_.reset();
    AutoreleasePool::current().drain();
    view_.reset();
    AutoreleasePool::current().drain();
    // Nodes freed above still reach the services through the instance.
    actionManager_->removeAllActions();
}

void Director::setView(View* view)
{
    view_ = view;
}

Size Director::getWinSize() const
{
    return view_ ? view_->getDesignResolutionSize() : Size(720.0f, 1280.0f);
}

Size Director::getVisibleSize() const
{
    return view_ ? view_->getVisibleSize() : getWinSize();
}

Vec2 Director::getVisibleOrigin() const
{
    return view_ ? view_->getVisibleOrigin() : Vec2();
}

void Director::setAnimationInterval(double seconds)
{
    if (seconds > 0.0) {
        animationInterval_ = seconds;
    }
}

void Director::runWithScene(Scene* scene)
{
    if (runningScene_ || nextScene_) {
        replaceScene(scene);
        return;
    }
    nextScene_ = scene;
}

void Director::replaceScene(Scene* scene)
{
    // Null and the scene already running are ignored and leave an earlier request in place.
    // Otherwise the last request before the swap wins: asking for B and then C enters just C.
    if (scene && scene != runningScene_.get()) {
        nextScene_ = scene;
    }
}

void Director::setRenderer(std::unique_ptr<Renderer> renderer)
{
    renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
}

void Director::mainLoop()
{
    const auto now = std::chrono::steady_clock::now();
    float dt = static_cast<float>(animationInterval_);
    // With no earlier frame to measure from, at the start or after startAnimation(), the step is
    // the nominal interval, 1/60 s by default.
    if (!resetClock_) {
        dt = std::chrono::duration<float>(now - lastFrameTime_).count();
    }
    lastFrameTime_ = now;
    resetClock_ = false;
    stepFrame(dt);
}

void Director::stepFrame(float dt)
{
    if (view_) {
        view_->pollEvents();
        if (view_->shouldClose()) {
            end();
        }
    }
    if (animating_) {
        // A stall of 2 s advances the game by 0.25 s, and a negative dt counts as 0.
        lastDt_ = std::clamp(dt, 0.0f, kMaxFrameSeconds);
        // The swap follows the scheduler, so a scene requested by a callback enters and is drawn
        // in this frame, but gets its first scheduler step in the next one.
        scheduler_->update(lastDt_);
        swapScenes();
        drawScene();
        ++totalFrames_;
    }
    AutoreleasePool::current().drain();
}

bool Director::dispatchInputBetweenFrames()
{
    if (!view_) {
        return false;
    }
    const uint64_t before = eventDispatcher_->getDispatchCount();
    // A close asked for now ends the loop at the next frame, which is still
    // drawn (and captured when a screenshot on close is wanted).
    view_->pollEvents();
    const bool dispatched = eventDispatcher_->getDispatchCount() != before;
    if (dispatched && animating_) {
        runInputHooks();
    }
    return dispatched;
}

void Director::setInputHook(const void* owner, std::function<void()> hook)
{
    for (InputHook& existing : inputHooks_) {
        if (existing.owner == owner) {
            existing.run = std::move(hook);
            return;
        }
    }
    inputHooks_.push_back({owner, std::move(hook)});
}

void Director::removeInputHook(const void* owner)
{
    inputHooks_.erase(std::remove_if(inputHooks_.begin(), inputHooks_.end(),
                                     [owner](const InputHook& h) { return h.owner == owner; }),
                      inputHooks_.end());
}

// An owner removed by an earlier hook is skipped, one whose hook was replaced before its turn runs
// the new function, and a new owner waits for the next call.
void Director::runInputHooks()
{
    // A hook may set or remove hooks: go by owner, and call only those still set.
    std::vector<const void*> owners;
    owners.reserve(inputHooks_.size());
    for (const InputHook& h : inputHooks_) {
        owners.push_back(h.owner);
    }
    for (const void* owner : owners) {
        auto it = std::find_if(inputHooks_.begin(), inputHooks_.end(),
                               [owner](const InputHook& h) { return h.owner == owner; });
        if (it != inputHooks_.end() && it->run) {
            std::function<void()> run = it->run; // the hook may replace itself
            run();
        }
    }
}

void Director::swapScenes()
{
    if (!nextScene_) {
        return;
    }
    RefPtr<Scene> incoming = nextScene_;
    // Cleared before the hooks run, so a replaceScene() made from onExit() or onEnter() is kept
    // for the next frame's swap.
    nextScene_.reset();
    RefPtr<Scene> outgoing = runningScene_;
    if (outgoing) {
        if (outgoing->isRunning()) {
            outgoing->onExit();
        }
        outgoing->cleanup();
    }
    runningScene_ = incoming;
    incoming->onEnter();
    // The outgoing scene goes when its last holder lets go.
}

void Director::drawScene()
{
    renderer_->beginFrame(getWinSize());
    if (runningScene_) {
        runningScene_->visit(*renderer_, AffineTransform::identity());
    }
    renderer_->endFrame();
    if (view_) {
        view_->present();
    }
}

void Director::stopAnimation()
{
    animating_ = false;
}

void Director::startAnimation()
{
    animating_ = true;
    resetClock_ = true; // no catch-up jump for the time spent stopped
}

void Director::end()
{
    ending_ = true;
}

} // namespace engine
