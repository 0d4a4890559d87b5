/*
 * Draws a progress bar by showing one sprite, renderer_, over a share of the widget's width. The
 * percent, direction and nine-patch setters store their value and call updateBar, which works out
 * the sprite's frame, anchor and size again from the stored fields. Loading a picture and cloning
 * go through updateContentSizeFromRenderer instead, and size changes arrive through onSizeChanged.
 * The sprite is not added as a child, so visitRenderers has to draw it.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

namespace engine {

LoadingBar* LoadingBar::create()
{
    return createRef<LoadingBar>();
}

// A bar from the plain create() starts full, since percent_ begins at 100; here the default
// percent empties it.
LoadingBar* LoadingBar::create(const std::string& name, TextureResType type, float percent)
{
    LoadingBar* bar = create();
    if (bar) {
        bar->loadTexture(name, type);
        bar->setPercent(percent);
    }
    return bar;
}

bool LoadingBar::init()
{
    if (!Widget::init()) {
        return false;
    }
    renderer_ = Scale9Sprite::create();
    if (!renderer_) {
        return false;
    }
    ignoreSize_ = true;
    updateBar();
    return true;
}

void LoadingBar::loadTexture(const std::string& name, TextureResType type)
{
    textureName_ = name;
    textureType_ = type;
    frame_ = loadWidgetFrame(name, type, "LoadingBar");
    updateContentSizeFromRenderer();
}

// std::clamp would hand a NaN back, hence the test before it. 150 becomes 100 and -5 becomes 0.
void LoadingBar::setPercent(float percent)
{
    // A NaN (a progress over a zero target) shows an empty bar.
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
    updateBar();
}

void LoadingBar::setDirection(Direction direction)
{
    direction_ = direction;
    updateBar();
}

void LoadingBar::setScale9Enabled(bool enabled)
{
    scale9_ = enabled;
    updateBar();
}

void LoadingBar::setCapInsets(const Rect& capInsets)
{
    capInsets_ = capInsets;
    updateBar();
}

void LoadingBar::setContentSize(const Size& size)
{
    ignoreSize_ = false;
    Widget::setContentSize(size);
}

Size LoadingBar::getVirtualRendererSize() const
{
    return frameDisplaySize(frame_.get());
}

void LoadingBar::onSizeChanged()
{
    updateBar();
}

void LoadingBar::updateBar()
{
    // A size change that comes before init has made the sprite ends here.
    if (!renderer_) {
        return;
    }
    const Size& size = getContentSize();
    const float fraction = percent_ / 100.0f;
    const float width = size.width * fraction;
    renderer_->setVisible(frame_ && width > 0.0f);
    // The cut in the other branch builds a frame from texture and rectangle alone, which would
    // lose the turn of a rotated frame.
    if (scale9_ || !frame_ || frame_->isRotated()) {
        // A nine-patch (or a turned sheet frame) grows in length.
        renderer_->setScale9Enabled(scale9_);
        renderer_->setSpriteFrame(frame_.get());
        renderer_->setCapInsets(capInsets_);
    } else {
        // A plain picture is cut, not squeezed: only its first part shows.
        const Rect& rect = frame_->getRect();
        // At 25 percent a frame 80 wide starting at x 10 shows x 10 to 30; for RIGHT the start
        // moves to 90 - 20 = 70.
        Rect part(rect.origin.x, rect.origin.y, rect.size.width * fraction, rect.size.height);
        if (direction_ == Direction::RIGHT) {
            part.origin.x = rect.getMaxX() - part.size.width;
        }
        renderer_->setScale9Enabled(false);
        renderer_->setSpriteFrame(part.size.width > 0.0f ? SpriteFrame::create(frame_->getTexture(), part)
                                                         : nullptr);
    }
    renderer_->setAnchorPoint(direction_ == Direction::LEFT ? Vec2(0.0f, 0.0f) : Vec2(1.0f, 0.0f));
    renderer_->setPosition(direction_ == Direction::LEFT ? Vec2(0.0f, 0.0f) : Vec2(size.width, 0.0f));
    renderer_->setContentSize(Size(width, size.height));
}

void LoadingBar::visitRenderers(Renderer& renderer, const AffineTransform& transform)
{
    syncRendererColor(renderer_.get());
    renderer_->visit(renderer, transform);
}

Widget* LoadingBar::createCloneInstance() const
{
    return LoadingBar::create();
}

// The clone shares the source's frame_ but keeps the renderer_ its own init made.
void LoadingBar::copySpecialProperties(const Widget* source)
{
    if (const auto* bar = dynamic_cast<const LoadingBar*>(source)) {
        textureName_ = bar->textureName_;
        textureType_ = bar->textureType_;
        frame_ = bar->frame_;
        percent_ = bar->percent_;
        direction_ = bar->direction_;
        scale9_ = bar->scale9_;
        capInsets_ = bar->capInsets_;
        updateContentSizeFromRenderer();
    }
}

} // namespace engine
