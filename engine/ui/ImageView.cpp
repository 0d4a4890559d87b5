/*
 * Shows one picture through a single renderer that it sizes, places and draws by hand. Loading a
 * picture records its natural size and then refreshes the widget's size from it. Whichever way the
 * size changes, onSizeChanged fits the renderer to the new rectangle.
 */
#include "engine/ui/ImageView.h"

namespace engine {

ImageView* ImageView::create()
{
    return createRef<ImageView>();
}

ImageView* ImageView::create(const std::string& name, TextureResType type)
{
    ImageView* image = create();
    if (image) {
        image->loadTexture(name, type);
    }
    return image;
}

bool ImageView::init()
{
    if (!Widget::init()) {
        return false;
    }
    renderer_ = Scale9Sprite::create();
    if (!renderer_) {
        return false;
    }
    renderer_->setScale9Enabled(false);
    ignoreSize_ = true;
    return true;
}

void ImageView::loadTexture(const std::string& name, TextureResType type)
{
    textureName_ = name;
    textureType_ = type;
    SpriteFrame* frame = loadWidgetFrame(name, type, "ImageView");
    renderer_->setSpriteFrame(frame);
    // Set before the size refresh, since this is the value getVirtualRendererSize reports.
    pictureSize_ = frameDisplaySize(frame);
    updateContentSizeFromRenderer();
}

void ImageView::setScale9Enabled(bool enabled)
{
    renderer_->setScale9Enabled(enabled);
    onSizeChanged();
}

void ImageView::setContentSize(const Size& size)
{
    // From here on the caller's size counts, and loading another picture does not bring the
    // natural size back.
    ignoreSize_ = false;
    Widget::setContentSize(size);
}

Size ImageView::getVirtualRendererSize() const
{
    return pictureSize_;
}

void ImageView::onSizeChanged()
{
    // A size change can arrive before init has made the renderer.
    if (!renderer_) {
        return;
    }
    const Size& size = getContentSize();
    renderer_->setContentSize(size);
    // The renderer sits at the middle: a 100 x 40 widget puts it at (50, 20).
    renderer_->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
}

void ImageView::visitRenderers(Renderer& renderer, const AffineTransform& transform)
{
    syncRendererColor(renderer_.get());
    renderer_->visit(renderer, transform);
}

Widget* ImageView::createCloneInstance() const
{
    return ImageView::create();
}

void ImageView::copySpecialProperties(const Widget* source)
{
    if (const auto* image = dynamic_cast<const ImageView*>(source)) {
        textureName_ = image->textureName_;
        textureType_ = image->textureType_;
        pictureSize_ = image->pictureSize_;
        // The copy shows the source's frame directly, so nothing is looked up or logged again.
        renderer_->setSpriteFrame(image->renderer_->getSpriteFrame());
        renderer_->setScale9Enabled(image->isScale9Enabled());
        renderer_->setCapInsets(image->getCapInsets());
        updateContentSizeFromRenderer();
    }
}

} // namespace engine
