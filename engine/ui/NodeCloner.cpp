/*
 * Copies a node tree by rebuilding each node according to its kind. cloneNode picks a builder by
 * dynamic type, then copyNodeProperties carries over what is common to nodes, and cloneChildren
 * calls cloneNode again for the level below. Widgets leave this path early, because their clone()
 * does the whole job. A node that no builder can produce still yields a plain node, so its
 * children are not lost.
 */
#include "engine/ui/NodeCloner.h"

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widget.h"

#include <set>
#include <typeinfo>

namespace engine {

// A widget target keeps the size it has. For the other kinds the source's size replaces whatever
// size the builder left, which is how a stretched Scale9Sprite keeps its dimensions.
void copyNodeProperties(Node* target, const Node* source)
{
    target->setName(source->getName());
    target->setTag(source->getTag());
    target->setLocalZOrder(source->getLocalZOrder());
    target->setAnchorPoint(source->getAnchorPoint());
    target->setIgnoreAnchorPointForPosition(source->isIgnoreAnchorPointForPosition());
    target->setPosition(source->getPosition());
    target->setScale(source->getScaleX(), source->getScaleY());
    target->setRotation(source->getRotation());
    target->setVisible(source->isVisible());
    target->setCascadeOpacityEnabled(source->isCascadeOpacityEnabled());
    target->setCascadeColorEnabled(source->isCascadeColorEnabled());
    target->setOpacityModifyRGB(source->isOpacityModifyRGB());
    target->setOpacity(source->getOpacity());
    target->setColor(source->getColor());
    if (!dynamic_cast<Widget*>(target)) {
        target->setContentSize(source->getContentSize());
    }
}

namespace {

// Name and tag are already on the copy when cloneNode returns, so only the z-order is passed on.
// Children are added in the source's order.
void cloneChildren(Node* target, const Node* source)
{
    for (Node* child : source->getChildren()) {
        if (Node* copy = cloneNode(child)) {
            target->addChild(copy, child->getLocalZOrder());
        }
    }
}

Node* cloneSprite(const Sprite* source)
{
    Sprite* copy =
        source->getSpriteFrame() ? Sprite::createWithSpriteFrame(source->getSpriteFrame()) : Sprite::create();
    copy->setFlippedX(source->isFlippedX());
    copy->setFlippedY(source->isFlippedY());
    copy->setBlendMode(source->getBlendMode());
    return copy;
}

// The text is set last, when font, alignment and line limits are already in place.
Node* cloneLabel(const Label* source)
{
    Label* copy = Label::create();
    copy->setFontName(source->getFontName());
    copy->setFontSize(source->getFontSize());
    copy->setTextColor(source->getTextColor());
    copy->enableOutline(source->getOutlineColor(), source->getOutlineWidth());
    copy->setAlignment(source->getHorizontalAlignment(), source->getVerticalAlignment());
    copy->setDimensions(source->getDimensions().width, source->getDimensions().height);
    copy->setMaxLineWidth(source->getMaxLineWidth());
    copy->setString(source->getString());
    return copy;
}

Node* cloneScale9(const Scale9Sprite* source)
{
    Scale9Sprite* copy = Scale9Sprite::create();
    copy->setSpriteFrame(source->getSpriteFrame());
    copy->setCapInsets(source->getCapInsets());
    copy->setScale9Enabled(source->isScale9Enabled());
    copy->setBlendMode(source->getBlendMode());
    return copy;
}

// May return null when createWithConfig does; cloneNode then falls back to a plain node.
Node* cloneParticles(const ParticleSystem* source)
{
    ParticleSystem* copy = ParticleSystem::createWithConfig(source->getConfig());
    if (copy && source->getSpriteFrame()) {
        copy->setSpriteFrame(source->getSpriteFrame());
    }
    return copy;
}

// Node kinds the copier does not know are copied as plain nodes; say so
// once per kind, since their own behaviour is lost.
void warnUnknownKind(const Node* source)
{
    static std::set<std::string> warned;
    const std::string kind = typeid(*source).name();
    if (warned.insert(kind).second) {
        log("cloneNode: no copy for node kind %s; copied as a plain node", kind.c_str());
    }
}

} // namespace

Node* cloneNode(const Node* source)
{
    if (!source) {
        return nullptr;
    }
    // Returning here keeps the shared steps below away from widgets; a ScrollView, for one,
    // already copies its content in copyClonedChildren.
    if (const auto* widget = dynamic_cast<const Widget*>(source)) {
        return widget->clone();
    }
    Node* copy = nullptr;
    // dynamic_cast also matches derived classes and the first match wins: a class derived from
    // Sprite comes out as a plain Sprite, without a log line. A builder for such a class needs its
    // test above that of its base.
    if (const auto* sprite = dynamic_cast<const Sprite*>(source)) {
        copy = cloneSprite(sprite);
    } else if (const auto* label = dynamic_cast<const Label*>(source)) {
        copy = cloneLabel(label);
    } else if (const auto* patch = dynamic_cast<const Scale9Sprite*>(source)) {
        copy = cloneScale9(patch);
    } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(source)) {
        copy = cloneParticles(particles);
    }
    // Reached by kinds without a builder and by a particle system that could not be built. An
    // exact Node is the normal case and is not logged.
    if (!copy) {
        if (typeid(*source) != typeid(Node)) {
            warnUnknownKind(source);
        }
        copy = Node::create();
    }
    copyNodeProperties(copy, source);
    cloneChildren(copy, source);
    return copy;
}

} // namespace engine
