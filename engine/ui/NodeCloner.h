#pragma once

#include "engine/core/Node.h"

namespace engine {

// The properties every node has: name, tag, geometry, z-order, visibility,
// colour, opacity and their cascade flags.
void copyNodeProperties(Node* target, const Node* source);

// A deep copy of a subtree: widgets copy themselves, drawing nodes and
// plain nodes are rebuilt with their properties, every child is copied.
// Returns an autoreleased node, or null for a null source.
Node* cloneNode(const Node* source);

} // namespace engine
