/*
 * Turns a JSON layout into a tree of nodes and widgets. The text is parsed first, then a Builder
 * made for that one document loads the sprite sheets it lists and builds the nodes depth first:
 * check the keys, create the kind, apply the shared settings, apply the widget settings, add the
 * children. Typed readers stand between the JSON and the setters, so a missing or badly typed
 * value leaves the node's default alone. A wrong type costs a log line, while text that can't be
 * parsed gives an empty node.
 */
#include "engine/layout/LayoutReader.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/CountingText.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/NodeCloner.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace engine {

namespace {

using json = nlohmann::json;

// A new kind needs an entry here, a name in kindsByName(), its keys in keysOf() and a case in
// Builder::create(). Order matters: keysOf() takes Panel and everything after it to be a widget,
// so plain nodes belong above Panel.
enum class Kind {
    Node,
    Sprite,
    Scale9Sprite,
    Label,
    ParticleSystem,
    Panel,
    Button,
    Text,
    CountingText,
    ImageView,
    LoadingBar,
    ScrollView,
    ListView,
};

const std::map<std::string, Kind>& kindsByName()
{
    static const std::map<std::string, Kind> kinds = {
        {"Node", Kind::Node},
        {"Sprite", Kind::Sprite},
        {"Scale9Sprite", Kind::Scale9Sprite},
        {"Label", Kind::Label},
        {"ParticleSystem", Kind::ParticleSystem},
        {"Panel", Kind::Panel},
        {"Button", Kind::Button},
        {"Text", Kind::Text},
        {"CountingText", Kind::CountingText},
        {"ImageView", Kind::ImageView},
        {"LoadingBar", Kind::LoadingBar},
        {"ScrollView", Kind::ScrollView},
        {"ListView", Kind::ListView},
    };
    return kinds;
}

// Keys accepted on every kind. "comment" is listed but its value isn't read, so a file can carry
// notes without a warning; "kind" and "children" are read by buildNode(), the others by
// applyCommon().
const std::set<std::string>& commonKeys()
{
    static const std::set<std::string> keys = {
        "kind",           "name",         "tag",      "position", "anchor",       "size",
        "scale",          "rotation",     "visible",  "opacity",  "color",        "z",
        "cascadeOpacity", "cascadeColor", "children", "comment",  "ignoreAnchor",
    };
    return keys;
}

const std::set<std::string>& widgetKeys()
{
    static const std::set<std::string> keys = {"touch", "swallow", "enabled", "bright", "propagate"};
    return keys;
}

const std::set<std::string>& textKeys()
{
    static const std::set<std::string> keys = {"text",   "font",  "fontSize", "textColor", "outline",
                                               "shadow", "align", "valign",   "textArea"};
    return keys;
}

// Collects the keys a kind may carry: the common ones, the widget ones from Panel on, then its
// own. The set only drives warnings, as the readers look keys up by themselves. A key added to a
// reader must be added here too, or it takes effect while the log calls it ignored.
std::set<std::string> keysOf(Kind kind)
{
    std::set<std::string> keys = commonKeys();
    auto add = [&keys](const std::set<std::string>& more) { keys.insert(more.begin(), more.end()); };
    const bool widget = kind >= Kind::Panel;
    if (widget) {
        add(widgetKeys());
    }
    switch (kind) {
    case Kind::Node:
        break;
    case Kind::Sprite:
        add({"frame", "file", "flipX", "flipY", "additive"});
        break;
    case Kind::Scale9Sprite:
        add({"frame", "file", "capInsets", "scale9"});
        break;
    case Kind::Label:
    case Kind::Text:
    case Kind::CountingText:
        add(textKeys());
        break;
    case Kind::ParticleSystem:
        add({"file", "particleFrame"});
        break;
    case Kind::Panel:
        add({"background", "clipping"});
        break;
    case Kind::Button:
        add({"normal", "pressed", "disabled", "normalFile", "pressedFile", "disabledFile", "scale9",
             "capInsets", "title", "zoomOnPress"});
        break;
    case Kind::ImageView:
        add({"frame", "file", "scale9", "capInsets"});
        break;
    case Kind::LoadingBar:
        add({"frame", "file", "percent", "direction", "scale9", "capInsets"});
        break;
    case Kind::ScrollView:
    case Kind::ListView:
        add({"background", "clipping", "direction", "innerSize", "bounce", "inertia", "scrollBar",
             "itemsMargin", "gravity"});
        break;
    }
    return keys;
}

// Built once per kind: every node checks its keys against it.
const std::set<std::string>& allowedKeys(Kind kind)
{
    static std::map<Kind, std::set<std::string>> cache;
    auto it = cache.find(kind);
    if (it == cache.end()) {
        // std::map never moves its elements, so references returned for earlier kinds stay valid
        // as new ones are added.
        it = cache.emplace(kind, keysOf(kind)).first;
    }
    return it->second;
}

// Builds one file's tree; remembers what it already complained about.
class Builder {
public:
    // The source name is used only in log lines. Each document gets its own Builder, so the memory
    // of warnings starts empty every time.
    explicit Builder(std::string source) : source_(std::move(source)) {}

