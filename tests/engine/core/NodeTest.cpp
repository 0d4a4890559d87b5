/*
 * Checks the node tree: drawing order, lookup by name and path, conversion between spaces,
 * cascading opacity and colour, and what removal does to timers and children. The first four tests
 * work on loose trees that never enter a scene. The last two run a scene, since timers and
 * onEnter() depend on it. Where a node leaves the scene and frames go on, a RefPtr in the test
 * keeps it alive for adding it again.
 */
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// A node that appends its label to the caller's list when it is drawn, so the list shows the order
// in which visit() reaches the nodes. The list must outlive the last draw.
struct DrawOrderNode : Node {
    static DrawOrderNode* create(std::vector<std::string>* out, const std::string& label)
    {
        auto* node = createRef<DrawOrderNode>();
        node->out_ = out;
        node->label_ = label;
        return node;
    }
    void draw(Renderer&, const AffineTransform&) override { out_->push_back(label_); }
    std::vector<std::string>* out_ = nullptr;
    std::string label_;
};

TEST(NodeTest, VisitDrawsNegativeZBehindTheParentAndTiesInArrivalOrder)
{
    HeadlessDriver driver;
    std::vector<std::string> drawn;
    auto* parent = DrawOrderNode::create(&drawn, "parent");
    parent->addChild(DrawOrderNode::create(&drawn, "front2"), 2);
    parent->addChild(DrawOrderNode::create(&drawn, "ripple"), -1);
    parent->addChild(DrawOrderNode::create(&drawn, "frontA"), 1);
    parent->addChild(DrawOrderNode::create(&drawn, "frontB"), 1);
    Node* hidden = DrawOrderNode::create(&drawn, "hidden");
    hidden->setVisible(false);
    parent->addChild(hidden, 0);
    NullRenderer renderer;
    parent->visit(renderer, AffineTransform::identity());
    // By z the children run -1, 0, 1, 1, 2. The negative one is drawn before the parent itself,
    // the hidden one at 0 is left out, and the two at 1 keep the order in which they were added.
    EXPECT_EQ(drawn, (std::vector<std::string>{"ripple", "parent", "frontA", "frontB", "front2"}));

    drawn.clear();
    // The ripple was added second but is first in the list, which by now is sorted by z. Its new z
    // of 5 is above the 2 of "front2", so the next visit has to follow the new order.
    parent->getChildren()[0]->setLocalZOrder(5); // the ripple comes to the front
    parent->visit(renderer, AffineTransform::identity());
    EXPECT_EQ(drawn.back(), "ripple");
}

TEST(NodeTest, PathLookupFollowsDirectChildrenOnlyAndRepeatedNamesStayScoped)
{
    HeadlessDriver driver;
    RefPtr<Node> root(Node::create());
    Node* continueButton = Node::create();
    continueButton->setName("continueButton");
    Node* progress = Node::create();
    progress->setName("timeProgressBg");
    for (Node* holder : {continueButton, progress}) {
        Node* num = Node::create();
        num->setName("numText");
        // Both children have the same name, so the tag is what shows which of them a path has
        // found.
        num->setTag(holder == progress ? 2 : 1);
        holder->addChild(num);
        root->addChild(holder);
    }
    EXPECT_EQ(root->getChildByPath("timeProgressBg/numText")->getTag(), 2);
    EXPECT_EQ(root->getChildByPath("continueButton/numText")->getTag(), 1);
    EXPECT_EQ(root->getChildByName("numText"), nullptr) << "no deep search";
    EXPECT_EQ(root->getChildByPath("continueButton/missing"), nullptr);
    EXPECT_EQ(root->getChildByPath(""), nullptr);
}

