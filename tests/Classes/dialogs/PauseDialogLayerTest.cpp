/*
 * Drives the pause dialog with simulated touches, back keys and stepped time, and checks its
 * opening animation, its resume countdown and where restart and back lead. The fixture puts the
 * dialog on a Base layer's stack, counts resume callbacks in resumes and records scene changes in
 * opened, through factories registered in the scene table. A test has to call open() first,
 * because the other helpers read the dialog it stores. Tests that leave through a scene change
 * build a fresh scene and layer before they open the dialog again.
 */
#include "dialogs/PauseDialogLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"
#include "state/ManagerState.h"
#include "state/SceneTable.h"
#include "support/ShippedGameTest.h"
#include "ui/Base.h"

#include <map>

namespace {

using engine::Node;

// A paused game's scene: the dialog on a Base layer's dialog stack, and
// stand-in layers for the scenes it may open.
struct PauseDialogLayerTest : gametest::ShippedGameTest {
    Base* layer = nullptr;
    PauseDialogLayer* dialog = nullptr;
    engine::RefPtr<PauseDialogLayer> keep; // the test looks at it after it is gone
    int resumes = 0;
    std::map<QzSceneManage, int> opened;

    void SetUp() override
    {
        ShippedGameTest::SetUp();
        loadGameData();
        loadSpriteSheets();
        for (QzSceneManage id : {QzSceneManage::MAIN_SCENE, QzSceneManage::REWARD, QzSceneManage::GAME,
                                 QzSceneManage::CHALLENGE_GAME}) {
            // The factory captures its own id, so building a scene raises the count for exactly
            // that id and yields an empty layer in place of the real scene.
            SceneTable::set(id, [this, id] {
                ++opened[id];
                return engine::Layer::create();
            });
        }
        engine::Scene* scene = engine::Scene::create();
        layer = Base::create();
        scene->addChild(layer);
        driver.runScene(scene);
    }

    void open(bool started, bool immediately = false)
    {
        dialog = PauseDialogLayer::create();
        ASSERT_NE(dialog, nullptr);
        keep = dialog;
        // The started flag, the immediate display and the callback are all set before
        // initDialogLayer puts the dialog on the stack, so they are in place when its first frame
        // runs.
        dialog->setIsStartGame(started);
        if (immediately) {
            dialog->showImmediately();
        }
        dialog->resumeCallback = [this] { ++resumes; };
        layer->initDialogLayer(dialog);
        driver.step();
    }
    engine::Layout* panel(const std::string& name) const
    {
        return dialog->getChildByPath<engine::Layout>("root/" + name);
    }
    // A finger on the panel's centre; false when there is no such panel.
    bool tap(const std::string& name)
    {
        engine::Node* target = panel(name);
        if (target) {
            driver.tap(engine::HeadlessDriver::worldCentre(*target));
        }
        return target != nullptr;
    }
    // Finds the first Label among the dialog's direct children. Null means no countdown is
    // showing, which the test for an unstarted game relies on.
    engine::Label* countdown() const
    {
        for (Node* child : dialog->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) {
                return label;
            }
        }
        return nullptr;
    }
    // The parent can still be read after the dialog has closed, because keep holds a reference to
    // it.
    bool dialogOpen() const { return dialog->getParent() != nullptr; }
};

