/*
 * Turns JSON layouts into node trees and checks the kinds, properties and nesting that come out.
 * Layout text reaches the reader in two ways: written to a temporary folder and loaded by file
 * name, or handed over directly as a string. The tests then walk the tree with slash-separated
 * paths and compare each node with the values in the text. Broken input is judged by the lines
 * caught in the driver's log and by the nodes that are still built. The fixture fills the shared
 * frame cache and search paths before each test and empties them afterwards.
 */
#include "engine/layout/LayoutReader.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/CountingText.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using namespace engine;

// A dialog-like layout with every node kind and names that repeat at
// several depths ("text" under bg, under a button, under frame/frame, in rows).
const char* const kDialog = R"({
  "version": 1,
  "root": {
    "kind": "Node", "name": "root", "size": [720, 1280],
    "children": [
      {"kind": "Panel", "name": "shelterLayer", "size": [720, 1280], "anchor": [0, 0], "touch": true,
       "swallow": true, "background": {"type": "solid", "color": [0, 0, 0], "opacity": 150}},
      {"kind": "ImageView", "name": "bg", "frame": "panel.png", "scale9": true, "capInsets": [4, 4, 8, 8],
       "size": [600, 800], "position": [360, 640], "cascadeOpacity": true, "z": 2,
       "children": [
         {"kind": "Text", "name": "text", "text": "Title", "fontSize": 30, "textColor": [93, 92, 101, 200],
          "outline": {"color": [255, 255, 255, 255], "width": 1}, "position": [300, 760]},
         {"kind": "Button", "name": "okButton", "normal": "button.png", "pressed": "button.png",
          "scale9": true, "capInsets": [2, 2, 4, 4], "size": [137, 59], "position": [300, 80], "tag": 12,
          "title": {"text": "OK", "fontSize": 25, "color": [255, 255, 255]},
          "children": [{"kind": "Text", "name": "text", "text": "Play", "fontSize": 28}]},
         {"kind": "Node", "name": "frame", "position": [10, 10], "children": [
           {"kind": "Sprite", "name": "frame", "frame": "panel.png", "scale": [1.5, 0.5], "rotation": 30,
            "opacity": 128, "color": [200, 200, 200], "visible": false,
            "children": [{"kind": "Label", "name": "text", "text": "Best", "fontSize": 20}]}
         ]},
         {"kind": "LoadingBar", "name": "progressBar", "frame": "bar.png", "percent": 140, "scale9": true,
          "capInsets": [10, 7, 12, 10], "size": [131, 24]},
         {"kind": "CountingText", "name": "Text_coin", "text": "200", "fontSize": 24},
         {"kind": "Scale9Sprite", "name": "frame9", "frame": "panel.png", "capInsets": [13, 14, 6, 4],
          "size": [641, 130], "cascadeColor": false},
         {"kind": "ParticleSystem", "name": "stars", "file": "none.plist"},
         {"kind": "ScrollView", "name": "scroll", "size": [300, 200], "innerSize": [300, 900],
          "direction": "vertical", "bounce": true,
          "children": [{"kind": "Button", "name": "button1", "normal": "button.png", "position": [150, 850]}]},
         {"kind": "ListView", "name": "listView", "size": [500, 300], "itemsMargin": 0,
          "scrollBar": {"enabled": true, "color": [248, 178, 29], "width": 4, "opacity": 200,
                        "cornerVertical": [12, 6]},
          "children": [
            {"kind": "Panel", "name": "Panel_0", "size": [500, 100]},
            {"kind": "Panel", "name": "Panel_1", "size": [500, 120], "children": [
              {"kind": "Text", "name": "text", "text": "row"}]}
          ]}
       ]}
    ]
  }
})";

// The frame cache and the file utilities are shared by the whole program, so whatever SetUp puts
// there has to be taken out again in TearDown, or later tests would see these frames and this
// folder.
struct LayoutReaderTest : ::testing::Test {
    HeadlessDriver driver;
    testsupport::TempDirectory folder;