    // Accepts two shapes: a wrapper object with "root" beside "sheets", or the node object itself.
    // Without "root" the whole document is the node, and a "sheets" key in it is reported as
    // unknown instead of being loaded.
    Node* build(const json& document)
    {
        const json* root = &document;
        if (document.is_object() && document.contains("root")) {
            // Sheets come before any node, because sprites and widgets look for their frames by
            // name while being created.
            loadSheets(document);
            root = &document["root"];
        }
        if (!root->is_object()) {
            log("LayoutReader: \"%s\" holds no node object; empty node", source_.c_str());
            return Node::create();
        }
        return buildNode(*root, "root");
    }

private:
    // Logs a message the first time its key turns up and drops it after that. Keys carry a prefix
    // such as "type:" or "kind:", so different complaints about the same word don't silence one
    // another.
    void warnOnce(const std::string& key, const std::string& message)
    {
        if (warned_.insert(key).second) {
            log("LayoutReader: \"%s\": %s", source_.c_str(), message.c_str());
        }
    }
    // Keyed by the JSON key alone, not by node: with a bad "size" on ten nodes, the log gets one
    // line.
    void wrongType(const std::string& key, const char* expected)
    {
        warnOnce("type:" + key, "\"" + key + "\" should be " + expected + "; ignored");
    }

    // Also checks the top-level names; "version" is accepted but its value isn't looked at. A
    // sheet already in the cache isn't loaded again, so several layouts can list the same one.
    void loadSheets(const json& document)
    {
        for (auto it = document.begin(); it != document.end(); ++it) {
            if (it.key() != "root" && it.key() != "sheets" && it.key() != "version" &&
                it.key() != "comment") {
                warnOnce("top:" + it.key(), "unknown top-level key \"" + it.key() + "\"; ignored");
            }
        }
        const auto sheets = document.find("sheets");
        if (sheets == document.end()) {
            return;
        }
        if (!sheets->is_array()) {
            wrongType("sheets", "a list of plist names");
            return;
        }
        auto& cache = SpriteFrameCache::getInstance();
        for (const auto& sheet : *sheets) {
            if (sheet.is_string() && !cache.isSpriteFramesWithFileLoaded(sheet.get<std::string>())) {
                cache.addSpriteFramesWithFile(sheet.get<std::string>());
            }
        }
    }