TEST(NodeTest, WorldAndNodeSpaceRoundTripThroughAnchorScaleAndRotation)
{
    HeadlessDriver driver;
    RefPtr<Node> parent(Node::create());
    parent->setPosition(100, 200);
    parent->setScale(2.0f);
    Node* tile = Node::create();
    tile->setContentSize(Size(180, 320));
    tile->setAnchorPoint(Vec2(0, 0));
    tile->setPosition(360, -50);
    parent->addChild(tile);

    // The parent's scale of 2 also applies to the tile's position: 360 becomes 720 and -50 becomes
    // -100, added to the parent's (100, 200). With the anchor at (0, 0), the tile's own origin
    // lies exactly there.
    EXPECT_EQ(tile->convertToWorldSpace(Vec2(0, 0)), Vec2(100 + 720, 200 - 100));
    // A point 20 and 40 world units inside the tile is 10 and 20 in its own space, as the parent's
    // scale is divided out again.
    const Vec2 inside = tile->convertToNodeSpace(Vec2(100 + 720 + 20, 200 - 100 + 40));
    EXPECT_NEAR(inside.x, 10.0f, 1e-4);
    EXPECT_NEAR(inside.y, 20.0f, 1e-4);

    Node* centred = Node::create();
    centred->setContentSize(Size(100, 50));
    centred->setAnchorPoint(Vec2(0.5f, 0.5f));
    centred->setRotation(90);
    centred->setPosition(0, 0);
    parent->addChild(centred);
    // The box is given in the parent's space, so the parent's scale doesn't show in it. The
    // quarter turn swaps 100 by 50 into 50 by 100, and the middle anchor keeps it centred on the
    // position.
    const Rect box = centred->getBoundingBox();
    EXPECT_NEAR(box.size.width, 50, 1e-3);
    EXPECT_NEAR(box.size.height, 100, 1e-3);
    EXPECT_NEAR(box.getMidX(), 0, 1e-3);
}

TEST(NodeTest, OpacityAndColourCascadeOnlyWhereEnabled)
{
    HeadlessDriver driver;
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);

    parent->setOpacity(100);
    EXPECT_EQ(child->getDisplayedOpacity(), 255) << "cascade is off by default";
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
    // The child does not pass opacity on yet, so the parent's 100 stops at it. Each level has to
    // enable the cascade for its own children.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    // Opacities multiply as fractions of 255 in whole numbers: 100 * 128 / 255 = 50. The
    // grandchild's own 255 leaves that unchanged.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 100 * 128 / 255);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(200, 100, 0));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 100, 0));
    parent->setCascadeColorEnabled(false);
    // Switching the cascade off must also update the child at once: it goes back to its own white
    // instead of keeping the last colour passed down.
    EXPECT_EQ(child->getDisplayedColor(), Color3B::white());
}

TEST(NodeTest, RemovalWithoutCleanupKeepsActionsAndTimersForReAdding)
{
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    RefPtr<Node> card(Node::create());
    scene->addChild(card.get());
    int ticks = 0;
    card->schedule([&](float) { ++ticks; }, "tick");
    driver.step(2);
    // Passing false keeps the timer but pauses it, so the count holds at 2 and goes on to 4 once
    // the card is back.
    card->removeFromParentAndCleanup(false);
    driver.step(2);
    EXPECT_EQ(ticks, 2) << "off screen: paused";
    scene->addChild(card.get());
    driver.step(2);
    EXPECT_EQ(ticks, 4);
    // This form cleans up as well, so the card returns to the scene without its timer.
    card->removeFromParent();
    scene->addChild(card.get());
    driver.step(2);
    EXPECT_EQ(ticks, 4) << "clean-up dropped the timer";
}

TEST(NodeTest, RemoveAllChildrenExitsThemAndRemovalDuringEnterIsSafe)
{
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    // Removes a sibling from within onEnter(), while the scene is still entering its children. It
    // is added before the victim, so the list changes behind the position the scene has reached.
    struct Remover : Node {
        void onEnter() override
        {
            Node::onEnter();
            if (getParent()) {
                getParent()->removeChildByName("victim");
            }
        }
    };
    Node* victim = Node::create();
    victim->setName("victim");
    scene->addChild(createRef<Remover>());
    scene->addChild(victim);
    driver.runScene(scene);
    EXPECT_EQ(scene->getChildByName("victim"), nullptr);
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

} // namespace
