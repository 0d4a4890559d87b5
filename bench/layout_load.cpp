// Reading a layout of 300 nodes (a dialog of panels, buttons, texts, images,
// sprites and a list with rows) into a node tree, and deep-copying it.
#include "engine/base/AutoreleasePool.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/HeadlessDriver.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// 300 nodes: root, shelter, bg, 3 buttons with texts, a list of rows and loose parts.
std::string layoutOf300Nodes()
{
    std::string rows;
    // These three are written by hand in the final literal and never pass through node(), so they
    // are counted up front.
    int count = 3; // root, shelterLayer, bg
    // Adds one to the count and hands the text back unchanged. Each call must therefore wrap the
    // JSON of exactly one node, or the total drifts from 300.
    auto node = [&count](const std::string& text) {
        ++count;
        return text;
    };
    std::string bgChildren;
    for (int i = 0; i < 3; ++i) {
        // The button's text leaves its children array open, and the text node after it closes both
        // with "}]},". The last comma stays because the list follows in the same array. The
        // buttons sit at x = 100, 250 and 400.
        bgChildren +=
            node(R"({"kind": "Button", "name": "button)" + std::to_string(i) +
                 R"(", "normal": "frame.png", "scale9": true, "capInsets": [4, 4, 8, 8], "size": [137, 59],
            "position": [)" +
                 std::to_string(100 + 150 * i) + R"(, 80], "children": [)") +
            node(
                R"({"kind": "Text", "name": "text", "text": "Play", "fontSize": 30, "position": [68, 30]}]},)");
    }
    // Nine nodes are counted by now: 3 by hand and 3 buttons with a text each. The loop stops at
    // 299 to leave room for the list: 58 rows of 5 give 9 + 290 = 299, and the ListView is the
    // 300th.
    std::string items;
    // Rows of one panel, an image, two texts and a sprite: 5 nodes each.
    for (int i = 0; count + 5 <= 299; ++i) {
        items += node(R"({"kind": "Panel", "name": "Panel_)" + std::to_string(i) +
                      R"(", "size": [600, 120], "children": [)");
        items +=
            node(R"({"kind": "ImageView", "name": "picture", "frame": "frame.png", "position": [60, 60]},)");
        items += node(
            R"({"kind": "Text", "name": "nameText", "text": "Name", "fontSize": 30, "anchor": [0, 0.5], "position": [130, 80]},)");
        items += node(
            R"({"kind": "Text", "name": "numText", "text": "12", "fontSize": 24, "position": [560, 60]},)");
        // Closes the sprite, then the row's children and the row itself.
        items += node(
            R"({"kind": "Sprite", "name": "icon", "frame": "frame.png", "scale": 0.64, "position": [500, 40]}]},)");
    }
    // Drops the comma after the last row, which JSON does not allow before a closing bracket. It
    // relies on at least one row having been written.
    items.pop_back();
    std::string list =
        node(R"({"kind": "ListView", "name": "listView", "size": [600, 800], "children": [)") + items + "]}";
    return R"({"version": 1, "root": {"kind": "Node", "name": "root", "children": [
        {"kind": "Panel", "name": "shelterLayer", "size": [720, 1280], "touch": true},
        {"kind": "ImageView", "name": "bg", "frame": "frame.png", "scale9": true, "size": [640, 1000],
         "position": [360, 640], "children": [)" +
           bgChildren + list + "]}]}}";
}

// The driver is the first member, so it exists before the texture is made and goes last. The
// layout refers to "frame.png" by name, so the frame is registered here before a benchmark reads
// the text.
struct Fixture {
    HeadlessDriver driver;
    std::string text = layoutOf300Nodes();
    Fixture()
    {
        Log::setStderrEnabled(false);
        Texture2D* texture = Texture2D::createFromPixels(32, 32, std::vector<uint8_t>(32 * 32 * 4, 255));
        SpriteFrameCache::getInstance().addSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, 32, 32)),
                                                       "frame.png");
    }
};

// Counts the node itself plus all its descendants by recursion. The node must not be null.
size_t countNodes(const Node* node)
{
    size_t total = 1;
    for (const Node* child : node->getChildren()) {
        total += countNodes(child);
    }
    return total;
}

void BM_LayoutLoad300Nodes(benchmark::State& state)
{
    Fixture fixture;
    size_t nodes = 0;
    for (auto _ : state) {
        Node* root = LayoutReader::createNodeFromString(fixture.text, "bench.csb");
        benchmark::DoNotOptimize(root);
        // This walk is inside the timed loop and so is part of the figure, as is freeing the tree
        // below.
        nodes = countNodes(root); // the list's container adds one node of its own
        AutoreleasePool::current().drain();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    // The cache is a singleton and would carry the frame beyond this fixture.
    SpriteFrameCache::getInstance().removeSpriteFrames();
}
BENCHMARK(BM_LayoutLoad300Nodes)->Unit(benchmark::kMicrosecond);

void BM_CloneLayoutOf300Nodes(benchmark::State& state)
{
    Fixture fixture;
    // The RefPtr keeps the source tree alive when the loop drains the pool, which frees just the
    // copies.
    RefPtr<Node> root = LayoutReader::createNodeFromString(fixture.text, "bench.csb");
    for (auto _ : state) {
        Node* copy = LayoutReader::cloneNode(root.get());
        benchmark::DoNotOptimize(copy);
        AutoreleasePool::current().drain();
    }
    root.reset();
    SpriteFrameCache::getInstance().removeSpriteFrames();
}
BENCHMARK(BM_CloneLayoutOf300Nodes)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
