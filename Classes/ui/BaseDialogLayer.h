#pragma once

#include "engine/core/Layer.h"

#include <functional>
#include <string>

// The base of every modal dialog. A scene opens it with
// Base::initDialogLayer, which sets closeCallback; backClick() closes it:
// its own result callback, then closeCallback, then its close animation,
// whose last step removes it.
class BaseDialogLayer : public engine::Layer {
public:
    std::function<void(BaseDialogLayer*)> closeCallback;

    bool init() override;
    virtual void backClick() {}

protected:
    // Loads the dialog's layout file, adds it and takes its "shelterLayer"
    // and "bg" for the animations below. Returns the layout's root.
    engine::Node* loadLayout(const std::string& file);

    // The two shared families of open and close animations, on the
    // layout's "shelterLayer" and "bg" (either may be missing).
    void setAnimatedNodes(engine::Node* shelter, engine::Node* panel);
    void runPopOpen();
    void runPopClose();
    void runBounceOpen();
    void runBounceClose();
    // closeCallback(this) when set.
    void notifyClosed();

    engine::Node* shelter_ = nullptr;
    engine::Node* panel_ = nullptr;
};
