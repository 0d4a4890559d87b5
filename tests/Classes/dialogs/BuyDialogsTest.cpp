/*
 * Buys lives and opens reward videos in the shop dialogs by tapping their shipped layouts, with a
 * scripted plugin in place of real ads. Dialogs open on one Base layer, and the tap helper looks
 * its target up in the newest entry of that layer's dialog stack. Coins, lives and the achievement
 * count are shared state in Manager, set before a tap and read after it. The plugin has to be
 * current before the ad manager is initialised and is detached again at teardown.
 */
#include "dialogs/BuyCoinDialogLayer.h"
#include "dialogs/BuyLifeDialogLayer.h"

#include "dialogs/MessageDialogLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/AdMobManager.h"
#include "plugins/ads/ScriptedAdPlugin.h"
#include "state/Manager.h"
#include "support/ShippedGameTest.h"
#include "ui/Base.h"

#include <memory>
#include <string>

namespace {

struct BuyDialogsTest : gametest::ShippedGameTest {
    Base* layer = nullptr;
    std::shared_ptr<ads::ScriptedAdPlugin> plugin;

    void SetUp() override
    {
        ShippedGameTest::SetUp();
        loadGameData();
        loadSpriteSheets();
        plugin = std::make_shared<ads::ScriptedAdPlugin>();
        // Made current ahead of init, so that the manager starts up with the scripted plugin.
        ads::AdPlugin::setCurrent(plugin);
        AdMobManager::getInstance()->init();
        engine::Scene* scene = engine::Scene::create();
        layer = Base::create();
        scene->addChild(layer);
        driver.runScene(scene);
    }
    void TearDown() override
    {
        // The fixture still owns the plugin at this point, so its listener is taken off before it
        // stops being the current one.
        plugin->setListener(nullptr);
        ads::AdPlugin::setCurrent(nullptr);
        ShippedGameTest::TearDown();
    }
    // Searches depth first and returns the first text that is not empty. A Text or Label ends its
    // own branch even when empty, since its children are not searched; with nothing found the
    // result is empty.
    static std::string labelText(engine::Node* node)
    {
        if (auto* text = dynamic_cast<engine::Text*>(node)) {
            return text->getString();
        }
        if (auto* label = dynamic_cast<engine::Label*>(node)) {
            return label->getString();
        }
        for (engine::Node* child : node->getChildren()) {
            const std::string found = labelText(child);
            if (!found.empty()) {
                return found;
            }
        }
        return "";
    }
    // The texts of the toasts now on screen, oldest first.
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> texts;
        // Toasts hang directly on the running scene, not on the dialog layer, so one level of
        // children is enough.
        for (engine::Node* child : engine::Director::getInstance().getRunningScene()->getChildren()) {
            if (dynamic_cast<MessageDialogLayer*>(child)) {
                texts.push_back(labelText(child));
            }
        }
        return texts;
    }
    // A finger on the centre of the node at `path` in the dialog opened last.
    bool tap(const std::string& path)
    {
        // With no dialog open the target is null and the result false. True says just that the
        // node exists: a disabled button gives true as well.
        engine::Node* target =
            layer->getDialogStack().empty() ? nullptr : layer->getDialogStack().back()->getChildByPath(path);
        if (target) {
            driver.tap(engine::HeadlessDriver::worldCentre(*target));
        }
        return target != nullptr;
    }
    // Packs count from 1, so pack 2 taps root/bg/buyFrame2/button. The result does not tell
    // whether the purchase went through.
    bool buy(int pack) { return tap("root/bg/buyFrame" + std::to_string(pack) + "/button"); }
    int buyLifeAchievement() const { return Manager::getAchievementCollectNumber(AchievementType::BUY_LIFE); }
};

TEST_F(BuyDialogsTest, EachPackSellsItsLivesForItsPrice)
{
    struct Case {
        int pack, price, lives;
    };
    auto* dialog = BuyLifeDialogLayer::create();
    layer->initDialogLayer(dialog);
    driver.stepSeconds(0.5f);
    for (const Case& c : {Case{1, 220, 5}, Case{2, 430, 10}, Case{3, 850, 20}}) {
        SCOPED_TRACE(c.pack);
        // Exactly the price must be enough. Pack 2 takes 430 coins down to 0 and gives 10 lives;
        // the second try with 429 changes nothing.
        Manager::setCoinNumber(c.price);
        Manager::setLifeNumber(0);
        // The achievement keeps growing from pack to pack, so it is read anew each round and
        // compared by its increase.
        const int achievement = buyLifeAchievement();
        ASSERT_TRUE(buy(c.pack));
        EXPECT_EQ(Manager::getCoinNumber(), 0);
        EXPECT_EQ(Manager::getLifeNumber(), c.lives);
        EXPECT_EQ(buyLifeAchievement(), achievement + c.lives);
        Manager::setCoinNumber(c.price - 1);
        ASSERT_TRUE(buy(c.pack));
        EXPECT_EQ(Manager::getCoinNumber(), c.price - 1) << "one coin short buys nothing";
        EXPECT_EQ(Manager::getLifeNumber(), c.lives);
    }
    EXPECT_EQ(layer->getDialogStack().size(), 1u) << "the dialog stays open to buy again";
}