TEST_F(PauseDialogLayerTest, PanelsPopInOneAfterAnother)
{
    open(true);
    Node* shade = dialog->getChildByPath("root/shelterLayer");
    ASSERT_NE(shade, nullptr);
    EXPECT_LT(shade->getOpacity(), 255);
    // With the frame from open() this is about 0.17 s: resume is growing, while restart (0.2 s)
    // and back (0.4 s) have yet to begin and must still be at scale 0.
    driver.stepSeconds(0.15f);
    EXPECT_GT(panel("resumeButton")->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(panel("restartButton")->getScale(), 0.0f) << "restart waits 0.2 s";
    EXPECT_FLOAT_EQ(panel("backButton")->getScale(), 0.0f);
    driver.stepSeconds(0.2f); // 0.37 s
    EXPECT_GT(panel("restartButton")->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(panel("backButton")->getScale(), 0.0f) << "back waits 0.4 s";
    driver.stepSeconds(0.5f);
    for (const char* name : {"resumeButton", "restartButton", "backButton"}) {
        EXPECT_FLOAT_EQ(panel(name)->getScale(), 1.0f) << name;
        auto* text = dynamic_cast<engine::Text*>(panel(name)->getChildByName("text"));
        // The content size leaves out the node's own scale, so the drawn width is the product of
        // the two. A text 400 wide would need a scale of 0.8 to come down to 320; the extra half
        // unit allows for rounding.
        EXPECT_LE(text->getContentSize().width * text->getScaleX(), 320.5f) << name;
    }
    EXPECT_EQ(shade->getOpacity(), 255);
    EXPECT_EQ(dynamic_cast<engine::Text*>(panel("resumeButton")->getChildByName("text"))->getString(),
              "Resume");
}

TEST_F(PauseDialogLayerTest, ShownImmediatelyHasNoOpeningAnimation)
{
    open(true, true);
    // open() has run a single frame, so full opacity and scale at this point mean that nothing was
    // left to animate.
    EXPECT_EQ(dialog->getChildByPath("root/shelterLayer")->getOpacity(), 255);
    for (const char* name : {"resumeButton", "restartButton", "backButton"}) {
        EXPECT_FLOAT_EQ(panel(name)->getScale(), 1.0f) << name;
        EXPECT_EQ(panel(name)->getOpacity(), 255) << name;
    }
}

TEST_F(PauseDialogLayerTest, ResumeCountsDownExactlyThreePointTwoSecondsAndOnlyOnce)
{
    open(true, true);
    ASSERT_TRUE(tap("resumeButton"));
    const float tappedAt = 2 * engine::HeadlessDriver::kFrame; // press frame, release frame
    engine::Label* label = countdown();
    ASSERT_NE(label, nullptr);
    const engine::Size window = engine::Director::getInstance().getWinSize();
    EXPECT_EQ(label->getPosition(), engine::Vec2(window.width / 2, window.height / 2));
    EXPECT_EQ(label->getTextColor(), engine::Color4B(255, 255, 0, 255));
    EXPECT_EQ(label->getString(), "3");
    EXPECT_FALSE(panel("resumeButton")->isEnabled());

    // Three more ways to ask for a resume while the countdown runs: the disabled button, the back
    // key and a direct call on the layer. None may restart the countdown or add a second one.
    tap("resumeButton");
    driver.backKey();
    layer->backClick();
    // The repeated tap above took two frames as well, so subtracting tappedAt puts this check at
    // about 1.2 s of the countdown. The later checks fall near 2.2, 3.1 and 3.3 s, the last two on
    // either side of the 3.2 s limit.
    driver.stepSeconds(1.2f - tappedAt);
    EXPECT_EQ(label->getString(), "2");
    driver.stepSeconds(1.0f);
    EXPECT_EQ(label->getString(), "1");
    driver.stepSeconds(0.9f); // 3.1 s after the release, plus the frames of the extra presses
    EXPECT_EQ(resumes, 0);
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(layer->getDialogStack().size(), 1u) << "stays on the stack through the countdown";
    driver.stepSeconds(0.2f);
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(dialogOpen());
    EXPECT_TRUE(layer->getDialogStack().empty());
    // Four seconds is longer than a whole countdown, so a second one started by the extra presses
    // would have raised resumes to 2 by now.
    driver.stepSeconds(4.0f);
    EXPECT_EQ(resumes, 1);
}

TEST_F(PauseDialogLayerTest, ResumeTimingFromTheBackKey)
{
    open(true, true);
    // The direct call uses up no frames, unlike a tap, so the time counts from here: no resume at
    // 3.15 s, one at 3.25 s.
    dialog->backClick();
    driver.stepSeconds(3.15f);
    EXPECT_EQ(resumes, 0);
    driver.stepSeconds(0.1f);
    EXPECT_EQ(resumes, 1);
}

TEST_F(PauseDialogLayerTest, BeforeTheStartResumeAndRestartResumeAtOnce)
{
    for (const char* button : {"resumeButton", "restartButton"}) {
        SCOPED_TRACE(button);
        // Both rounds share one fixture, so the counter is reset. The layer can be used again
        // because the dialog leaves the stack at once and no scene is changed.
        resumes = 0;
        open(false, true);
        ASSERT_TRUE(tap(button));
        EXPECT_EQ(resumes, 1);
        EXPECT_EQ(countdown(), nullptr);
        EXPECT_FALSE(dialogOpen());
        EXPECT_TRUE(layer->getDialogStack().empty());
        EXPECT_TRUE(opened.empty()) << "no scene change";
    }
}

TEST_F(PauseDialogLayerTest, RestartAfterTheStartOpensTheSameMode)
{
    struct Case {
        GameModel mode;
        QzSceneManage scene;
    };
    for (const Case& c : {Case{GameModel::NORMAL, QzSceneManage::GAME},
                          Case{GameModel::CHALLENGE, QzSceneManage::CHALLENGE_GAME}}) {
        opened.clear();
        manager_detail::state().currentGameModel = c.mode;
        manager_detail::state().curGameSongIndex = 5;
        open(true, true);
        const int lives = Manager::getLifeNumber();
        ASSERT_TRUE(tap("restartButton"));
        // The whole map is compared, so opening a further scene, or the right one twice, fails
        // too.
        EXPECT_EQ(opened, (std::map<QzSceneManage, int>{{c.scene, 1}}));
        EXPECT_EQ(Manager::getLifeNumber(), lives);
        if (c.mode == GameModel::NORMAL) {
            EXPECT_EQ(Manager::getCurGameSongIndex(), 5);
        }
        EXPECT_EQ(resumes, 0);
        // The restart has moved on from the scene that held the old layer, so the next mode gets a
        // running scene and layer of its own.
        engine::Scene* scene = engine::Scene::create();
        layer = Base::create();
        scene->addChild(layer);
        driver.runScene(scene);
    }
}

TEST_F(PauseDialogLayerTest, BackReturnsToTheLastMenuSceneWithoutALifeRefund)
{
    struct Case {
        GameModel mode;
        bool started;
    };
    for (const Case& c :
         {Case{GameModel::NORMAL, false}, Case{GameModel::CHALLENGE, false}, Case{GameModel::NORMAL, true}}) {
        opened.clear();
        manager_detail::state().currentGameModel = c.mode;
        // The state stores the scene as an int, hence the cast. REWARD is chosen apart from
        // MAIN_SCENE, so a back button that went to the main menu regardless would be noticed.
        manager_detail::state().lastFunctionScene = static_cast<int>(QzSceneManage::REWARD);
        Manager::setLifeNumber(3);
        open(c.started, true);
        ASSERT_TRUE(tap("backButton"));
        EXPECT_EQ(opened, (std::map<QzSceneManage, int>{{QzSceneManage::REWARD, 1}}));
        EXPECT_EQ(Manager::getLifeNumber(), 3) << "a game start takes no life, so none comes back";
        engine::Scene* scene = engine::Scene::create();
        layer = Base::create();
        scene->addChild(layer);
        driver.runScene(scene);
    }
}

} // namespace