    void SetUp() override
    {
        // Sheet frames made in memory, so no image files are needed.
        Texture2D* texture = Texture2D::createFromPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255));
        // The texture has four bytes per pixel, 64 * 64 * 4 = 16384 in all. The three frames below
        // lie in it without overlapping, and their names must match the frame and button names
        // used in the layout text.
        auto& frames = SpriteFrameCache::getInstance();
        frames.addSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, 32, 32)), "panel.png");
        frames.addSpriteFrame(SpriteFrame::create(texture, Rect(32, 0, 20, 10)), "button.png");
        frames.addSpriteFrame(SpriteFrame::create(texture, Rect(0, 32, 40, 8)), "bar.png");
        // Replaces the whole list, so a bare layout name is looked up in the temporary folder.
        FileUtils::getInstance().setSearchPaths({folder.path()});
    }
    void TearDown() override
    {
        SpriteFrameCache::getInstance().removeSpriteFrames();
        FileUtils::getInstance().setSearchPaths({});
    }
    // The stream is a temporary that closes at the end of the statement, so the text is fully on
    // disk before a test asks the reader to load it.
    void write(const std::string& name, const std::string& text) { std::ofstream(folder.file(name)) << text; }
};

TEST_F(LayoutReaderTest, EveryNodeKindLoadsWithItsProperties)
{
    // The name ends in .csb, but the contents are the JSON text above, so the reader must go by
    // what is in the file.
    write("dialogLayer.csb", kDialog);
    Node* root = LayoutReader::createNode("dialogLayer.csb");
    // Here and below, ASSERT guards the pointers that the next lines use: a missing node ends the
    // test with a message instead of a crash.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");

    // A "Panel" in the layout becomes a Layout node, so the names of kinds and classes do not
    // match everywhere.
    auto* shelter = root->getChildByPath<Layout>("shelterLayer");
    ASSERT_NE(shelter, nullptr);
    EXPECT_TRUE(shelter->isTouchEnabled());
    EXPECT_TRUE(shelter->isSwallowTouches());
    EXPECT_EQ(shelter->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
    // This is the opacity of the background fill, read from the "background" object and not from
    // the node's own opacity key.
    EXPECT_EQ(shelter->getBackGroundColorOpacity(), 150);

    auto* bg = root->getChildByPath<ImageView>("bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->hasPicture());
    EXPECT_TRUE(bg->isScale9Enabled());
    EXPECT_EQ(bg->getCapInsets(), Rect(4, 4, 8, 8));
    EXPECT_EQ(bg->getContentSize(), Size(600, 800));
    EXPECT_EQ(bg->getPosition(), Vec2(360, 640));
    EXPECT_EQ(bg->getLocalZOrder(), 2);
    EXPECT_TRUE(bg->isCascadeOpacityEnabled());

    auto* title = root->getChildByPath<Text>("bg/text");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Title");
    EXPECT_FLOAT_EQ(title->getFontSize(), 30.0f);
    // The fourth number of the text color is its alpha, 200 here; the title color of a button is
    // given with three numbers.
    EXPECT_EQ(title->getTextColor(), Color4B(93, 92, 101, 200));
    // The outline is read from the label that draws the text, which shows that the value got past
    // the widget to its renderer.
    EXPECT_EQ(title->getVirtualRenderer()->getOutlineWidth(), 1);

    auto* ok = root->getChildByPath<Button>("bg/okButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTag(), 12);
    EXPECT_EQ(ok->getContentSize(), Size(137, 59));
    EXPECT_TRUE(ok->isScale9Enabled());
    EXPECT_EQ(ok->getNormalTextureName(), "button.png");
    EXPECT_EQ(ok->getTitleText(), "OK");
    // The layout says nothing about touch or a pressed action for this button, so these two lines
    // pin the defaults: touch on, pressed action off.
    EXPECT_TRUE(ok->isTouchEnabled());
    EXPECT_FALSE(ok->isPressedActionEnabled());

    // A plain node named "frame" holds a sprite that is also named "frame", hence the repeated
    // step in the path.
    auto* sprite = root->getChildByPath<Sprite>("bg/frame/frame");
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->isEmpty());
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->getRotation(), 30.0f);
    EXPECT_EQ(sprite->getOpacity(), 128);
    EXPECT_EQ(sprite->getColor(), Color3B(200, 200, 200));
    EXPECT_FALSE(sprite->isVisible());

    // The layout asks for 140 percent, which is outside the range of the bar and must come out as
    // 100.
    auto* bar = root->getChildByPath<LoadingBar>("bg/progressBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 100.0f) << "percent clamped";
    EXPECT_EQ(bar->getContentSize(), Size(131, 24));
    EXPECT_EQ(bar->getCapInsets(), Rect(10, 7, 12, 10));

    EXPECT_NE(root->getChildByPath<CountingText>("bg/Text_coin"), nullptr);
    auto* patch = root->getChildByPath<Scale9Sprite>("bg/frame9");
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->getContentSize(), Size(641, 130));
    EXPECT_EQ(patch->getCapInsets(), Rect(13, 14, 6, 4));
    // No test writes the particle file named in the layout, and the node must be there all the
    // same.
    EXPECT_NE(root->getChildByPath<ParticleSystem>("bg/stars"), nullptr);

    auto* scroll = root->getChildByPath<ScrollView>("bg/scroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(300, 900));
    // The view is 200 high and its contents 900, so an offset of 200 - 900 = -700 lines up the top
    // edges. An offset of 0 would show the bottom of the contents, and button1 at height 850 would
    // be out of view.
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, 200.0f - 900.0f) << "opens at its top";
    EXPECT_NE(root->getChildByPath<Button>("bg/scroll/button1"), nullptr);

    auto* list = root->getChildByPath<ListView>("bg/listView");
    ASSERT_NE(list, nullptr);
    // The count is asserted first because getItem(1) needs a second row. Items keep the order of
    // the layout, so index 1 is Panel_1.
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItem(1)->getName(), "Panel_1");
    EXPECT_FLOAT_EQ(list->getScrollBarWidth(), 4.0f);
    EXPECT_EQ(list->getScrollBarColor(), Color3B(248, 178, 29));
    EXPECT_EQ(list->getScrollBarOpacity(), 200);
    // The two numbers of "cornerVertical" arrive as x and y in the order they are written.
    EXPECT_EQ(list->getScrollBarPositionFromCornerForVertical(), Vec2(12, 6));
}