    // --- typed reads: false when absent, a log line when of the wrong type ---
    bool number(const json& j, const char* key, float& out)
    {
        // The readers share one contract: out is written only on success, so a caller can preload
        // a default and ignore the result. A key set to null is present, so it is logged as a
        // wrong type, not treated as absent.
        const auto it = j.find(key);
        if (it == j.end()) {
            return false;
        }
        if (!it->is_number()) {
            wrongType(key, "a number");
            return false;
        }
        out = it->get<float>();
        return true;
    }
    bool integer(const json& j, const char* key, int& out)
    {
        const auto it = j.find(key);
        if (it == j.end()) {
            return false;
        }
        // A number written with a decimal point is parsed as floating point, so "tag": 5 passes
        // and "tag": 5.0 is refused.
        if (!it->is_number_integer()) {
            wrongType(key, "a whole number");
            return false;
        }
        out = it->get<int>();
        return true;
    }
    bool boolean(const json& j, const char* key, bool& out)
    {
        const auto it = j.find(key);
        if (it == j.end()) {
            return false;
        }
        if (!it->is_boolean()) {
            wrongType(key, "true or false");
            return false;
        }
        out = it->get<bool>();
        return true;
    }
    bool string(const json& j, const char* key, std::string& out)
    {
        const auto it = j.find(key);
        if (it == j.end()) {
            return false;
        }
        if (!it->is_string()) {
            wrongType(key, "a text");
            return false;
        }
        out = it->get<std::string>();
        return true;
    }
    // A list of `count` numbers.
    bool numbers(const json& j, const char* key, size_t count, float* out, const char* expected)
    {
        const auto it = j.find(key);
        if (it == j.end()) {
            return false;
        }
        // Everything is checked before out is touched, so [10, "20"] for a position is refused
        // whole and never leaves a half-written pair. The caller's array must have room for count
        // floats.
        if (!it->is_array() || it->size() != count ||
            !std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_number(); })) {
            wrongType(key, expected);
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            out[i] = (*it)[i].get<float>();
        }
        return true;
    }
    bool vec2(const json& j, const char* key, Vec2& out)
    {
        float v[2];
        if (!numbers(j, key, 2, v, "[x, y]")) {
            return false;
        }
        out = Vec2(v[0], v[1]);
        return true;
    }
    bool size(const json& j, const char* key, Size& out)
    {
        float v[2];
        if (!numbers(j, key, 2, v, "[width, height]")) {
            return false;
        }
        // Negative sides become zero without a warning: [-10, 50] gives 0 by 50.
        out = Size(std::max(0.0f, v[0]), std::max(0.0f, v[1]));
        return true;
    }
    bool rect(const json& j, const char* key, Rect& out)
    {
        float v[4];
        if (!numbers(j, key, 4, v, "[x, y, width, height]")) {
            return false;
        }
        out = Rect(v[0], v[1], v[2], v[3]);
        return true;
    }
    // Clamps before the cast, since converting an out-of-range float to uint8_t is undefined: 300
    // gives 255, -5 gives 0, and 127.9 is cut to 127.
    static uint8_t channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }
    bool color3(const json& j, const char* key, Color3B& out)
    {
        float v[3];
        if (!numbers(j, key, 3, v, "[r, g, b]")) {
            return false;
        }
        out = Color3B(channel(v[0]), channel(v[1]), channel(v[2]));
        return true;
    }
    // [r, g, b] or [r, g, b, a].
    bool color4(const json& j, const char* key, Color4B& out)
    {
        const auto it = j.find(key);
        // Three elements mean opaque: [255, 0, 0] becomes 255, 0, 0, 255. Any other length, or a
        // value that is no list, falls through to the four-number read, whose message names both
        // forms.
        if (it != j.end() && it->is_array() && it->size() == 3) {
            Color3B rgb;
            if (!color3(j, key, rgb)) {
                return false;
            }
            out = Color4B(rgb, 255);
            return true;
        }
        float v[4];
        if (!numbers(j, key, 4, v, "[r, g, b] or [r, g, b, a]")) {
            return false;
        }
        out = Color4B(channel(v[0]), channel(v[1]), channel(v[2]), channel(v[3]));
        return true;
    }
    // Hands out a pointer into the parsed document, not a copy, so it is valid only as long as
    // that document. The members of the object are then read with the same typed readers.
    bool object(const json& j, const char* key, const json*& out)
    {
        const auto it = j.find(key);
        if (it == j.end()) {
            return false;
        }
        if (!it->is_object()) {
            wrongType(key, "an object");
            return false;
        }
        out = &*it;
        return true;
    }

    // --- nodes ---
    Node* buildNode(const json& j, const std::string& where)
    {
        // One call builds one node and calls itself for each child, so the recursion goes as deep
        // as the file nests. "Node" is preset because string() leaves it alone when "kind" is
        // missing or not text.
        std::string kindName = "Node";
        string(j, "kind", kindName);
        const auto found = kindsByName().find(kindName);
        Kind kind = Kind::Node;
        // Building goes on with a plain Node, so the position and children of an unknown kind
        // still count. Its special keys are then checked against Node's set and reported under the
        // kind name the file used.
        if (found == kindsByName().end()) {
            warnOnce("kind:" + kindName,
                     "unknown kind \"" + kindName + "\" (at " + where + "); built as a Node");
        } else {
            kind = found->second;
        }
        const std::set<std::string>& allowed = allowedKeys(kind);
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!allowed.count(it.key())) {
                warnOnce("key:" + kindName + ":" + it.key(),
                         "unknown key \"" + it.key() + "\" on " + kindName + "; ignored");
            }
        }

        Node* node = create(kind, j);
        // Runs after create(), so shared keys such as "size" or "color" are applied on top of what
        // the kind's own setup left.
        applyCommon(node, j);
        if (auto* widget = dynamic_cast<Widget*>(node)) {
            applyWidget(widget, j);
        }

        const auto children = j.find("children");
        if (children != j.end()) {
            if (!children->is_array()) {
                wrongType("children", "a list of nodes");
            } else {
                // Extends the path used in warnings, with the kind standing in for a missing name.
                // A root named "menu" passes "root/menu" to its children; an unnamed Panel among
                // them passes "root/menu/Panel" to its own.
                std::string name = node->getName().empty() ? kindName : node->getName();
                for (const auto& child : *children) {
                    if (!child.is_object()) {
                        wrongType("children", "a list of nodes");
                        continue;
                    }
                    Node* built = buildNode(child, where + "/" + name);
                    // The child's applyCommon() has already stored its "z"; passing that value on
                    // makes addChild() use the same order.
                    node->addChild(built, built->getLocalZOrder());
                }
            }
        }
        return node;
    }

    // Makes the object for a kind and applies the keys that belong to that kind. Shared keys are
    // left to applyCommon() and applyWidget(), apart from the early "size" in applyScrollView().
    Node* create(Kind kind, const json& j)
    {
        switch (kind) {
        case Kind::Node:
            return Node::create();
        case Kind::Sprite:
            return createSprite(j);
        case Kind::Scale9Sprite:
            return createScale9(j);
        case Kind::Label:
            return createLabel(j);
        case Kind::ParticleSystem:
            return createParticles(j);
        case Kind::Panel: {
            Layout* panel = Layout::create();
            applyPanel(panel, j);
            return panel;
        }
        case Kind::Button:
            return createButton(j);
        case Kind::Text: {
            Text* text = Text::create();
            applyText(text, j);
            return text;
        }
        case Kind::CountingText: {
            CountingText* text = CountingText::create();
            applyText(text, j);
            return text;
        }
        case Kind::ImageView:
            return createImage(j);
        case Kind::LoadingBar:
            return createBar(j);
        case Kind::ScrollView: {
            ScrollView* view = ScrollView::create();
            applyScrollView(view, j);
            return view;
        }
        case Kind::ListView: {
            ListView* list = ListView::create();
            applyScrollView(list, j);
            float margin = 0.0f;
            if (number(j, "itemsMargin", margin)) {
                list->setItemsMargin(margin);
            }
            std::string gravity;
            if (string(j, "gravity", gravity)) {
                if (gravity == "left") {
                    list->setGravity(ListView::Gravity::LEFT);
                } else if (gravity == "right") {
                    list->setGravity(ListView::Gravity::RIGHT);
                } else if (gravity == "center") {
                    list->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
                } else {
                    wrongType("gravity", "\"left\", \"center\" or \"right\"");
                }
            }
            return list;
        }
        }
        // No Kind listed above gets here. It keeps a node coming back if a new enumerator is added
        // without a case.
        return Node::create();
    }

    // Sets only what the file names; everything else keeps the value the node already has. Locals
    // like flag and v are reused between keys, which works because a failed read skips the setter.
    void applyCommon(Node* node, const json& j)
    {
        std::string name;
        if (string(j, "name", name)) {
            node->setName(name);
        }
        int tag = 0;
        if (integer(j, "tag", tag)) {
            node->setTag(tag);
        }
        Size contentSize;
        if (size(j, "size", contentSize)) {
            node->setContentSize(contentSize);
        }
        Vec2 v;
        if (vec2(j, "anchor", v)) {
            node->setAnchorPoint(v);
        }
        bool flag = false;
        if (boolean(j, "ignoreAnchor", flag)) {
            node->setIgnoreAnchorPointForPosition(flag);
        }
        if (vec2(j, "position", v)) {
            node->setPosition(v);
        }
        const auto scale = j.find("scale");
        if (scale != j.end()) {
            // Two forms: 2 scales both axes by 2, while [2, 0.5] scales x by 2 and y by 0.5.
            // Anything else reaches vec2(), which logs that "[x, y]" was expected.
            if (scale->is_number()) {
                node->setScale(scale->get<float>());
            } else if (vec2(j, "scale", v)) {
                node->setScale(v.x, v.y);
            }
        }
        float f = 0.0f;
        if (number(j, "rotation", f)) {
            node->setRotation(f);
        }
        if (boolean(j, "visible", flag)) {
            node->setVisible(flag);
        }
        if (boolean(j, "cascadeOpacity", flag)) {
            node->setCascadeOpacityEnabled(flag);
        }
        if (boolean(j, "cascadeColor", flag)) {
            node->setCascadeColorEnabled(flag);
        }
        // The range is 0 to 255, not 0 to 1: channel() turns 300 into 255 and cuts 0.5 down to 0.
        if (number(j, "opacity", f)) {
            node->setOpacity(channel(f));
        }
        Color3B color;
        if (color3(j, "color", color)) {
            node->setColor(color);
        }
        int z = 0;
        if (integer(j, "z", z)) {
            node->setLocalZOrder(z);
        }
    }

    // Called only for objects that are widgets. "bright" comes after "enabled", so when a file
    // gives both, its "bright" value is set last.
    void applyWidget(Widget* widget, const json& j)
    {
        bool flag = false;
        if (boolean(j, "touch", flag)) {
            widget->setTouchEnabled(flag);
        }
        if (boolean(j, "swallow", flag)) {
            widget->setSwallowTouches(flag);
        }
        if (boolean(j, "propagate", flag)) {
            widget->setPropagateTouchEvents(flag);
        }
        if (boolean(j, "enabled", flag)) {
            widget->setEnabled(flag);
        }
        if (boolean(j, "bright", flag)) {
            widget->setBright(flag);
        }
    }

    // A frame name wins over a file. With neither, an empty sprite is made, so the flips and the
    // blend mode below still have an object to work on.
    Node* createSprite(const json& j)
    {
        std::string frame, file;
        Sprite* sprite = nullptr;
        if (string(j, "frame", frame)) {
            sprite = Sprite::createWithSpriteFrameName(frame);
        } else if (string(j, "file", file)) {
            sprite = Sprite::create(file);
        } else {
            sprite = Sprite::create();
        }
        bool flag = false;
        if (boolean(j, "flipX", flag)) {
            sprite->setFlippedX(flag);
        }
        if (boolean(j, "flipY", flag)) {
            sprite->setFlippedY(flag);
        }
        if (boolean(j, "additive", flag)) {
            sprite->setBlendMode(flag ? BlendMode::Additive : BlendMode::Alpha);
        }
        return sprite;
    }

    Node* createScale9(const json& j)
    {
        Scale9Sprite* patch = Scale9Sprite::create();
        std::string name;
        if (string(j, "frame", name)) {
            patch->setSpriteFrame(name);
        } else if (string(j, "file", name)) {
            patch->setTexture(name);
        }
        Rect insets;
        if (rect(j, "capInsets", insets)) {
            patch->setCapInsets(insets);
        }
        bool flag = true;
        if (boolean(j, "scale9", flag)) {
            patch->setScale9Enabled(flag);
        }
        return patch;
    }

    // Shared by labels and text widgets.
    template <typename T> void applyTextStyle(T* target, const json& j)
    {
        // T needs no particular base class, just these setters under the same names; Label and
        // Text both have them.
        std::string s;
        if (string(j, "font", s)) {
            target->setFontName(s);
        }
        float f = 0.0f;
        if (number(j, "fontSize", f)) {
            target->setFontSize(f);
        }
        Color4B c;
        if (color4(j, "textColor", c)) {
            target->setTextColor(c);
        }
        const json* effect = nullptr;
        // An empty object is enough to turn the outline on: {} gives black with width 1, and
        // {"width": 3} gives black with width 3.
        if (object(j, "outline", effect)) {
            Color4B outline = Color4B::black();
            color4(*effect, "color", outline);
            int width = 1;
            integer(*effect, "width", width);
            target->enableOutline(outline, width);
        }
        // Works like the outline, with black at alpha 128 (about half), offset (2, -2) and blur 0
        // as defaults. The offset is read with vec2() and converted afterwards, since size() would
        // turn a negative height into zero.
        if (object(j, "shadow", effect)) {
            Color4B shadow(0, 0, 0, 128);
            color4(*effect, "color", shadow);
            Vec2 offset(2, -2);
            vec2(*effect, "offset", offset);
            int blur = 0;
            integer(*effect, "blur", blur);
            target->enableShadow(shadow, Size(offset.x, offset.y), blur);
        }
    }

    // Reads both axes and tells through hasH and hasV which of them the file really set. An
    // unknown word is logged and counts as not set, so h and v hold the file's choice only when
    // their flag is true. The result is true if at least one is.
    bool alignment(const json& j, TextHAlignment& h, TextVAlignment& v, bool& hasH, bool& hasV)
    {
        std::string s;
        hasH = string(j, "align", s);
        if (hasH) {
            if (s == "left") {
                h = TextHAlignment::Left;
            } else if (s == "center") {
                h = TextHAlignment::Center;
            } else if (s == "right") {
                h = TextHAlignment::Right;
            } else {
                wrongType("align", "\"left\", \"center\" or \"right\"");
                hasH = false;
            }
        }
        hasV = string(j, "valign", s);
        if (hasV) {
            if (s == "top") {
                v = TextVAlignment::Top;
            } else if (s == "center") {
                v = TextVAlignment::Center;
            } else if (s == "bottom") {
                v = TextVAlignment::Bottom;
            } else {
                wrongType("valign", "\"top\", \"center\" or \"bottom\"");
                hasV = false;
            }
        }
        return hasH || hasV;
    }

    Node* createLabel(const json& j)
    {
        Label* label = Label::create();
        applyTextStyle(label, j);
        TextHAlignment h = TextHAlignment::Left;
        TextVAlignment v = TextVAlignment::Top;
        bool hasH = false, hasV = false;
        if (alignment(j, h, v, hasH, hasV)) {
            // setAlignment() takes both axes at once, so the one the file left out is filled with
            // the label's current value.
            label->setAlignment(hasH ? h : label->getHorizontalAlignment(),
                                hasV ? v : label->getVerticalAlignment());
        }
        Size area;
        if (size(j, "textArea", area)) {
            label->setDimensions(area.width, area.height);
        }
        std::string text;
        if (string(j, "text", text)) {
            label->setString(text);
        }
        return label;
    }

    // Serves Text and CountingText. Unlike the label, these have one setter per axis, so an axis
    // the file didn't give is just left alone.
    void applyText(Text* text, const json& j)
    {
        applyTextStyle(text, j);
        TextHAlignment h = TextHAlignment::Left;
        TextVAlignment v = TextVAlignment::Top;
        bool hasH = false, hasV = false;
        if (alignment(j, h, v, hasH, hasV)) {
            if (hasH) {
                text->setTextHorizontalAlignment(h);
            }
            if (hasV) {
                text->setTextVerticalAlignment(v);
            }
        }
        Size area;
        if (size(j, "textArea", area)) {
            text->setTextAreaSize(area);
        }
        std::string s;
        if (string(j, "text", s)) {
            text->setString(s);
        }
    }

    Node* createParticles(const json& j)
    {
        std::string file;
        ParticleSystem* particles = nullptr;
        if (string(j, "file", file)) {
            particles = ParticleSystem::create(file);
        }
        // Falls back to a stopped system with a default config, so the node keeps its type and its
        // place in the tree. The warning is only for a missing or empty name, not for a named file
        // that failed to load.
        if (!particles) {
            if (file.empty()) {
                warnOnce("particles:nofile", "a ParticleSystem without \"file\" shows nothing");
            }
            particles = ParticleSystem::createWithConfig(ParticleConfig());
            if (particles) {
                particles->stopSystem();
            }
        }
        // The fallback is checked as well, because buildNode() uses the result without testing it
        // for null.
        if (!particles) {
            return Node::create();
        }
        std::string frame;
        if (string(j, "particleFrame", frame)) {
            particles->setSpriteFrame(frame);
        }
        return particles;
    }

    void applyPanel(Layout* panel, const json& j)
    {
        const json* background = nullptr;
        if (object(j, "background", background)) {
            std::string type = "solid";
            string(*background, "type", type);
            Color3B color = Color3B::white();
            color3(*background, "color", color);
            // Starts as the first colour, so a gradient without "endColor" has the same colour at
            // both ends.
            Color3B end = color;
            color3(*background, "endColor", end);
            if (type == "solid") {
                panel->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
                panel->setBackGroundColor(color);
            } else if (type == "gradient") {
                panel->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
                panel->setBackGroundColor(color, end);
            } else if (type != "none") {
                wrongType("type", "\"none\", \"solid\" or \"gradient\"");
            }
            float opacity = 255.0f;
            if (number(*background, "opacity", opacity)) {
                panel->setBackGroundColorOpacity(channel(opacity));
            }
        }
        bool clipping = false;
        if (boolean(j, "clipping", clipping)) {
            panel->setClippingEnabled(clipping);
        }
    }

    Node* createButton(const json& j)
    {
        Button* button = Button::create();
        // Each row is one button state: the sprite frame key, then the image file key. The row
        // number picks the loader below, so the order must stay normal, pressed, disabled.
        const char* states[3][2] = {
            {"normal", "normalFile"}, {"pressed", "pressedFile"}, {"disabled", "disabledFile"}};
        for (int i = 0; i < 3; ++i) {
            std::string name;
            TextureResType type = TextureResType::PLIST;
            // The file key is read only if the frame key gave nothing. {"normal": "a",
            // "normalFile": "b.png"} loads frame a; with "normalFile" alone, name is "b.png" and
            // type turns to LOCAL.
            if (!string(j, states[i][0], name) && string(j, states[i][1], name)) {
                type = TextureResType::LOCAL;
            }
            if (name.empty()) {
                continue;
            }
            if (i == 0) {
                button->loadTextureNormal(name, type);
            } else if (i == 1) {
                button->loadTexturePressed(name, type);
            } else {
                button->loadTextureDisabled(name, type);
            }
        }
        bool flag = false;
        if (boolean(j, "scale9", flag)) {
            button->setScale9Enabled(flag);
        }
        Rect insets;
        if (rect(j, "capInsets", insets)) {
            button->setCapInsets(insets);
        }
        if (boolean(j, "zoomOnPress", flag)) {
            button->setPressedActionEnabled(flag);
        }
        const json* title = nullptr;
        if (object(j, "title", title)) {
            std::string s;
            if (string(*title, "font", s)) {
                button->setTitleFontName(s);
            }
            float f = 0.0f;
            if (number(*title, "fontSize", f)) {
                button->setTitleFontSize(f);
            }
            Color3B c;
            if (color3(*title, "color", c)) {
                button->setTitleColor(c);
            }
            if (string(*title, "text", s)) {
                button->setTitleText(s);
            }
        }
        return button;
    }

    // "frame" names a sprite frame, "file" an image file.
    bool picture(const json& j, std::string& name, TextureResType& type)
    {
        // The frame wins when both are given. On false, type is untouched and the caller loads no
        // picture.
        if (string(j, "frame", name)) {
            type = TextureResType::PLIST;
            return true;
        }
        if (string(j, "file", name)) {
            type = TextureResType::LOCAL;
            return true;
        }
        return false;
    }

    Node* createImage(const json& j)
    {
        ImageView* image = ImageView::create();
        std::string name;
        TextureResType type = TextureResType::PLIST;
        if (picture(j, name, type)) {
            image->loadTexture(name, type);
        }
        bool flag = false;
        if (boolean(j, "scale9", flag)) {
            image->setScale9Enabled(flag);
        }
        Rect insets;
        if (rect(j, "capInsets", insets)) {
            image->setCapInsets(insets);
        }
        return image;
    }

    Node* createBar(const json& j)
    {
        LoadingBar* bar = LoadingBar::create();
        std::string name;
        TextureResType type = TextureResType::PLIST;
        if (picture(j, name, type)) {
            bar->loadTexture(name, type);
        }
        bool flag = false;
        if (boolean(j, "scale9", flag)) {
            bar->setScale9Enabled(flag);
        }
        Rect insets;
        if (rect(j, "capInsets", insets)) {
            bar->setCapInsets(insets);
        }
        std::string direction;
        if (string(j, "direction", direction)) {
            if (direction == "left" || direction == "right") {
                bar->setDirection(direction == "left" ? LoadingBar::Direction::LEFT
                                                      : LoadingBar::Direction::RIGHT);
            } else {
                wrongType("direction", "\"left\" or \"right\"");
            }
        }
        float percent = 100.0f;
        if (number(j, "percent", percent)) {
            bar->setPercent(percent);
        }
        return bar;
    }

    void applyScrollView(ScrollView* view, const json& j)
    {
        applyPanel(view, j);
        std::string direction;
        if (string(j, "direction", direction)) {
            static const std::map<std::string, ScrollView::Direction> directions = {
                {"none", ScrollView::Direction::NONE},
                {"vertical", ScrollView::Direction::VERTICAL},
                {"horizontal", ScrollView::Direction::HORIZONTAL},
                {"both", ScrollView::Direction::BOTH},
            };
            const auto it = directions.find(direction);
            if (it != directions.end()) {
                view->setDirection(it->second);
            } else {
                wrongType("direction", "\"none\", \"vertical\", \"horizontal\" or \"both\"");
            }
        }
        // The view's own size must be known before the container's.
        Size s;
        // applyCommon() sets the same size again later, which would be too late for the inner
        // container below.
        if (size(j, "size", s)) {
            view->setContentSize(s);
        }
        if (size(j, "innerSize", s)) {
            view->setInnerContainerSize(s);
            view->jumpToTop();
        }
        bool flag = false;
        if (boolean(j, "bounce", flag)) {
            view->setBounceEnabled(flag);
        }
        if (boolean(j, "inertia", flag)) {
            view->setInertiaScrollEnabled(flag);
        }
        const json* bar = nullptr;
        if (object(j, "scrollBar", bar)) {
            // Each setting stands alone: a width or colour is passed on even if "enabled" is
            // missing or false.
            if (boolean(*bar, "enabled", flag)) {
                view->setScrollBarEnabled(flag);
            }
            Color3B c;
            if (color3(*bar, "color", c)) {
                view->setScrollBarColor(c);
            }
            float f = 0.0f;
            if (number(*bar, "width", f)) {
                view->setScrollBarWidth(f);
            }
            if (number(*bar, "opacity", f)) {
                view->setScrollBarOpacity(channel(f));
            }
            Vec2 corner;
            if (vec2(*bar, "cornerVertical", corner)) {
                view->setScrollBarPositionFromCornerForVertical(corner);
            }
            if (vec2(*bar, "cornerHorizontal", corner)) {
                view->setScrollBarPositionFromCornerForHorizontal(corner);
            }
        }
    }

    std::string source_;
    // Keys of the complaints already logged, filled by warnOnce() and shared by the whole tree,
    // nested nodes included.
    std::set<std::string> warned_;
};

} // namespace

