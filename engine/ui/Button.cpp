/*
 * Draws a picture for the current press state with a title over it. The three pictures and the
 * title are drawn by hand from visitRenderers, so size, position, scale and colour have to be
 * passed on to them here. The press-state callbacks choose the picture through showState, and
 * loading a picture or changing the size ends in a refit of the pictures and title. The normal
 * picture has two extra roles: it gives the button its natural size and stands in for an empty
 * pressed or disabled one.
 */
#include "engine/ui/Button.h"

namespace engine {

Button* Button::create()
{
    return createRef<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type)
{
    Button* button = create();
    if (button) {
        button->loadTextures(normal, pressed, disabled, type);
    }
    return button;
}

bool Button::init()
{
    if (!Widget::init()) {
        return false;
    }
    for (auto& renderer : renderers_) {
        renderer = Scale9Sprite::create();
        if (!renderer) {
            return false;
        }
        // Starts in step with scale9_, which is false until setScale9Enabled changes both.
        renderer->setScale9Enabled(false);
    }
    title_ = Label::create();
    if (!title_) {
        return false;
    }
    ignoreSize_ = true;
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type)
{
    loadState(kNormal, normal, type);
    loadState(kPressed, pressed, type);
    loadState(kDisabled, disabled, type);
}

void Button::loadTextureNormal(const std::string& name, TextureResType type)
{
    loadState(kNormal, name, type);
}

void Button::loadTexturePressed(const std::string& name, TextureResType type)
{
    loadState(kPressed, name, type);
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type)
{
    loadState(kDisabled, name, type);
}

// The name and type are stored whatever the lookup gives, so the name getters report what was
// asked for.
void Button::loadState(State state, const std::string& name, TextureResType type)
{
    names_[state] = name;
    types_[state] = type;
    renderers_[state]->setSpriteFrame(loadWidgetFrame(name, type, "Button"));
    // The natural size comes from the normal picture alone; a pressed or disabled picture is just
    // fitted to the size the button already has.
    if (state == kNormal) {
        updateContentSizeFromRenderer();
    } else {
        onSizeChanged();
    }
}

void Button::setScale9Enabled(bool enabled)
{
    scale9_ = enabled;
    for (auto& renderer : renderers_) {
        renderer->setScale9Enabled(enabled);
    }
    onSizeChanged();
}

void Button::setCapInsets(const Rect& capInsets)
{
    capInsets_ = capInsets;
    for (auto& renderer : renderers_) {
        renderer->setCapInsets(capInsets);
    }
}

void Button::setTitleText(const std::string& text)
{
    title_->setString(text);
}

const std::string& Button::getTitleText() const
{
    return title_->getString();
}

void Button::setTitleFontName(const std::string& fontName)
{
    title_->setFontName(fontName);
}

const std::string& Button::getTitleFontName() const
{
    return title_->getFontName();
}

void Button::setTitleFontSize(float size)
{
    title_->setFontSize(size);
}

float Button::getTitleFontSize() const
{
    return title_->getFontSize();
}

// Replaces red, green and blue and keeps the title's present alpha.
void Button::setTitleColor(const Color3B& color)
{
    title_->setTextColor(Color4B(color, title_->getTextColor().a));
}

Color3B Button::getTitleColor() const
{
    return title_->getTextColor().rgb();
}

// Falls back in two steps: an empty picture for shown_ gives way to the normal one, and if that is
// empty too the result is null, in which case visitRenderers still draws the title.
Scale9Sprite* Button::getShownRenderer() const
{
    Scale9Sprite* renderer = renderers_[shown_].get();
    if (renderer->isEmpty()) {
        renderer = renderers_[kNormal].get();
    }
    return renderer->isEmpty() ? nullptr : renderer;
}

void Button::setContentSize(const Size& size)
{
    // Marks the size as chosen by the caller, so the picture's own size no longer decides it.
    ignoreSize_ = false;
    Widget::setContentSize(size);
}

Size Button::getVirtualRendererSize() const
{
    // Covers both a call made before init has created the renderers and a button without a normal
    // picture.
    if (!renderers_[kNormal] || renderers_[kNormal]->isEmpty()) {
        return customSize_;
    }
    return frameDisplaySize(renderers_[kNormal]->getSpriteFrame());
}

void Button::onSizeChanged()
{
    // The title is the last part init creates, so a null title means some renderers may be missing
    // too, and a size change this early must be ignored.
    if (!title_) {
        return;
    }
    const Size& size = getContentSize();
    const Vec2 centre(size.width / 2.0f, size.height / 2.0f);
    for (auto& renderer : renderers_) {
        renderer->setContentSize(size);
        renderer->setPosition(centre);
    }
    title_->setPosition(centre);
}

void Button::showState(State state)
{
    shown_ = state;
    // The zoom is added to full size: the default 0.1 draws the pressed button at 1.1, and the
    // other states go back to 1.
    const float scale = state == kPressed && zoomOnPress_ ? 1.0f + zoomScale_ : 1.0f;
    // The normal renderer must be scaled as well, since it may be the one drawn for the pressed
    // state.
    for (auto& renderer : renderers_) {
        renderer->setScale(scale);
    }
    title_->setScale(scale);
}

void Button::onPressStateChangedToNormal()
{
    showState(kNormal);
}

void Button::onPressStateChangedToPressed()
{
    showState(kPressed);
}

void Button::onPressStateChangedToDisabled()
{
    showState(kDisabled);
}

void Button::visitRenderers(Renderer& renderer, const AffineTransform& transform)
{
    // The picture is visited before the title so that the text lies on top. Each gets the widget's
    // colour just before it is drawn.
    if (Scale9Sprite* picture = getShownRenderer()) {
        syncRendererColor(picture);
        picture->visit(renderer, transform);
    }
    if (!title_->getString().empty()) {
        syncRendererColor(title_.get());
        title_->visit(renderer, transform);
    }
}

Widget* Button::createCloneInstance() const
{
    return Button::create();
}

void Button::copySpecialProperties(const Widget* source)
{
    const auto* button = dynamic_cast<const Button*>(source);
    if (!button) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        names_[i] = button->names_[i];
        types_[i] = button->types_[i];
        // Takes the frame the source already holds, with no second lookup by name.
        renderers_[i]->setSpriteFrame(button->renderers_[i]->getSpriteFrame());
    }
    // These go through the setters so that the values reach the three renderers as well as the
    // fields.
    setScale9Enabled(button->scale9_);
    setCapInsets(button->capInsets_);
    zoomOnPress_ = button->zoomOnPress_;
    zoomScale_ = button->zoomScale_;
    const Label* from = button->title_.get();
    title_->setFontName(from->getFontName());
    title_->setFontSize(from->getFontSize());
    title_->setTextColor(from->getTextColor());
    title_->setString(from->getString());
    // Comes after the frames are copied, because the natural size is read from the normal one.
    updateContentSizeFromRenderer();
}

} // namespace engine