TEST_F(LayoutReaderTest, RepeatedNamesAreFoundByPathAtEachDepth)
{
    Node* root = LayoutReader::createNodeFromString(kDialog, "dialog");
    struct Case {
        const char* path;
        const char* text;
    };
    // Three nodes share the name "text" and differ only in their path, so each expected string
    // proves that the right one was found. The fourth, under frame/frame, is of kind Label and is
    // checked separately below.
    for (const Case c : {Case{"bg/text", "Title"}, Case{"bg/okButton/text", "Play"},
                         Case{"bg/listView/Panel_1/text", "row"}}) {
        // Adds the path to any failure message, since the loop runs the same checks for all cases.
        SCOPED_TRACE(c.path);
        auto* text = root->getChildByPath<Text>(c.path);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), c.text);
    }
    auto* label = root->getChildByPath<Label>("bg/frame/frame/text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Best");
    // A path has to name each level. "bg/frame/text" leaves out the inner frame and "text" is not
    // a direct child of the root, so both give null rather than a match from deeper down.
    EXPECT_EQ(root->getChildByPath("bg/frame/text"), nullptr);
    EXPECT_EQ(root->getChildByPath("text"), nullptr);

    // Found through the headless driver from the running scene, too.
    Scene* scene = Scene::create();
    scene->addChild(root);
    driver.runScene(scene);
    // The driver searches from the running scene, so its path begins with the name of the layout's
    // root node. Both lookups must give the very same object.
    EXPECT_EQ(driver.find<Button>("root/bg/okButton"), root->getChildByPath("bg/okButton"));
}

TEST_F(LayoutReaderTest, MissingOrMalformedLayoutsGiveALogLineAndAnEmptyNode)
{
    struct Case {
        const char* name;
        const char* content; // null: no file at all
        const char* logged;
    };
    // The four cases fail at different stages: no file, text cut off in the middle, an empty file,
    // and valid JSON whose top level is an array instead of an object.
    for (const Case c : {Case{"absentScene.csb", nullptr, "not found"},
                         Case{"brokenScene.csb", "{\"kind\": \"Node\", ", "not a valid layout"},
                         Case{"emptyScene.csb", "", "not a valid layout"},
                         Case{"listScene.csb", "[1, 2]", "no node object"}}) {
        SCOPED_TRACE(c.name);
        if (c.content) {
            write(c.name, c.content);
        }
        // Cleared in each round, so a line logged for an earlier case cannot satisfy the check for
        // this one.
        driver.logs().clear();
        Node* node = LayoutReader::createNode(c.name);
        // Even on failure the caller gets a node, one without children, so code that uses the
        // result straight away does not meet a null pointer.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getChildrenCount(), 0u);
        EXPECT_TRUE(driver.logs().contains(c.logged)) << driver.logs().text();
        // The log has to name the layout as well as the reason, so that a bad file can be found.
        EXPECT_TRUE(driver.logs().contains(c.name));
    }
}

