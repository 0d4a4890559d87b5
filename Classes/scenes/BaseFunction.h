#pragma once

// Complete types for the members of Base, which every subclass constructs.
#include "engine/input/EventListener.h"
#include "ui/Base.h"
#include "ui/BaseDialogLayer.h"

#include <functional>

class AuditionDialogLayer;
class TopLayer;

// The base of the menu-style scenes: the player's top bar with its three
// button actions, the shared coins, level and song-preview dialogs, and a
// slow background of drifting bubbles.
class BaseFunction : public Base {
public:
    bool init() override;

    // The bar at z 2; the level button opens the level information, the
    // lives button showBuyLifeDialog, the coins button showBuyCoinDialog.
    void addTopLayer();
    void openLevelInfoDialog();
    void showBuyCoinDialog();
    // Lives never run short, so there is nothing to buy.
    void showBuyLifeDialog();
    // The preview of `song`; its play button starts the song at once.
    // `refresh` is kept with the dialog but not called.
    void showAuditionDialog(int song, std::function<void()> refresh);
    void onAuditionPlay(AuditionDialogLayer* dialog, int song);

    // Five bubbles at once on effectNode, then one every second.
    void addBgEffect();
    void createBubbleEffectCallfunc();
    void createLightEffectCallfunc();

    TopLayer* getTopLayer() const { return topLayer; }
    engine::Node* getEffectNode() const { return effectNode; }

protected:
    TopLayer* topLayer = nullptr;
    // Set by the subclass to a node of its layout before addBgEffect.
    engine::Node* effectNode = nullptr;
};
