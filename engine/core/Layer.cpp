/*
 * Sets up window-sized nodes and draws the coloured ones as a solid rectangle. The LayerColor
 * init() overloads each fill in defaults and pass on to the one taking a colour and a size, which
 * runs Layer::init() first and then replaces the window size with its own.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

Layer* Layer::create()
{
    return createRef<Layer>();
}

bool Layer::init()
{
    if (!Node::init()) {
        return false;
    }
    // The position places the lower-left origin, while scaling and rotation still turn about the
    // centre.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

LayerColor* LayerColor::create()
{
    return createRef<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color)
{
    return createRef<LayerColor>(color);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    return createRef<LayerColor>(color, width, height);
}

bool LayerColor::init()
{
    return init(Color4B(0, 0, 0, 0));
}

bool LayerColor::init(const Color4B& color)
{
    const Size win = Director::getInstance().getWinSize();
    return init(color, win.width, win.height);
}

bool LayerColor::init(const Color4B& color, float width, float height)
{
    if (!Layer::init()) {
        return false;
    }
    setContentSize(Size(width, height));
    setColor(color.rgb());
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform)
{
    const Size& size = getContentSize();
    // Displayed values include what the parents cascade, so fading a parent can fade the fill too.
    const Color3B& c = getDisplayedColor();
    renderer.drawSolidRect(transform, Rect(0, 0, size.width, size.height),
                           Color4B(c.r, c.g, c.b, getDisplayedOpacity()));
}

} // namespace engine
