/*
 * Prepares and fills the flag and avatar sprites of a player's frame. A country node has to go
 * through setUpMaskedFlag once before showCountryFlag can find the masked sprite by its path;
 * without that the node is shown but its flag is left alone. A null node is ignored throughout.
 */
#include "scenes/BattleSeatArt.h"

#include "network/HttpAvatar.h"
#include "state/Manager.h"

#include "engine/render/ClippingNode.h"
#include "engine/render/Sprite.h"

#include <algorithm>

using namespace engine;

void setUpMaskedFlag(Node* countryNode)
{
    if (!countryNode) {
        return;
    }
    auto* mask = dynamic_cast<Sprite*>(countryNode->getChildByName("clipping"));
    // A second call on the same node stops here, since the first one has replaced "clipping" with
    // "clippingNode".
    if (!mask || countryNode->getChildByName("clippingNode")) {
        return;
    }
    Sprite* stencil = Sprite::createWithSpriteFrame(mask->getSpriteFrame());
    stencil->setPosition(mask->getPosition());
    ClippingNode* clipping = ClippingNode::create(stencil);
    clipping->setInverted(false);
    clipping->setAlphaThreshold(0.5f);
    clipping->setName("clippingNode");
    Sprite* flag = Sprite::createWithSpriteFrameName("online_ui_country_1.png");
    flag->setName("flag");
    flag->setPosition(stencil->getPosition());
    clipping->addChild(flag);
    // The draw order is read before the mask is removed, as the mask may be released by the
    // removal.
    const int z = mask->getLocalZOrder();
    mask->removeFromParent();
    countryNode->addChild(clipping, z);
    if (Node* ring = countryNode->getChildByName("slot")) {
        ring->setLocalZOrder(clipping->getLocalZOrder() + 1);
    }
}

void showCountryFlag(Node* countryNode, const std::string& country, float size)
{
    if (!countryNode) {
        return;
    }
    const std::string file = Manager::getCountryFlagFile(country);
    if (file.empty()) {
        countryNode->setVisible(false);
        return;
    }
    countryNode->setVisible(true);
    auto* flag = dynamic_cast<Sprite*>(countryNode->getChildByPath("clippingNode/flag"));
    if (!flag) {
        return;
    }
    flag->setSpriteFrame(file);
    // Measured after the frame is set, so the scale fits this flag's own picture.
    const Size frame = flag->getContentSize();
    if (frame.width > 0 && frame.height > 0) {
        flag->setScale(size / frame.width, size / frame.height);
    }
}

void showAvatar(Sprite* avatar, const std::string& reference, float size)
{
    if (!avatar) {
        return;
    }
    avatar->setSpriteFrame("avatar_1.png");
    if (avatar->getContentSize().width > 0) {
        avatar->setScale(size / avatar->getContentSize().width);
    }
    // Slashes would split the file name into folders, so "a/b" is stored as "a-b".
    std::string fileName = reference;
    std::replace(fileName.begin(), fileName.end(), '/', '-');
    HttpAvatar::getInstance()->pushBack(reference, avatar, fileName, Size(size, size),
                                        HttpAvatar::AvatarInfo::JPG);
}

void fitWidth(Node* node, float maxWidth)
{
    if (!node) {
        return;
    }
    const float width = node->getContentSize().width;
    // A width of 200 with a maximum of 150 gives 0.75. The 1.0 also undoes an earlier squeeze when
    // the node has become narrower.
    node->setScaleX(width > maxWidth && width > 0 ? maxWidth / width : 1.0f);
}