TEST_F(LayoutReaderTest, UnknownKeysKindsAndBadValuesAreLoggedOnceAndSkipped)
{
    // Each child is wrong in its own way: a and b share an unknown key, b also has a word where
    // two numbers belong, c names a frame that is not in the cache, and d has an unknown kind with
    // a child inside.
    const char* text = R"({"kind": "Node", "name": "root", "children": [
        {"kind": "Sprite", "name": "a", "glow": 3, "position": [1, 2]},
        {"kind": "Sprite", "name": "b", "glow": 4, "position": "left"},
        {"kind": "Sprite", "name": "c", "frame": "nowhere.png"},
        {"kind": "Spinner", "name": "d", "children": [{"kind": "Node", "name": "e"}]}
    ]})";
    Node* root = LayoutReader::createNodeFromString(text, "odd.csb");
    const std::string logged = driver.logs().text();
    // Two sprites carry the unknown key, so a report for each of them would make the first and
    // last positions differ.
    EXPECT_EQ(logged.find("glow"), logged.rfind("glow")) << "one line for the key: " << logged;
    EXPECT_TRUE(driver.logs().contains("\"position\" should be [x, y]"));
    EXPECT_TRUE(driver.logs().contains("nowhere.png"));
    EXPECT_TRUE(driver.logs().contains("unknown kind \"Spinner\""));

    EXPECT_EQ(root->getChildByName("a")->getPosition(), Vec2(1, 2));
    // The bad value is skipped and the position stays at its default, while a, whose value is
    // good, gets (1, 2) despite its unknown key.
    EXPECT_EQ(root->getChildByName("b")->getPosition(), Vec2());
    auto* empty = root->getChildByPath<Sprite>("c");
    ASSERT_NE(empty, nullptr);
    // The sprite stays in the tree without a picture, so lookups by its path keep working.
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_NE(root->getChildByPath("d/e"), nullptr) << "an unknown kind keeps its children";
}

TEST_F(LayoutReaderTest, CloneNodeCopiesASubtreeDeeply)
{
    Node* root = LayoutReader::createNodeFromString(kDialog, "dialog");
    // Both the original and the copy are held by references here; the copy has no parent that
    // could keep it alive.
    RefPtr<Node> bg = root->getChildByName("bg");
    RefPtr<Node> copy = LayoutReader::cloneNode(bg.get());
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy.get(), bg.get());
    // These paths reach into a button, nested frames, a list row and a scroll view, the places
    // where a shallow copy would lose children or share them with the original.
    for (const char* path :
         {"text", "okButton/text", "frame/frame/text", "listView/Panel_1/text", "scroll/button1"}) {
        SCOPED_TRACE(path);
        ASSERT_NE(copy->getChildByPath(path), nullptr);
        // The same path must lead to a different object in each tree; equal pointers would mean
        // that the copy shares nodes.
        EXPECT_NE(copy->getChildByPath(path), bg->getChildByPath(path));
    }
    // The copy must carry over properties set from the layout and not only the tree shape, such as
    // the tag, size and title of this button.
    auto* button = copy->getChildByPath<Button>("okButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTag(), 12);
    EXPECT_EQ(button->getContentSize(), Size(137, 59));
    EXPECT_EQ(button->getTitleText(), "OK");
    EXPECT_EQ(copy->getChildByPath<Text>("text")->getString(), "Title");
    EXPECT_FLOAT_EQ(copy->getChildByPath<Sprite>("frame/frame")->getScaleX(), 1.5f);
    // Asks the list for its items rather than its children, so the copied rows must be registered
    // with the list itself.
    EXPECT_EQ(copy->getChildByPath<ListView>("listView")->getItems().size(), 2u);
    // The copy carries the clamped value, 100, and not the 140 written in the layout.
    EXPECT_FLOAT_EQ(copy->getChildByPath<LoadingBar>("progressBar")->getPercent(), 100.0f);
}

} // namespace
