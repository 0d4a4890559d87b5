#pragma once

#include "engine/core/Node.h"

#include <functional>
#include <memory>

class LoadingDialogLayer;

// Runs one social login behind a spinner overlay and reports the result;
// a screen adds it at z 9999 when the player taps a social-login button.
class BaseFacebookLogin : public engine::Node {
public:
    static constexpr float kFailureLinger = 2.0f;

    static BaseFacebookLogin* create();
    bool init() override;
    void onExit() override;

    void facebookLoginRequest(bool goHome, std::function<void()> callback);

    bool isRequesting = false;
    LoadingDialogLayer* loadingDialog = nullptr;

private:
    void onFacebookLoginResult(bool ok, bool goHome, std::function<void()> callback);

    // The login's answer acts only while this node still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