// Resolves the name in the search paths, then passes the file's text on. Later log lines show the
// name as given, not the resolved path.
Node* LayoutReader::createNode(const std::string& filename)
{
    const std::string path = FileUtils::getInstance().fullPathForFilename(filename);
    if (path.empty()) {
        log("LayoutReader: layout \"%s\" not found in the search paths; empty node", filename.c_str());
        return Node::create();
    }
    return createNodeFromString(FileUtils::getInstance().getStringFromFile(path), filename);
}

// Needs no file; sourceName is used just for the log. Two try blocks tell text that isn't JSON
// from a failure while building, and in both cases the caller gets an empty node.
Node* LayoutReader::createNodeFromString(const std::string& text, const std::string& sourceName)
{
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& error) {
        log("LayoutReader: \"%s\" is not a valid layout (%s); empty node", sourceName.c_str(), error.what());
        return Node::create();
    }
    try {
        // The Builder is a temporary, so building the same layout again logs its warnings again.
        return Builder(sourceName).build(document);
    } catch (const std::exception& error) {
        // Defensive: reads are type-checked, so this means a bug, not a bad file.
        log("LayoutReader: \"%s\" could not be built (%s); empty node", sourceName.c_str(), error.what());
        return Node::create();
    }
}

Node* LayoutReader::cloneNode(const Node* source)
{
    // The qualifier matters: a bare cloneNode would find this method first and call itself without
    // end.
    return engine::cloneNode(source);
}

} // namespace engine
