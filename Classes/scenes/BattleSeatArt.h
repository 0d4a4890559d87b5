#pragma once

#include <string>

namespace engine {
class Node;
class Sprite;
} // namespace engine

// Drawing shared by the battle room's seats and the battle result's frames.

// Puts the country node's "clipping" sprite behind a mask: a clipping node
// "clippingNode" holding the "flag" sprite, with the node's "slot" ring above.
void setUpMaskedFlag(engine::Node* countryNode);
// Shows the country's flag in the masked sprite at size x size, or hides the
// country node for a country without a flag.
void showCountryFlag(engine::Node* countryNode, const std::string& country, float size);
// The placeholder avatar at the given width, then the player's own picture.
void showAvatar(engine::Sprite* avatar, const std::string& reference, float size);
// Squeezes a node horizontally to maxWidth when it is wider, else scale 1.
void fitWidth(engine::Node* node, float maxWidth);
