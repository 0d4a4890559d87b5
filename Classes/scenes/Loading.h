#pragma once

#include "engine/core/Layer.h"
#include "ui/AliveToken.h"

#include <array>

namespace engine {
class LoadingBar;
class Node;
class Scene;
class Texture2D;
} // namespace engine

// The first scene: starts the tables and services, loads the shared sprite
// sheets with a progress bar, preloads the piano notes and logs in, then
// hands over once to the intro (first start) or the main scene.
class Loading : public engine::Layer {
public:
    static constexpr int kSheetCount = 12;
    static constexpr int kStepsAfterLoad = 40;
    static constexpr int kPreloadStep = 20;
    static const std::array<const char*, kSheetCount> spriteSheetNames;

    static engine::Scene* createScene();
    static Loading* create();
    bool init() override;
    void update(float dt) override;
    void onExit() override;

    void loadFile();
    void loadingPngCallBack(engine::Texture2D* texture);

    int getLoadedCount() const { return loadedCount; }
    int getLoadStep() const { return loadStep; }
    bool getIsLoginFinished() const { return isLoginFinished; }

private:
    void startLogin();
    void startQuickLogin();
    void onLoadingLoginDone(bool ok, bool social);

    engine::Node* rootNode = nullptr;
    engine::LoadingBar* loadingBar = nullptr;
    int loadedCount = 0;
    int loadStep = 0;
    bool isLoginFinished = false;
    bool handedOver_ = false;
    AliveToken alive_;
};

// A first start takes the server's level and coins, kept in range.
void copyServerProgressOnFirstStart();
// What a finished start-up or retried login does whoever asked for it: a
// social login synchronises the friends, a first start takes the progress.
void applyLoginResult(bool ok, bool social);
