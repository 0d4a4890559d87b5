#pragma once

#include "engine/core/Node.h"

#include <string>

namespace engine {

// Reads our layout files (JSON text kept under the ".csb" names; see
// FORMAT.md beside this file) into node trees: plain nodes, sprites,
// nine-patches, labels, particle systems and the UI widgets.
//
// Nothing here fails loudly: a missing or malformed file logs one clear
// line and gives an empty node; an unknown kind becomes a plain node; an
// unknown key or a value of the wrong type is logged once per file and
// skipped; a missing sprite frame or image logs and leaves its node empty.
class LayoutReader {
public:
    // The file by name through the search paths. Never null.
    static Node* createNode(const std::string& filename);
    // The same from text; `sourceName` names it in log lines.
    static Node* createNodeFromString(const std::string& text, const std::string& sourceName);
    // A deep copy of a subtree, every node kind included.
    static Node* cloneNode(const Node* source);
};

} // namespace engine