TEST_F(BuyDialogsTest, ShortOfCoinsSaysSoAndAsksForTheCoinsDialog)
{
    auto* dialog = BuyLifeDialogLayer::create();
    layer->initDialogLayer(dialog);
    int asked = 0;
    dialog->notEnoughCoinsCallback = [&asked] { ++asked; };
    driver.stepSeconds(0.5f);
    // Three packs at 220 cost 660 and leave 40, so the fourth tap fails. The lives start at 10
    // here and gain 3 * 5.
    Manager::setCoinNumber(700);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(buy(1));
    }
    EXPECT_EQ(Manager::getCoinNumber(), 40);
    EXPECT_EQ(Manager::getLifeNumber(), 10 + 15);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Purchase complete!", "Purchase complete!",
                                                  "Purchase complete!", "Not enough coins!"}));

    dialog->notEnoughCoinsCallback = nullptr; // as the result scene opens it
    // Pack 3 costs 850 against the 40 coins left, so this takes the refusal path with no callback
    // set, which must not call an empty function.
    ASSERT_TRUE(buy(3));
    EXPECT_EQ(asked, 1);
}

TEST_F(BuyDialogsTest, BothCloseByButtonOrBackKey)
{
    for (bool backKey : {false, true}) {
        for (bool lives : {true, false}) {
            SCOPED_TRACE(std::to_string(backKey) + std::to_string(lives));
            // Holds a reference past the closing, so that getParent can still be asked once the
            // layer has let go. The casts give both branches of the conditional one type.
            engine::RefPtr<BaseDialogLayer> dialog(
                lives ? static_cast<BaseDialogLayer*>(BuyLifeDialogLayer::create())
                      : static_cast<BaseDialogLayer*>(BuyCoinDialogLayer::create()));
            layer->initDialogLayer(dialog.get());
            driver.stepSeconds(0.5f);
            if (backKey) {
                driver.backKey();
            } else {
                ASSERT_TRUE(tap("root/bg/closeButton"));
            }
            // The dialog leaves the stack at once, while its node may stay in the tree until the
            // closing has run, hence the extra second.
            EXPECT_TRUE(layer->getDialogStack().empty());
            driver.stepSeconds(1.0f);
            EXPECT_EQ(dialog->getParent(), nullptr);
        }
    }
}

TEST_F(BuyDialogsTest, CoinsDialogVideoButtonIsLiveOnlyWithAVideo)
{
    int earlierScreen = 0;
    // Stands for a screen that registered before the dialog; the counter's address serves as its
    // key.
    AdMobManager::getInstance()->setVideoAdIsLoadedListener([&earlierScreen](bool) { ++earlierScreen; },
                                                            &earlierScreen);
    plugin->setAvailable("rewarded", true);
    // The video arrives before the dialog exists, so the button has to take its first state from
    // what is already loaded, not from a later event.
    plugin->fireReceive("rewarded");
    engine::RefPtr<BuyCoinDialogLayer> dialog(BuyCoinDialogLayer::create());
    layer->initDialogLayer(dialog.get());
    auto* video = dialog->getChildByPath<engine::Button>("root/bg/videoFrame/button");
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isEnabled()) << "right from the first frame";
    EXPECT_EQ(video->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(dialog->getChildByPath("root/bg/tipText"), nullptr);
    driver.stepSeconds(0.5f);
    ASSERT_TRUE(tap("root/bg/videoFrame/button"));
    EXPECT_EQ(plugin->countCalls("show rewarded"), 1);

    // The failure comes while the dialog is open, so it must grey the button through the dialog's
    // own listener.
    plugin->fireFailure("rewarded", "none left");
    EXPECT_FALSE(video->isEnabled());
    EXPECT_EQ(video->getColor(), engine::Color3B(150, 150, 150));
    tap("root/bg/videoFrame/button");
    EXPECT_EQ(plugin->countCalls("show rewarded"), 1) << "a grey button cannot show a video";

    dialog->backClick();
    driver.stepSeconds(1.0f);
    ASSERT_EQ(dialog->getParent(), nullptr);
    // The earlier screen may have heard the first video arrive, so the check compares with this
    // count and not with zero.
    const int heard = earlierScreen;
    plugin->fireReceive("rewarded"); // reaches neither the closed dialog nor the screen it replaced
    EXPECT_EQ(earlierScreen, heard);
}

} // namespace
